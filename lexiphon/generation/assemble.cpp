/*
 * Joins the parts of one word into the word's WAV file w_ in the reading order of the settings,
 * and records in the job the byte offsets where the lyrics' second and third lines start. Each
 * part goes in through link or append, which hand target and source to the merger, with pause()
 * setting the merger's pause beforehand. orderFiveExchange must run before assemble, so that in
 * meaning-first order w_ already starts with the meaning. clip and clipSource cut the example out
 * of a decoded copy of its recording kept in the shared sample cache, and joinTranslation joins
 * the example with its translation audio.
 */
#include "lexiphon/generation/assembly.h"

#include "lexiphon/generation/lrcwriter.h"
#include "lexiphon/generation/speechrender.h"
#include "lexiphon/generation/wavmerge.h"
#include "lexiphon/generation/workfiles.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/examplefields.h"
#include "platform/encoder/audioheaders.h"
#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Only ASCII letters, so digits, hyphens and accented letters are not spelled.
bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace

// A copy of a work file, not synced to the disk (QFile::copy syncs).
Status copyScratch(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    auto failed = [&](const QString& why) {
        return Failure{QStringLiteral("Cannot copy ") + from + QStringLiteral(" to ") + to +
                       QStringLiteral(": ") + why};
    };
    if (!in.open(QIODevice::ReadOnly)) {
        return failed(in.errorString());
    }
    // NewOnly refuses an existing destination, which is why callers remove it first; Unbuffered
    // writes each chunk straight to the file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        return failed(out.errorString());
    }
    // One mebibyte at a time keeps memory bounded for long recordings.
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        const Status written =
            chunk.isEmpty() ? Status(Failure{in.errorString()}) : folders::writeAll(out, chunk);
        if (!written) {
            out.close();
            // The partial copy is removed, so a later NewOnly open of the same path can succeed.
            QFile::remove(to);
            return failed(written.error());
        }
    }
    return Status::success();
}

// In order 5 the meaning comes first: the word's file and the meaning's file
// exchange names, so that W starts with the meaning.
Status Assembly::orderFiveExchange() {
    if (s_.readingOrder() != ReadingOrder::MeaningFirst) {
        return Status::success();
    }
    if (meanWav_.isEmpty()) {
        // Without a meaning the word is built as in order 2 (word, spelling,
        // no meaning, example), with its own count and pause (the run has
        // exchanged them with the meaning's); the job records that order, so
        // that its lyrics follow what is heard.
        report(QStringLiteral("The word has no meaning audio to read first: ") + job_.word);
        std::swap(s_.WordTimes, s_.MeanTimes);
        std::swap(s_.WordSpaceTime, s_.MeanSpaceTime);
        s_.Sequence = static_cast<int>(ReadingOrder::MeaningThenExample);
        return Status::success();
    }
    const QString w = QFileInfo(w_).fileName();
    const QString transit = QStringLiteral("~chang~");
    const QString meaning = QStringLiteral("~meantmp.wav");
    // A transit file left by an interrupted exchange would block the renaming.
    files_.remove(tempFile(transit));
    const std::pair<QString, QString> moves[] = {{w, transit}, {meaning, w}, {transit, meaning}};
    // Each rename needs the one before it, so the first failure stops the exchange and is
    // returned.
    for (const auto& [from, to] : moves) {
        if (const Status moved = rename(from, to); !moved) {
            return moved;
        }
    }
    return Status::success();
}

Status Assembly::assemble() {
    const ReadingOrder order = s_.readingOrder();
    const bool exampleThird = exampleShownThird(order);
    const bool meaningFirst = order == ReadingOrder::MeaningFirst;
    stage_ = QStringLiteral("Merge word");
    pause(s_.WordSpaceTime);
    link(QString());
    // Copied before any other part is joined, so each repeat adds only the word: with WordTimes 3
    // the loop links word2 twice, giving three readings.
    const QString word2 = tempFile(QStringLiteral("~word2.~tmp"));
    files_.remove(word2);
    if (const Status copied = copyWork(w_, word2); !copied) {
        return copied;
    }
    for (int i = 2; i <= s_.WordTimes; ++i) {
        link(word2);
    }
    bar(55);
    stage_ = QStringLiteral("merge letter");
    // In meaning-first order the spelling is joined after the meaning instead.
    if (s_.Spell && !meaningFirst) {
        spell();
    }
    bar(60);
    stage_ = QStringLiteral("merge word2");
    if (order == ReadingOrder::WordAgainExampleThenMeaning ||
        order == ReadingOrder::WordAgainMeaningThenExample) {
        link(word2);
    }
    // The data size so far is the byte offset where the second lyric line starts.
    job_.line2pos = dataSize(w_);
    stage_ = QStringLiteral("merge sample");
    // With the example not third it goes here and line3pos is taken after it; otherwise line3pos
    // is taken after the meaning.
    if (!exampleThird) {
        if (s_.Sample && !exampleWav_.isEmpty()) {
            appendPart(exampleWav_, s_.SampleTimes, s_.SampleSpaceTime);
        }
        job_.line3pos = dataSize(w_);
    }
    bar(65);
    stage_ = QStringLiteral("merge mean");
    // In meaning-first order this part is joined whatever s_.Mean says.
    if ((s_.Mean || meaningFirst) && !meanWav_.isEmpty()) {
        appendPart(meanWav_, s_.MeanTimes, s_.MeanSpaceTime);
    }
    if (s_.Spell && meaningFirst) {
        spell();
    }
    if (exampleThird) {
        job_.line3pos = dataSize(w_);
    }
    bar(75);
    stage_ = QStringLiteral("merge sample2");
    bar(80);
    if (exampleThird && s_.Sample && !exampleWav_.isEmpty()) {
        appendPart(exampleWav_, s_.SampleTimes, s_.SampleSpaceTime);
    }
    bar(85);
    job_.datalen = dataSize(w_);
    job_.builtOrder = order;
    // With the example third, the job's meaning and example texts change places so the lyric lines
    // follow what is heard.
    if (exampleThird) {
        std::swap(job_.mean, job_.sample);
    }
    return Status::success();
}

