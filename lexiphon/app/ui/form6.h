#pragma once

#include "lexiphon/app/ui/controls.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class AppCore;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSlider;
class QTextEdit;

namespace addvoice {
class AddVoiceDialog;
}
namespace media {
class Recorder;
}

// The voice settings dialog "语音设置": voices, rates and formats, the index
// files, counts and pauses, reading order, word filter and the substitution
// lists. Check boxes and sliders are stored at once, the rest by "确 定"
// (Command1), which also hides the dialog. The live settings follow every
// control as it changes. The window's close button destroys the dialog and
// its unstored edits; the next use makes it anew from the store.
class Form6 : public QWidget {
    Q_OBJECT

  public:
    // Builds the controls and loads them from the store (load6), hidden.
    explicit Form6(AppCore& core, QWidget* parent = nullptr);

    // Every control from the store; the voice lists from the installed voices.
    void load6();
    // The root folder box and its "..." by the example database.
    void showExampleDatabase();
    // "确 定": stores the values in their order and hides the dialog.
    void ok();
    // The format of the voice's preview output from the English (1) or
    // Chinese (2) format list; text typed into the list leaves it as it was.
    void setaudioformat(int lang);
    // The "T" buttons: a test sentence in the chosen voice and format.
    void testEnglish();
    void testChinese();

    // The index "..." buttons open files here; the root folder "..." asks
    // folderBrowser. Tests put their own in.
    controls::FileDialogs& fileDialogs() { return dialogs_; }
    std::function<QString()>& folderBrowser() { return folderBrowser_; }
    // The add-voice dialog's recorder is made here (the sound device); tests
    // put their own in.
    std::function<std::unique_ptr<media::Recorder>()>& recorderMaker() { return recorderMaker_; }

    // The recording buttons: RecordTarget 0 "中文录音", 1 "英语录音", 2
    // "例句录音". With the index file there, opens the add-voice dialog for
    // the target and hides this dialog until the add-voice dialog is left.
    void record(int RecordTarget);

  signals:
    // A word-filter option was chosen by the user.
    void wordFilterChosen(int WordSelect);
    // "例句管理" started the example manager.
    void exampleManagerStarted(qint64 pid);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildVoiceFrames();
    void buildLibraryFrames();
    void buildExampleFrames();
    void buildReadingFrames();
    void connectControls();
    void connectActions();
    void storeAtOnce(const char* value, const QString& text);
    void follow(const char* value, const QString& text);
    QString controlText(const QString& value) const;
    void showValue(const QString& value, const QString& text);
    void chooseIndex(QLineEdit* box);
    void chooseRootFolder();
    addvoice::AddVoiceDialog& addVoiceDialog();
    void fastClipping(bool on);
    void sayTest(const QString& markup);
    void testEnded(const Status& result);

    AppCore& core_;
    controls::FileDialogs dialogs_;
    std::function<QString()> folderBrowser_;
    std::function<std::unique_ptr<media::Recorder>()> recorderMaker_;
    // Kept while hidden (its texts stay for the next opening); its close box deletes it.
    QPointer<addvoice::AddVoiceDialog> addVoice_;
    int recordTarget_ = 1;
    bool loading_ = false;
    // A test sentence of this dialog is being rendered; a failure is said.
    bool awaitingTest_ = false;
    // The control of each value, by the value's name.
    QHash<QString, QWidget*> controls_;
    QHash<QString, QButtonGroup*> options_;
    QComboBox* english_ = nullptr;
    QComboBox* chinese_ = nullptr;
    QComboBox* englishFormat_ = nullptr;
    QComboBox* chineseFormat_ = nullptr;
    QTextEdit* words_ = nullptr;
    QTextEdit* wordClasses_ = nullptr;
    QLineEdit* rootFolder_ = nullptr;
    QGroupBox* warning_ = nullptr;
};
