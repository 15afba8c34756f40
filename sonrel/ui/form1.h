#pragma once

#include "platform/result/result.h"
#include "sonrel/enginevalues.h"
#include "sonrel/ui/form3.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class Registry;

namespace addvoice {
class AddVoiceDialog;
}
namespace media {
class Recorder;
}
namespace speech {
class SoundOutput;
}

namespace sonrel {

// What the add-voice dialog needs from the program: where its "T" is heard
// (the sound device), the folder of the recorder's working file and the
// recording device. The dialog's voice is made when the dialog is, with the
// default voice and rate stored at that moment, and goes with it.
struct AddVoiceNeeds {
    std::function<std::unique_ptr<speech::SoundOutput>()> soundOutput;
    QString programFolder;
    std::function<std::unique_ptr<media::Recorder>()> recorder;
};

// Sonrel's main window: the pronunciation modes and reading times, the TTS
// voice and rate (all stored at once), the engine's index with its check,
// the encoder, and the two dialogs.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    // Reads the engine values into the controls and preselects a voice of the
    // list, which stores it as Voice and DefaultTokenId.
    Form1(Prompts& prompts, Registry& registry, VoiceList voices, QWidget* parent = nullptr);

    // The file dialogs; tests put scripted ones in their place. An empty
    // text means the user cancelled.
    void setIndexChooser(std::function<QString()> f) { chooseIndex_ = std::move(f); }
    void setEncoderChooser(std::function<QString()> f) { chooseEncoder_ = std::move(f); }

    // Without them "添加自定义语音" stops after its checks.
    void setAddVoiceNeeds(AddVoiceNeeds needs) { addVoiceNeeds_ = std::move(needs); }
    // The add-voice dialog once it has been opened.
    addvoice::AddVoiceDialog* addVoiceDialog() const;

    // A second start of the program asked for this window.
    void bringToFront();

    // The dialog-voice window while it is open.
    Form3* dialogVoice() const { return form3_; }

    QCheckBox* Check2;
    QCheckBox* Check1;
    QLabel* Label8;
    QLineEdit* Text3;
    QPushButton* Command6;
    QPushButton* Command7;
    QPushButton* Command5;
    QComboBox* VoiceCB;
    QSlider* RateSldr;
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command4;
    QCheckBox* Check3;
    QLineEdit* Text5;
    QLabel* Label9;
    QLineEdit* Text4;
    QPushButton* Command8;
    QPushButton* Command3;

  signals:
    // The window was closed (by "确  定" or the close box): the program ends.
    void finished();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildModeFrame();
    void buildVoiceFrame();
    void buildIndexFrame();
    void loadValues();
    void connectControls();

    // What the controls do, by the control.
    void storeTts();             // Check1
    void storeReal();            // Check2
    void storeTypedSpeakTimes(); // Text3
    void raiseSpeakTimes();      // Command6 "+"
    void lowerSpeakTimes();      // Command7 "-"
    void showDialogVoice();      // Command5 "对话语音设置"
    void storeChosenVoice();     // VoiceCB
    void storeRate();            // RateSldr
    void browseIndex();          // Command1 "....."
    void setUpIndex();           // Command2 "索引文件设置"
    void storeAndEnd();          // Command3 "确  定"
    void addCustomVoice();       // Command4 "添加自定义语音"
    void browseEncoder();        // Command8 "....."

    // Opens the add-voice dialog on the index named in Text1. Called by
    // "添加自定义语音" once the index has passed its checks; the dialog
    // hides this window while it is shown and shows it again when it is left.
    void showAddVoice();

    void stepSpeakTimes(int step);
    bool warnIfBothOff();
    // Shows why a value was not stored; true when it was.
    bool stored(const Status& status);

    Prompts& prompts_;
    Registry& registry_;
    VoiceList voices_;
    std::function<QString()> chooseIndex_;
    std::function<QString()> chooseEncoder_;
    QPointer<Form3> form3_;
    AddVoiceNeeds addVoiceNeeds_;
    QPointer<addvoice::AddVoiceDialog> addVoice_;
    bool ending_ = false; // "确  定" has given its warnings
};

} // namespace sonrel
