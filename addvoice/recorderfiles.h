#pragma once

#include "platform/result/result.h"

#include <QString>

namespace addvoice {

// The recorder's working file: "recorder.wav" in the program folder.
QString workingFile(const QString& programFolder);

// The files of the recorder panel. The device holds one file at a time: the
// working file (which every recording goes into), or a file opened with
// "打开". "保存" copies the held file; a file the user opened is never
// written by a recording.
class RecorderFiles {
  public:
    explicit RecorderFiles(QString workingFile);

    // The working file, made (an empty 16 kHz mono PCM WAV) when it is
    // missing, and held by the device: "录音 ●" and "重录".
    Status reopen();
    // "打开": the device holds the chosen file.
    void opened(const QString& path);
    // A recording went into the working file, which the device holds again.
    void recorded() { held_ = working_; }
    // "保存": the held file is copied to the path, replacing what is there.
    Status save(const QString& path);

    const QString& working() const { return working_; }
    const QString& held() const { return held_; }
    // The file last chosen by "打开" or "保存" ("确定" takes it); empty
    // before either.
    const QString& lastChosen() const { return lastChosen_; }

  private:
    QString working_;
    QString held_;
    QString lastChosen_;
};

} // namespace addvoice
