#pragma once

#include "addvoice/addentry.h"
#include "platform/widgets/filedialogs.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class Prompts;
class QPlainTextEdit;
class QLineEdit;

namespace media {
class Recorder;
}
namespace speech {
class Speaker;
}

namespace addvoice {

class RecorderPanel;

// The program a dialog belongs to. Lexiphon's (object name ForM2) takes text
// dropped on its word box, closes the recorder panel and fills the voice-file
// box on "保存", names the panel's close button "离开", has no minimize box
// and starts in the middle of the screen. Sonrel's (Form2) takes no drops,
// only saves on "保存", says "取消", and starts over the middle of its parent's
// window.
enum class Host { Lexiphon, Sonrel };

// What a program tells the add-voice dialog. The functions are asked at each
// click, so the dialog always uses what the opener shows at that moment.
struct AddVoiceSetup {
    Host host = Host::Lexiphon;
    // The caption the dialog starts with. Lexiphon: "添加真人语音" (its opener
    // then sets the caption of the recording with setWindowTitle); Sonrel:
    // "Sonrel语音　添加语音库".
    QString caption;
    // The index file and section "添　加" writes to. Lexiphon: the index box
    // and section of RecordTarget; Sonrel: the main window's index box and
    // "WORD".
    std::function<Target()> target;
    // What "T" speaks for a word box that is not empty. Lexiphon: markup with
    // the voice and rate of the voice settings; Sonrel: leave it empty, and
    // the text itself is spoken with the speaker's default voice and rate.
    std::function<QString(const QString& word)> speech;
    // The program folder; the recorder's working file "recorder.wav" is there.
    QString programFolder;
};

// The add-voice dialog (Lexiphon ForM2, Sonrel Form2): a word or sentence
// (Text1, with the text grabber Image1 and "T" Command6) and an audio file
// (Text2, "..." Command1, the recorder panel Frame3 opened by "录音 ●"
// Command10) become one entry of a voice index with "添　加" (Command2).
//
// A top-level window. The opener shows it (show(), not exec()), hides itself
// and shows itself again on exited() or closed():
//
//     auto* d = new addvoice::AddVoiceDialog(setup, prompts, speaker,
//                                            std::make_unique<media::DeviceRecorder>(), this);
//     connect(d, &addvoice::AddVoiceDialog::exited, this, &QWidget::show);
//     connect(d, &addvoice::AddVoiceDialog::closed, this, &QWidget::show);
//     d->show();
//     hide();
//
// "退　出" (Command3) hides the dialog, keeping its texts for the next
// opening. The close box deletes it (the opener should hold a QPointer).
// Both end a recording or a playback and cut speech in progress.
//
// prompts shows the messages; speaker speaks "T" (Sonrel's default voice is
// that of the speaker's voice); recorder is the wave-audio device,
// media::DeviceRecorder (platform/media/devicerecorder.h, target
// platform_media) in the programs, null when the program has none (the panel
// then says it cannot record). The dialog keeps its texts while hidden; the
// recorder's working file is made in the program folder when missing.
class AddVoiceDialog : public QWidget {
    Q_OBJECT
  public:
    AddVoiceDialog(AddVoiceSetup setup, Prompts& prompts, speech::Speaker& speaker,
                   std::unique_ptr<media::Recorder> recorder, QWidget* parent = nullptr);
    ~AddVoiceDialog() override;

    // "..." and the panel's "打开" and "保存" open these; tests put their own in.
    widgets::FileDialogs& fileDialogs() { return dialogs_; }

  signals:
    // "退　出": the dialog is hidden.
    void exited();
    // The close box: the dialog is deleted after this.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildWordFrame();
    void buildFileFrame();
    void speak();
    // The end of a "T": a text the voice could not speak is said.
    void spoken(const Status& result);
    void chooseFile();
    void add();
    void leave();

    AddVoiceSetup setup_;
    Prompts& prompts_;
    speech::Speaker& speaker_;
    std::unique_ptr<media::Recorder> recorder_;
    widgets::FileDialogs dialogs_;
    QPlainTextEdit* word_ = nullptr;
    QLineEdit* file_ = nullptr;
    RecorderPanel* panel_ = nullptr;
    bool placed_ = false;
    // A "T" of this dialog is being rendered.
    bool awaitingSpeech_ = false;
};

} // namespace addvoice
