#pragma once

#include <QWidget>
#include <functional>

class Prompts;
class QLabel;
class QLineEdit;
class QPushButton;
class Registry;

namespace tabrix {

// The index maker's window: the type list, the index file and "Go!".
class Form1 : public QWidget {
    Q_OBJECT
  public:
    Form1(Prompts& prompts, Registry& registry, QWidget* parent = nullptr);

    // The folder browser; tests put a scripted one in its place.
    void setFolderChooser(std::function<QString()> chooser) { chooseFolder_ = std::move(chooser); }

    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label3;
    QLineEdit* Text2;
    QPushButton* Command2;
    QPushButton* Command1;

  signals:
    // A run reached its summary: the program ends.
    void finished();

  private:
    void makeIndex();       // Command1 "Go!"
    void browseIndexFile(); // Command2 "browse"
    QString browseForFolder();

    Prompts& prompts_;
    Registry& registry_;
    std::function<QString()> chooseFolder_;
};

} // namespace tabrix
