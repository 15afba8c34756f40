// A preview already being spoken when a run starts is finished before the
// run speaks its first text: previews never interleave with a run's speech.
#include "lexiphon/generation/backgroundrun.h"
#include "lexiphon/wordstore/worddb.h"
#include "platform/speech/engine.h"
#include "platform/speech/speaker.h"
#include "tests/generation/audiofixtures.h"
#include "tests/support/wordreads.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The first installed voice whose name starts so.
QString voiceNamed(const QString& start) {
    for (speech::Engine* engine : speech::engines()) {
        for (const speech::EngineVoice& voice : engine->voices()) {
            if (voice.name.startsWith(start)) {
                return voice.name;
            }
        }
    }
    return {};
}

// Stands in for the sound device: notes when a preview is handed to it.
class NotingOutput : public speech::SoundOutput {
  public:
    explicit NotingOutput(QStringList& events) : events_(events) {}
    void play(const QByteArray&, const speech::WaveFormat&) override {
        events_ << QStringLiteral("preview heard");
    }
    void stop() override {}

  private:
    QStringList& events_;
};

// Notes when the run's first word has spoken its first text (its bar at 5).
struct NotingObserver : GenerationObserver {
    explicit NotingObserver(QStringList& log) : events(log) {}
    void setWordProgress(int value) override {
        if (value > 0 && !events.contains(QStringLiteral("run spoke"))) {
            events << QStringLiteral("run spoke");
        }
    }
    QStringList& events;
};

class PreviewOrder : public AudioTest {};

// The preview is a long text in festival's voice, the run's word a short
// one in espeak-ng's: on two engines nothing else orders them, and the
// run's text alone would be done long before the preview.
TEST_F(PreviewOrder, APreviewSpeakingWhenTheRunStartsFinishesFirst) {
    const QString festival = voiceNamed(QStringLiteral("Festival"));
    const QString espeak = voiceNamed(QStringLiteral("eSpeak English"));
    ASSERT_FALSE(festival.isEmpty());
    ASSERT_FALSE(espeak.isEmpty());
    WordDb db{QStringLiteral("previeworder")};
    ASSERT_TRUE(succeeded(db.open(home.file("word.db"))));
    WordRecord word;
    word.word = QStringLiteral("apple");
    ASSERT_TRUE(succeeded(db.append(word, false)));
    s.VOICE1 = espeak;
    s.Sample = s.Mean = s.Spell = false;

    QStringList events;
    speech::Voice previews(speech::UserDefaults{}, std::make_unique<NotingOutput>(events));
    speech::Speaker speaker(previews);
    Generator generator{prompts, lame, previews, folders};
    NotingObserver observer(events);
    BackgroundRun run(generator, observer);
    speaker.setBusy([&generator] { return generator.running(); });

    const QString text = QStringLiteral("This preview is long enough to keep the voice busy for a "
                                        "while, sentence after sentence. ")
                             .repeated(4);
    speaker.say(QStringLiteral("<voice required=\"name=%1\">").arg(festival) + text);
    GenerationRequest request{[&db, this] { return db.runRows(s.wordFilter(), ListOrder::Stored); },
                              nullptr, s, home.file("out"), 1};
    request.awaitPreview = [&speaker] { speaker.waitForRendering(); };
    ASSERT_TRUE(run.start(request));
    run.waitForEnd();
    QCoreApplication::processEvents();
    EXPECT_TRUE(run.summary().completed);
    EXPECT_EQ(events, QStringList({"preview heard", "run spoke"}));
}

} // namespace
