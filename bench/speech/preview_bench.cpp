// How soon a preview ("T") starts sounding with the default voice on a warm
// program: the time from the speak request to the first samples handed to
// the sound output, the voices loaded at start in the background as the
// window does it. Prints the times of a few clicks and their median.
//   preview_bench [VOICE]   (default: the clearest English voice)
#include "platform/speech/soundoutput.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"
#include "platform/speech/voices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The sound device's stand-in: notes when the first samples arrive.
class TimedOutput : public speech::SoundOutput {
  public:
    explicit TimedOutput(QElapsedTimer& clock) : clock_(clock) {}
    void play(const QByteArray&, const speech::WaveFormat&) override {
        heardAt = double(clock_.nsecsElapsed()) / 1e6;
    }
    void stop() override {}
    double heardAt = -1;

  private:
    QElapsedTimer& clock_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString name =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : speech::preferredVoiceNames(false).value(0);
    const auto token = speech::findVoiceByName(name);
    if (!token) {
        std::fprintf(stderr, "preview_bench: no voice %s\n", qPrintable(name));
        return 1;
    }
    // The window's start: the voice loaded in the background, then a learner
    // who looks at the first word for a few seconds before clicking.
    speech::warmUpVoices({name});
    QThread::sleep(5);
    QElapsedTimer clock;
    auto output = std::make_unique<TimedOutput>(clock);
    TimedOutput* heard = output.get();
    speech::Voice voice(speech::UserDefaults{*token, 0}, std::move(output));
    speech::Speaker speaker(voice);
    const char* const words[] = {"apple", "table",  "morning", "window", "yellow",
                                 "river", "pencil", "orange",  "summer", "garden"};
    std::vector<double> times;
    for (const char* word : words) {
        QEventLoop loop;
        QObject::connect(&speaker, &speech::Speaker::spoken, &loop, &QEventLoop::quit);
        heard->heardAt = -1;
        clock.start();
        speaker.say(QStringLiteral("<voice required=\"name=%1\">%2").arg(name, word));
        loop.exec();
        if (heard->heardAt < 0) {
            std::fprintf(stderr, "preview_bench: %s was not spoken\n", word);
            return 1;
        }
        times.push_back(heard->heardAt);
        std::printf("%-8s %6.1f ms\n", word, heard->heardAt);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.1f ms, slowest %.1f ms (goal: 300 ms)\n", qPrintable(name),
                times[times.size() / 2], times.back());
    return 0;
}
