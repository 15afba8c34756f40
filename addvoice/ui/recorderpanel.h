#pragma once

#include "addvoice/recorderfiles.h"
#include "platform/widgets/filedialogs.h"

#include <QGroupBox>
#include <functional>

class Prompts;
class QLabel;

namespace media {
class Recorder;
}

namespace addvoice {

// The recorder panel Frame3 "录音": the device's record, stop and play
// buttons (MM), "打开", "保存", "确定", "重录" and "离开" (Sonrel: "取消").
// Recordings go into the working file; the panel hands a chosen file to the
// dialog with chosen().
class RecorderPanel : public QGroupBox {
    Q_OBJECT
  public:
    struct Setup {
        bool lexiphon = true;          // "保存" also hands the file over; "离开" not "取消"
        QString workingFile;           // recorder.wav in the program folder
        std::function<QString()> word; // "保存" proposes it as the file name
    };
    // recorder may be null: no device.
    RecorderPanel(Setup setup, media::Recorder* recorder, Prompts& prompts,
                  widgets::FileDialogs& dialogs, QWidget* parent);

    // "录音 ●": the device holds the working file and the panel shows; without
    // a recording device it says so and stays hidden.
    void openRecorder();
    // "close": ends a recording (into the working file) or a playback.
    void closeDevice();

  signals:
    // "确定", and in Lexiphon "保存": the file for the voice-file box.
    void chosen(const QString& path);

  private:
    void buildDevice();
    void record();
    void stopDevice();
    void play();
    void openFile();
    void save();
    void ok();
    void reopen();
    void leave();
    void showState(const QString& state);
    bool deviceReady() const;

    Setup setup_;
    media::Recorder* recorder_;
    Prompts& prompts_;
    widgets::FileDialogs& dialogs_;
    RecorderFiles files_;
    QLabel* state_ = nullptr;
};

} // namespace addvoice
