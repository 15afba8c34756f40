/*
 * Drives the recorder device from the panel's buttons while RecorderFiles keeps track of which
 * file the device holds. Before starting, playing, opening, saving, reopening or leaving, the
 * handlers run closeDevice. That call ends any recording or playback, and after a recording it
 * makes the working file held again. Device and file failures become warning messages. "确定", and
 * "保存" for Lexiphon, hide the panel and emit chosen with a path for the dialog's file box.
 */
#include "addvoice/ui/recorderpanel.h"

#include "platform/media/recorder.h"
#include "platform/prompts/prompts.h"
#include "platform/widgets/placement.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace addvoice {

using placement::button;

namespace {

const QString kCannotRecord = QStringLiteral("不能录音");
const QString kSoundFilter = QStringLiteral("声音(*.wav);;所有文件(*)");

} // namespace

RecorderPanel::RecorderPanel(Setup setup, media::Recorder* recorder, Prompts& prompts,
                             widgets::FileDialogs& dialogs, QWidget* parent)
    : QGroupBox(QStringLiteral("录音"), parent), setup_(std::move(setup)), recorder_(recorder),
      prompts_(prompts), dialogs_(dialogs), files_(setup_.workingFile) {
    setObjectName(QStringLiteral("Frame3"));
    // It lies over the voice-file frame and hides it.
    setAutoFillBackground(true);
    buildDevice();
    const int y = 56;
    connect(button(this, QStringLiteral("打开"), "Command5", 10, y, 70, 26), &QPushButton::clicked,
            this, &RecorderPanel::openFile);
    connect(button(this, QStringLiteral("保存"), "Command7", 84, y, 70, 26), &QPushButton::clicked,
            this, &RecorderPanel::save);
    connect(button(this, QStringLiteral("确定"), "Command8", 158, y, 70, 26), &QPushButton::clicked,
            this, &RecorderPanel::ok);
    connect(button(this, QStringLiteral("重录"), "Command4", 232, y, 70, 26), &QPushButton::clicked,
            this, &RecorderPanel::reopen);
    const QString leaveText = setup_.lexiphon ? QStringLiteral("离开") : QStringLiteral("取消");
    connect(button(this, leaveText, "Command9", 306, y, 70, 26), &QPushButton::clicked, this,
            &RecorderPanel::leave);
    // The panel stays hidden until openRecorder succeeds.
    hide();
}

// The device's own controls, standing in for the multimedia control MM.
void RecorderPanel::buildDevice() {
    auto* device = new QWidget(this);
    device->setObjectName(QStringLiteral("MM"));
    device->setGeometry(10, 20, 384, 30);
    connect(button(device, QStringLiteral("●"), "MMRecord", 0, 2, 40, 26, QStringLiteral("录音")),
            &QPushButton::clicked, this, &RecorderPanel::record);
    connect(button(device, QStringLiteral("■"), "MMStop", 44, 2, 40, 26, QStringLiteral("停止")),
            &QPushButton::clicked, this, &RecorderPanel::stopDevice);
    connect(button(device, QStringLiteral("▶"), "MMPlay", 88, 2, 40, 26, QStringLiteral("播放")),
            &QPushButton::clicked, this, &RecorderPanel::play);
    state_ = new QLabel(device);
    state_->setObjectName(QStringLiteral("MMState"));
    state_->setGeometry(136, 2, 248, 26);
}

bool RecorderPanel::deviceReady() const {
    // A null recorder and a device that reports itself unavailable are both treated as having no
    // device.
    return recorder_ && recorder_->available();
}

void RecorderPanel::showState(const QString& state) {
    // The label pairs the state with the held file's name, for example "停止  recorder.wav".
    state_->setText(state + QStringLiteral("  ") + QFileInfo(files_.held()).fileName());
}

void RecorderPanel::openRecorder() {
    if (!deviceReady()) {
        prompts_.message(QStringLiteral("没有找到录音设备，无法录音！"), kCannotRecord,
                         Prompts::Icon::Warning);
        return;
    }
    // Ends any running recording first, so its data reaches the working file before reopen checks
    // for that file.
    closeDevice();
    if (const Status opened = files_.reopen(); !opened) {
        prompts_.message(opened.error(), kCannotRecord, Prompts::Icon::Warning);
        return;
    }
    showState(QStringLiteral("停止"));
    show();
}

void RecorderPanel::closeDevice() {
    if (!recorder_) {
        return;
    }
    // Read before stop, so the held file returns to the working file only when a recording (not a
    // playback) was ended.
    const bool recording = recorder_->recording();
    const Status stopped = recorder_->stop();
    // When stop fails, the held file is left unchanged.
    if (!stopped) {
        prompts_.message(stopped.error(), kCannotRecord, Prompts::Icon::Warning);
    } else if (recording) {
        files_.recorded();
    }
    showState(QStringLiteral("停止"));
}

void RecorderPanel::record() {
    if (!deviceReady()) {
        return;
    }
    closeDevice();
    // A recording always goes into the working file, even while a user-opened file is held. The
    // next closeDevice makes it held again.
    if (const Status started = recorder_->start(files_.working()); !started) {
        prompts_.message(started.error(), kCannotRecord, Prompts::Icon::Warning);
        return;
    }
    showState(QStringLiteral("录音中…"));
}

void RecorderPanel::stopDevice() {
    closeDevice();
}

void RecorderPanel::play() {
    if (!deviceReady()) {
        return;
    }
    closeDevice();
    // Plays the held file: either the working file or the one chosen with "打开".
    if (const Status playing = recorder_->play(files_.held()); !playing) {
        prompts_.message(playing.error(), QStringLiteral("不能播放"), Prompts::Icon::Warning);
        return;
    }
    showState(QStringLiteral("播放中…"));
}

void RecorderPanel::openFile() {
    const QString path =
        dialogs_.open(QStringLiteral("打开声音文件"), kSoundFilter, QStringLiteral("声音(*.wav)"));
    // Cancelling leaves the device and the held file as they were.
    if (path.isEmpty()) {
        return;
    }
    closeDevice();
    files_.opened(path);
    showState(QStringLiteral("停止"));
}

void RecorderPanel::save() {
    // The word box's current text is proposed as the file name.
    const QString path = dialogs_.save(QStringLiteral("保存声音文件"), kSoundFilter, setup_.word());
    if (path.isEmpty()) {
        return;
    }
    // Stopping first finishes any recording, so the copy made next includes it.
    closeDevice();
    if (const Status saved = files_.save(path); !saved) {
        prompts_.message(saved.error(), QStringLiteral("未能保存"), Prompts::Icon::Warning);
        return;
    }
    // Sonrel keeps the panel open and leaves the file box unchanged.
    if (setup_.lexiphon) {
        hide();
        emit chosen(path);
    }
}

void RecorderPanel::ok() {
    hide();
    // Before any "打开" or "保存", lastChosen is empty, so this clears the file box.
    emit chosen(files_.lastChosen());
}

void RecorderPanel::reopen() {
    closeDevice();
    if (const Status opened = files_.reopen(); !opened) {
        // The state line is refreshed even when the working file could not be made.
        prompts_.message(opened.error(), kCannotRecord, Prompts::Icon::Warning);
    }
    showState(QStringLiteral("停止"));
}

void RecorderPanel::leave() {
    // Hidden first, then the device is stopped, which also updates the state label.
    hide();
    closeDevice();
}

} // namespace addvoice
