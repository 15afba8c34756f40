#pragma once

#include "lexiphon/app/ui/controls.h"

#include <QWidget>

class AppCore;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The output dialog "输出设置": where a run writes and what it writes beside
// the MP3s (LRC encoding, subtitles, playlist, ID3 tags and album, numbered
// names), and the Anki deck export. The values are stored by "确 定"
// (Command1), which also hides the dialog; "取 消" and the close box drop the
// edits, and the next opening shows the store again.
class OutputDialog : public QWidget {
    Q_OBJECT

  public:
    explicit OutputDialog(AppCore& core, QWidget* parent = nullptr);

    // Every control from the store and the output folder in use.
    void load();
    // "确 定": stores the values, hides the dialog. A value that could not be
    // stored is said and the dialog stays open.
    void ok();
    // "导出 Anki 卡组…": asks for the package file, then exports the words a
    // run would take into it, with progress in the dialog.
    void exportDeck();

    controls::FileDialogs& fileDialogs() { return dialogs_; }
    std::function<QString()>& folderBrowser() { return folderBrowser_; }

  signals:
    // The output folder was stored; the main window shows it.
    void outputFolderChanged(const QString& folder);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildFilesFrame();
    void buildDeckFrame();
    void chooseFolder();
    QString textOf(const QString& value) const;

    AppCore& core_;
    controls::FileDialogs dialogs_;
    std::function<QString()> folderBrowser_;
    QLineEdit* folder_ = nullptr;
    QComboBox* lrcEncoding_ = nullptr;
    QCheckBox* srt_ = nullptr;
    QCheckBox* vtt_ = nullptr;
    QCheckBox* playlist_ = nullptr;
    QCheckBox* numberFiles_ = nullptr;
    QCheckBox* id3Tags_ = nullptr;
    QLineEdit* album_ = nullptr;
    QLineEdit* deckName_ = nullptr;
    QPushButton* export_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
};
