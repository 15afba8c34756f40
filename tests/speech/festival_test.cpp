// festival's processes: started again after they die, two texts at once,
// long texts in pieces, and texts past the limit refused with every engine.
#include "platform/speech/engine.h"
#include "platform/speech/festivalengine.h"
#include "platform/speech/festivalprocess.h"
#include "platform/speech/voice.h"
#include "platform/speech/voices.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// kHts is the name passed straight to FestivalProcess::speak, while kHtsName is the display name
// that findVoiceByName looks up, so both tests and the Voice path reach the same HTS voice.
const QString kHts = QStringLiteral("cmu_us_slt_arctic_hts");
const QString kHtsName = QStringLiteral("Festival slt HTS (English, US female)");

// TooLong puts this tag in front of its text so that each engine is chosen by its display name
// inside the markup, not by the user default.
QString voiceTag(const QString& name) {
    return QStringLiteral("<voice required=\"name=%1\">").arg(name);
}

// The festival programs this test program started.
QList<int> ourFestivals() {
    // Walks /proc and collects the pid of every process named festival whose parent is this test
    // process.
    QList<int> found;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString line = QString::fromLatin1(stat.readAll());
        // The command name in /proc/<pid>/stat sits in parentheses and may hold spaces, so the
        // fields are split after the last ')' and the space after it. For "812 (festival) S 455
        // ..." that gives ["S", "455", ...], so value(1) is the parent pid.
        const QStringList after = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(' ');
        // Only direct children of this process count, so festival programs run by anything else on
        // the machine are ignored.
        if (line.contains(QLatin1String("(festival)")) && after.value(1) == self) {
            found << entry.toInt();
        }
    }
    return found;
}

// Renders through the full Voice path with the HTS voice as the user default. The dereference
// needs findVoiceByName to find that voice.
Result<speech::Pcm> rendered(const QString& markup) {
    const speech::Voice voice{speech::UserDefaults{*speech::findVoiceByName(kHtsName), 0}};
    return voice.render(markup);
}

TEST(FestivalProcess, AFestivalThatEndsIsStartedAgainAndTheReasonIsSaid) {
    speech::FestivalProcess festival;
    // Each case ends the same FestivalProcess in another way. The timeout, in seconds, applies to
    // the second speak, so a stopped process with a 1 s limit has to be reported as a timeout.
    const struct {
        const char* label;
        int signal;
        int timeout;
        const char* reason;
    } cases[] = {
        {"killed", SIGKILL, 60, "festival was killed (signal 9)"},
        {"crashed", SIGSEGV, 60, "festival crashed (signal 11)"},
        {"hanging", SIGSTOP, 1, "festival timed out after 1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A first successful speak makes sure a festival is running, so processId names a live
        // process to signal.
        ASSERT_TRUE(festival.speak(kHts, 1, 1, QStringLiteral("Hello."), 60).ok());
        ASSERT_GT(festival.processId(), 0);
        ::kill(festival.processId(), c.signal);
        const auto failed = festival.speak(kHts, 1, 1, QStringLiteral("Hello."), c.timeout);
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error(), QString::fromUtf8(c.reason));
        // timedOut() must be set only in the stopped case, not when the process was killed or
        // crashed.
        EXPECT_EQ(festival.timedOut(), c.signal == SIGSTOP);
        // The next text starts a new festival.
        const auto again = festival.speak(kHts, 1, 1, QStringLiteral("Hello again."), 60);
        ASSERT_TRUE(again.ok()) << again.error().toStdString();
        // More than half a second of audio, for example more than 8000 samples at 16000 Hz.
        EXPECT_GT(again->samples.size(), size_t(again->sampleRate / 2));
    }
}

TEST(FestivalEngine, TheNextTextSpeaksAfterFestivalWasKilledMidRun) {
    // A first render before the timed kill shows the engine works at all.
    ASSERT_TRUE(rendered(QStringLiteral("The first word.")).ok());
    // Killed while a text is being spoken: that text is given to a new
    // festival, and so is the next one.
    auto speaking = std::async(std::launch::async, [] {
        return rendered(
            QStringLiteral("A sentence long enough to be cut off in the middle of it."));
    });
    // Waits up to 200 × 10 ms = 2 s for the background render's festival to appear, then another
    // 100 ms so that the kill lands while it is speaking.
    for (int tries = 0; tries < 200 && ourFestivals().isEmpty(); ++tries) {
        ::usleep(10000);
    }
    ::usleep(100000);
    // Every child festival is killed, including any left running by the first render.
    for (const int pid : ourFestivals()) {
        ::kill(pid, SIGKILL);
    }
    const auto cut = speaking.get();
    // The interrupted text must still succeed, because the engine gives it to a new festival.
    EXPECT_TRUE(cut.ok()) << cut.error().toStdString();
    const auto next = rendered(QStringLiteral("The next word."));
    ASSERT_TRUE(next.ok()) << next.error().toStdString();
    EXPECT_GT(next->seconds(), 0.5);
}

