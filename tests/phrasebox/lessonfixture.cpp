/*
 * Builds two spoken lessons for the phrase-box tests. The first installed voice renders each
 * sentence, which is converted to 16 kHz 16-bit mono PCM with a silent pause before it and one
 * after the last, then wrapped in a WAV header and encoded to MP3. Each sentence's start, rounded
 * to hundredths, and the decoded length are kept in the FixtureLesson. The LRC is then written
 * from those numbers so its tags match the audio. makeLessons stops at the first failure and
 * returns an empty fixture.
 */
#include "tests/phrasebox/lessonfixture.h"

#include "platform/encoder/codec.h"
#include "platform/speech/voice.h"
#include "platform/speech/voices.h"
#include "platform/textcodec/textcodec.h"
#include "platform/wav/wavhead.h"

#include <QFile>
#include <cmath>

namespace {

constexpr int kRate = 16000;
constexpr double kPause = 0.4;

// Seconds as an LRC time tag, to the hundredth.
QString tag(double seconds) {
    // Works in whole hundredths: 61.234 s rounds to 6123, which gives 1 minute, 6123 / 100 % 60 =
    // 1 second and 23 hundredths, so "[01:01.23]".
    const auto cs = static_cast<qint64>(std::llround(seconds * 100));
    return QStringLiteral("[%1:%2.%3]")
        .arg(cs / 6000, 2, 10, QLatin1Char('0'))
        .arg(cs / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(cs % 100, 2, 10, QLatin1Char('0'));
}

// Rounds to the same hundredths that tag() prints, so 1.2345 gives 1.23. Stored starts then
// compare equal with the times read back from the LRC.
double hundredths(double seconds) {
    return std::llround(seconds * 100) / 100.0;
}

// Speaks the sentences one after the other, each after a pause, into an MP3;
// the starts of the sentences go to lesson.starts.
bool speakLesson(const QStringList& sentences, FixtureLesson& lesson) {
    speech::Voice voice(speech::UserDefaults{speech::installedVoices().value(0), 0});
    const speech::WaveFormat format{kRate, 16, 1};
    QByteArray data;
    // 0.4 s at 16000 samples per second is 6400 samples, which is 12800 bytes of 16-bit silence.
    const QByteArray pause(static_cast<qsizetype>(kPause * kRate) * 2, '\0');
    for (const QString& s : sentences) {
        data += pause;
        // Bytes so far, divided by 2 bytes per sample and then by the rate, give the sentence's
        // start: the first starts at 12800 / 2 / 16000 = 0.4 s.
        lesson.starts << hundredths(static_cast<double>(data.size()) / 2 / kRate);
        const Result<speech::Pcm> pcm = voice.render(s);
        if (!pcm) {
            return false;
        }
        data += speech::convertPcm(*pcm, format);
    }
    data += pause;
    const QByteArray wav =
        WavHead::pcm(kRate, 1, 16, static_cast<qint32>(data.size())).toBytes() + data;
    const Result<QByteArray> mp3 = encoder::encodeWavMp3(QStringLiteral("32"), wav, lesson.audio);
    QFile out(lesson.audio);
    if (!mp3 || !out.open(QIODevice::WriteOnly) || out.write(*mp3) != mp3->size()) {
        return false;
    }
    out.close();
    const Result<QByteArray> decoded = encoder::decodeMp3(*mp3);
    // The length comes from the decoded MP3 minus the WAV header, not from the PCM that went in.
    // If decoding fails it is 0 and false is returned.
    lesson.seconds = decoded ? (decoded->size() - WavHead::kSize) / 2.0 / kRate : 0;
    return decoded.ok();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool makeGreetings(const QString& folder, FixtureLesson& l) {
    // Resets starts and seconds before speakLesson appends to them.
    l = {QStringLiteral("Greetings"), folder + "/greetings.mp3", folder + "/greetings.lrc", {}, 0};
    if (!speakLesson({"Good morning, Tom.", "How are you today?", "I look forward to the weekend."},
                     l)) {
        return false;
    }
    // The music mark 0.2 s before the end closes the last sentence there, and that is the end the
    // window's search test expects for it.
    const QString lrc =
        QStringLiteral("[ti:Greetings]\n[ar:Teacher]\n[by:test]\n") + tag(l.starts[0]) +
        "Good morning, Tom.\n" + tag(l.starts[0]) + "早上好，汤姆。\n" + tag(l.starts[1]) +
        "你好吗？\n" + tag(l.starts[1]) + "How are you today?\n\n" + tag(l.starts[2]) +
        "I look forward to the weekend. 我盼望周末。\n" + tag(l.seconds - 0.2) + "♪ ♪\n";
    return writeFile(l.lrc, textcodec::toGbk(lrc));
}

bool makeWeather(const QString& folder, FixtureLesson& l) {
    l = {QStringLiteral("Weather"), folder + "/weather.mp3", folder + "/weather.lrc", {}, 0};
    if (!speakLesson({"It is a sunny day.", "Look at the sky."}, l)) {
        return false;
    }
    // The offset moves every tag 0.2 s earlier.
    const QString lrc = QStringLiteral("[ti:Weather]\r\n[offset:+200]\r\n") +
                        tag(l.starts[0] + 0.2) + "It is a sunny day.\r\n" + tag(l.starts[0] + 0.2) +
                        "今天是晴天。\r\n" + tag(l.starts[1] + 0.2) + tag(l.seconds + 5) +
                        "Look at the sky.\r\n" + tag(l.starts[1] + 0.2) + "看看天空。\r\n";
    return writeFile(l.lrc, lrc.toUtf8());
}

} // namespace

LessonFixture makeLessons(const QString& folder) {
    LessonFixture f;
    if (!makeGreetings(folder, f.greetings) || !makeWeather(folder, f.weather)) {
        return {};
    }
    return f;
}
