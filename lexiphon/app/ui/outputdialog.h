#pragma once

#include "lexiphon/app/ui/controls.h"
#include "lexiphon/wordstore/worddb.h"

#include <QWidget>
#include <functional>
#include <memory>

class AppCore;
class DeckExport;
class GenerationObserver;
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
    // An export still going is cancelled and waited for.
    ~OutputDialog() override;

    // What the main window hands the export: the run order of its list, and
    // what to do before the words are read (the edits of the shown word).
    struct ExportHooks {
        std::function<ListOrder()> order;
        std::function<void()> beforeExport;
    };
    ExportHooks& exportHooks() { return hooks_; }

    // Every control from the store and the output folder in use.
    void load();
    // "确 定": stores the values, hides the dialog. A value that could not be
    // stored is said and the dialog stays open.
    void ok();
    // "导出 Anki 卡组…": asks for the package file, then exports the words a
    // run would take into it, with progress in the dialog; while it runs the
    // button stops it.
    void exportDeck();
    bool exporting() const;
    // Stops an export that runs and waits for it, letting window events run.
    void stopExport();

    controls::FileDialogs& fileDialogs() { return dialogs_; }
    std::function<QString()>& folderBrowser() { return folderBrowser_; }

  signals:
    // The output folder was stored; the main window shows it.
    void outputFolderChanged(const QString& folder);
    // An export ended (written, failed or stopped).
    void exportFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildFilesFrame();
    void buildDeckFrame();
    void chooseFolder();
    QString textOf(const QString& value) const;
    QString chooseDeckFile();
    void exportEnded();
    void setExporting(bool on);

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
    QPushButton* exportButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    ExportHooks hooks_;
    std::unique_ptr<GenerationObserver> exportObserver_;
    std::unique_ptr<DeckExport> export_;
};