void Assembly::appendPart(const QString& part, int times, double pauseSetting) {
    pause(pauseSetting);
    // Each reading is followed by an empty link; a times of 0 only sets the pause.
    for (int i = 0; i < times; ++i) {
        link(part);
        link(QString());
    }
}

void Assembly::spell() {
    auto letter = [this](QChar c, int kind) { return c_.folders.letter(c, kind); };
    const QString& word = job_.word;
    const QString trimmed = word.trimmed();
    for (int t = 0; t < s_.LetterTimes; ++t) {
        // i + 1 < size leaves out the last character, which is spelled below with kind 2: "cat"
        // links c and a with kind 1, then t with kind 2.
        for (qsizetype i = 0; i + 1 < word.size(); ++i) {
            if (isAsciiLetter(word.at(i))) {
                link(letter(word.at(i), 1));
            }
        }
        if (!trimmed.isEmpty() && isAsciiLetter(trimmed.back())) {
            link(letter(trimmed.back(), 2));
        }
        pause(s_.LetterSpaceTime);
        link(QString());
    }
}

// Cuts starttime..endtime out of a decoded copy of the example's source.
QString Assembly::clip() {
    const Result<QString> source = clipSource();
    // Reported once the cache is free again: the message may wait for the
    // word's turn, and an earlier word may need the cache first.
    if (!source) {
        report(source.error());
        return {};
    }
    const QString& copy = *source;
    WavHead h = c_.merger.readwavhead(copy);
    const double rate = h.byteRate;
    // A header that claims more than the file holds (or a file that is no WAV
    // at all) must not make the clip reach past the real data.
    const double available =
        std::min<double>(h.dataSize, static_cast<double>(QFileInfo(copy).size() - WavHead::kSize));
    // Seconds become bytes, truncated to an even count: starttime 1.25 at byteRate 44100 gives
    // 55125, halved 27562.5, truncated 27562, doubled 55124. An endtime of 0 means the end of the
    // data.
    const double end = job_.endtime == 0 ? available : std::trunc(job_.endtime * rate / 2) * 2;
    const double start = std::trunc(job_.starttime * rate / 2) * 2;
    // A range past the data, a negative start or an empty or inverted range gives the warning
    // below and no clip.
    if (end <= available && start >= 0 && start < end) {
        QByteArray data(static_cast<qint64>(end - start), '\0');
        QFile in(copy);
        if (in.open(QIODevice::ReadOnly) && in.seek(WavHead::kSize + static_cast<qint64>(start))) {
            in.read(data.data(), data.size());
        }
        // The header is given the clip's length before it is written in front of the data.
        h.setDataSize(static_cast<qint32>(data.size()));
        const QString out = tempFile(QStringLiteral("~sampletmp.wav"));
        if (const Status written = files_.write(out, h.toBytes() + data); !written) {
            report(written.error());
            return {};
        }
        return out;
    }
    c_.prompts.message(job_.word + QStringLiteral("的时间选区不正确"), QString(),
                       Prompts::Icon::Warning);
    return {};
}

Result<QString> Assembly::clipSource() {
    // The lock is held through the decode, so a second word asking for the same recording waits
    // and then finds the cached copy.
    std::lock_guard lock(c_.sampleCache.lock());
    QString copy = c_.sampleCache.find(job_.samplesound);
    if (!copy.isEmpty()) {
        return copy;
    }
    copy = c_.sampleCache.nextCopyPath();
    // copyScratch opens with NewOnly, so a leftover file at this path would make it fail.
    QFile::remove(copy);
    if (endsMp3(job_.samplesound)) {
        // The decode time is added to the lame wait total only when the context gives wait
        // counters.
        const Status decoded = timed(c_.waits ? &c_.waits->lame : nullptr,
                                     [&] { return c_.encoder.decode(job_.samplesound, copy); });
        if (!decoded) {
            return Failure{decoded.error()};
        }
    } else if (const Status copied = copyScratch(job_.samplesound, copy); !copied) {
        return Failure{copied.error()};
    }
    c_.sampleCache.add(job_.samplesound, copy);
    return copy;
}

void Assembly::joinTranslation() {
    QString first = exampleWav_;
    QString second = translationAudio_;
    // With CNSample the translation audio comes first and the example second.
    if (s_.CNSample) {
        std::swap(first, second);
    }
    pause(s_.MeancnSpacetime);
    append(first, QString());
    const ExampleParts split = splitExample(job_.sample);
    if (!split.chinese.isEmpty()) {
        const QString& en = split.english;
        const QString& cn = split.chinese;
        const QString marker = QString::fromUtf8(kSampleCnMarker);
        // The example text is rebuilt in the order heard, the two halves joined by the marker.
        job_.sample = s_.CNSample ? cn + marker + en : en + marker + cn;
        const WavHead h = c_.merger.readwavhead(first);
        // The first part's length in seconds: 88200 bytes at 44100 bytes per second give 2.0; a
        // byteRate of 0 gives 0.
        job_.samplecntime = h.byteRate > 0 ? static_cast<double>(h.dataSize) / h.byteRate : 0.0;
    }
    append(first, second);
    // The second part now lives inside first, so its file is removed and exampleWav_ names the
    // joined file.
    files_.remove(second);
    exampleWav_ = first;
}
