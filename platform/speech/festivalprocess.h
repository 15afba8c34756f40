#pragma once

#include "platform/result/result.h"
#include "platform/speech/childprocess.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace speech {

// One festival program, kept running between texts and used by one caller
// at a time. Commands go to its standard input (a socket pair), each answer's
// WAV comes back through a pipe on its descriptor 3 and the end of each
// answer is marked on its error output: no file is written for a text. A
// process that has died is started again by the next text.
class FestivalProcess {
  public:
    FestivalProcess() = default;
    ~FestivalProcess();
    FestivalProcess(const FestivalProcess&) = delete;
    FestivalProcess& operator=(const FestivalProcess&) = delete;

    struct Speech {
        int sampleRate = 0;
        std::vector<qint16> samples;
    };
    // Speaks the text with the voice (a festvox folder name); stretch scales
    // the voice's own durations, speed is the HTS voices' speed factor.
    // Fails with the reason when festival could not start, gave no answer in
    // timeoutSeconds (it is then ended), ended (killed, crashed) or
    // complained.
    Result<Speech> speak(const QString& key, double stretch, double speed, const QString& text,
                         int timeoutSeconds);
    // Whether the last text found the process ending (killed, crashed) or
    // ended it for taking too long; a later text starts a new one.
    bool died() const { return died_; }
    bool timedOut() const { return timedOut_; }
    // Whether festival runs now, between two texts.
    bool running() { return child_ && child_->running(); }
    // The running festival's process id; -1 when none runs.
    int processId() const { return child_ ? int(child_->pid()) : -1; }

  private:
    Status start();
    void stop();
    // Reads the answer up to the mark into wav and said; false with the
    // reason when none came.
    Status await(const QByteArray& mark, QByteArray& wav, QByteArray& said, int timeoutSeconds);

    std::unique_ptr<ChildProcess> child_;
    int input_ = -1; // our end of its standard input
    int errors_ = -1;
    int wav_ = -1;
    bool died_ = false;
    bool timedOut_ = false;
    quint64 count_ = 0;
};

// The samples of the first channel of a 16-bit PCM WAV held in memory.
Result<FestivalProcess::Speech> samplesOfWav(const QByteArray& wav);

} // namespace speech