TEST(FestivalEngine, TwoCallersSpeakInTwoFestivalsAndGetTheirOwnTexts) {
    const QString one = QStringLiteral("Good morning, everybody.");
    const QString two = QStringLiteral("The weather is fine today, and the sun is out.");
    const auto alone1 = rendered(one);
    const auto alone2 = rendered(two);
    ASSERT_TRUE(alone1.ok() && alone2.ok());
    // Both renders run at the same time. Matching each to its single render shows that the outputs
    // were neither swapped nor mixed.
    auto first = std::async(std::launch::async, [&] { return rendered(one); });
    auto second = std::async(std::launch::async, [&] { return rendered(two); });
    const auto a = first.get();
    const auto b = second.get();
    ASSERT_TRUE(a.ok() && b.ok());
    // HTS speaks the same text the same way: each caller got its own text.
    EXPECT_EQ(a->samples, alone1->samples);
    EXPECT_EQ(b->samples, alone2->samples);
    // At least two festival children remain, so the two callers did not share one process.
    EXPECT_GE(ourFestivals().size(), 2);
}

TEST(FestivalEngine, LongTextsAndLongNumbersSpeakInPieces) {
    QString sentences;
    // About 10000 characters of sentences, and 500 digits with no spaces, both of which must be
    // split before they are spoken.
    while (sentences.size() < 10000) {
        sentences += QStringLiteral("The learner reads the word aloud and writes it down twice. ");
    }
    const QString digits = QString(QStringLiteral("1234567890")).repeated(50);
    for (const QString& text : {sentences, digits}) {
        SCOPED_TRACE(text.size());
        const auto pcm = rendered(text);
        ASSERT_TRUE(pcm.ok()) << pcm.error().toStdString();
        // At least one second per 40 characters, e.g. more than 12.5 s for the 500 digits, while
        // the joined result stays within kMaxPartSeconds.
        EXPECT_GT(pcm->seconds(), text.size() / 40.0);
        EXPECT_LE(pcm->seconds(), speech::kMaxPartSeconds);
    }
}

TEST(TextPieces, SentencesStayTogetherUpToTheLength) {
    const struct {
        const char* text;
        int length;
        QStringList pieces;
    } cases[] = {
        {"Short text. Stays whole.", 100, {"Short text. Stays whole."}},
        {"One two. Three four! Five six? Seven.",
         20,
         {"One two. ", "Three four! ", "Five six? Seven."}},
        {"Line one\nline two", 10, {"Line one\n", "line two"}},
        {"a long sentence without an end", 12, {"a long ", "sentence ", "without an ", "end"}},
        {"12345678901234567890", 8, {"12345678", "90123456", "7890"}},
    };
    // Pieces break after sentence ends with their trailing space, then at newlines, then at
    // spaces. A run with no break is cut every length characters: 20 digits at 8 give 8, 8 and 4.
    // The join check shows that no character is lost or added.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList pieces = speech::textPieces(QString::fromUtf8(c.text), c.length);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(pieces.join(QString()), QString::fromUtf8(c.text));
    }
}

TEST(TooLong, ATextPastTheLimitIsRefusedBeforeAnyEngineSpeaksIt) {
    QString text;
    // Over 270000 characters, spoken at absspeed 10, must still be refused with the ten-minute
    // message by each of the four engines.
    while (text.size() < 270000) {
        text += QStringLiteral("The quick brown fox jumps over the lazy dog, again and again. ");
    }
    for (const char* name : {"eSpeak English (America)", "Festival slt HTS (English, US female)",
                             "Flite rms (English, US male)", "eSpeak Chinese (Mandarin)"}) {
        SCOPED_TRACE(name);
        const auto pcm = rendered(QStringLiteral("<rate absspeed=\"10\">") +
                                  voiceTag(QString::fromUtf8(name)) + text);
        ASSERT_FALSE(pcm.ok());
        EXPECT_EQ(pcm.error(), "The text is too long to speak: more than 10 minutes");
    }
}

} // namespace
