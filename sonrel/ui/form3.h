#pragma once

#include "sonrel/dialogvoice.h"

#include <QWidget>

class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Registry;

namespace sonrel {

// "对话语音设置": the replacement voices, their tags and the replacement mode.
// Loaded from the stored values at each opening; its OK stores them all,
// after its checks; closing stores nothing. Closing destroys it.
class Form3 : public QWidget {
    Q_OBJECT
  public:
    Form3(Prompts& prompts, Registry& registry, const VoiceList& voices, QWidget* parent = nullptr);

    // What the controls hold, as the OK stores it.
    DialogVoice values() const;

    QLabel* Label1;
    QLineEdit* Text1;
    QComboBox* Combo1;
    QCheckBox* Check3;
    QLabel* Label2;
    QLineEdit* Text2;
    QComboBox* Combo2;
    QCheckBox* Check4;
    QLabel* Label6;
    QLineEdit* Text4;
    QComboBox* Combo3;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QCheckBox* Check5;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QLabel* Label3;
    QLineEdit* Text3;
    QPushButton* Command1;

  private:
    void buildVoiceFrames();
    void buildOptions();
    void load(const VoiceList& voices);
    void fillLists(const VoiceList& voices, const DialogVoice& stored);
    void connectControls();

    // What the controls do, by the control.
    void disableSecondTag(); // Option1, Option3: only double replacement uses Text2
    void enableSecondTag();  // Option2
    void disableFirstMute(); // Option4
    void followPause();      // Check1: the mute boxes need the pause
    void clearSecondMute();  // Check3
    void clearFirstMute();   // Check4
    void storeAndClose();    // Command1 "确　定"

    Prompts& prompts_;
    Registry& registry_;
};

} // namespace sonrel
