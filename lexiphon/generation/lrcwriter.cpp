/*
 * Turns a group's word jobs into LRC text and writes it. Job offsets and lengths are byte counts
 * in the merged audio; they are divided by its byte rate to give time tags, and they add up across
 * the group. makelrc gives an example's translation its own tagged line where the assembly left
 * the marker. writelrc writes UTF-8 with a byte-order mark or GBK, by LrcEncoding.
 */
#include "lexiphon/generation/lrcwriter.h"

#include "lexiphon/settings/settings.h"
#include "platform/folders/folders.h"
#include "platform/textcodec/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Truncates: 7 gives "07", and 125 stays "125".
QString twoDigits(double value) {
    return QString::number(static_cast<qint64>(value)).rightJustified(2, QLatin1Char('0'));
}

// The body "MM:SS.CC" of the last time tag in the text.
QString lastTagBody(const QString& text) {
    const qsizetype open = text.lastIndexOf(QLatin1Char('['));
    const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
    // If ']' is missing or lies before the last '[', the result is empty.
    return open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : QString();
}

QString wordLines(const WordJob& job, const Settings& settings, double offset, double byteRate) {
    const ReadingOrder order = job.builtOrder.value_or(settings.readingOrder());
    QString mean = job.mean;
    QString sample = job.sample;
    // At 32000 bytes a second, offset 64000 gives [00:02.00], and a line2pos of 16000 gives tag2
    // [00:02.50].
    const QString start = lrctimetag(offset / byteRate);
    QString tag2 = job.line2pos < job.line3pos ? lrctimetag((offset + job.line2pos) / byteRate)
                                               : QStringLiteral(" ");
    QString tag3 = job.line3pos < job.datalen ? lrctimetag((offset + job.line3pos) / byteRate)
                                              : QStringLiteral(" ");
    // A part too short to get a time of its own shows no tag.
    if (tag3 == tag2 || tag3 == start) {
        tag3 = QStringLiteral(" ");
    }
    if (tag2 == start) {
        tag2 = QStringLiteral(" ");
    }
    // NoSampleLRC empties tag3 and mean when exampleShownThird(order) holds, else tag2 and sample;
    // the three lines stay, one of them emptier.
    if (settings.NoSampleLRC) {
        if (exampleShownThird(order)) {
            tag3.clear();
            mean.clear();
        } else {
            tag2.clear();
            sample.clear();
        }
    }
    const QStringList lines = order == ReadingOrder::MeaningFirst
                                  ? QStringList{start + sample, tag2 + job.word, tag3 + mean}
                                  : QStringList{start + job.word, tag2 + sample, tag3 + mean};
    return lines.join(kCrLf);
}

} // namespace

// 125.678 seconds gives 2 minutes, 5 seconds and 67 hundredths: [02:05.67], truncated, not
// rounded.
QString lrctimetag(double seconds) {
    const double minutes = std::trunc(seconds / 60);
    const double rest = seconds - 60 * minutes;
    const double whole = std::trunc(rest);
    const double hundredths = std::trunc((rest - whole) * 100);
    return QLatin1Char('[') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(whole) +
           QLatin1Char('.') + twoDigits(hundredths) + QLatin1Char(']');
}

QString makelrc(const QString& text, double samplecntime) {
    const QString marker = QString::fromUtf8(kSampleCnMarker);
    const qsizetype at = text.indexOf(marker);
    if (at < 0) {
        return text;
    }
    // A line without a tag of its own starts at the tag of the line before it.
    const QString body = lastTagBody(text.left(at + 1));
    const qsizetype colon = body.indexOf(QLatin1Char(':'));
    // With a previous tag of [01:02.50] and a samplecntime of 1.2, the new tag is 60 + 2.5 + 1.2 =
    // 63.7 seconds, which is [01:03.70]; with no tag before the marker, the tag is samplecntime
    // alone.
    const double minutes = colon >= 0 ? leadingNumber(body.left(colon)) : 0.0;
    const double seconds = colon >= 0 ? leadingNumber(body.mid(colon + 1)) : 0.0;
    QString result = text;
    // replace() puts this same tag in place of every marker in the text.
    return result.replace(marker, kCrLf + lrctimetag(samplecntime + 60 * minutes + seconds));
}

QString composelrc(std::span<const WordJob> jobs, const Settings& settings, qint32 byteRate) {
    double offset = 0;
    QString text;
    for (const WordJob& job : jobs) {
        if (!text.isEmpty()) {
            text += kCrLf;
        }
        // Runs after each word, so a marker is replaced while the tags before it are still its own
        // word's.
        text = makelrc(text + wordLines(job, settings, offset, byteRate), job.samplecntime);
        offset += job.datalen;
    }
    // Jobs of 32000 and 48000 bytes at 32000 bytes a second end at [00:02.50].
    return text + kCrLf + lrctimetag(offset / byteRate) + kCrLf;
}

Status writelrc(const QString& path, std::span<const WordJob> jobs, const Settings& settings,
                qint32 byteRate) {
    if (byteRate <= 0) {
        return Failure{
            QStringLiteral("No time base for the lyrics: the merged audio has no byte rate")};
    }
    // A failed write then never leaves older lyrics under path.
    if (QFile::exists(path) && !QFile::remove(path)) {
        return Failure{QStringLiteral("Cannot replace the lyric file ") + path};
    }
    // Unbuffered, so that a full disk shows in the result of the write; a file
    // that did not get every byte is not left under the lyrics' name.
    const QString lyrics = composelrc(jobs, settings, byteRate);
    const QByteArray bytes = settings.LrcEncoding == QLatin1String("UTF-8")
                                 ? QByteArray("\xef\xbb\xbf") + lyrics.toUtf8()
                                 : textcodec::toGbk(lyrics);
    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QString reason = file.errorString();
    if (written) {
        const Status all = folders::writeAll(file, bytes);
        written = all.ok();
        reason = all ? file.errorString() : all.error();
    }
    file.close();
    // Success needs the open, every write, a clean close, and a size on disk equal to the byte
    // count.
    written =
        written && file.error() == QFileDevice::NoError && QFileInfo(path).size() == bytes.size();
    if (!written) {
        QFile::remove(path);
        return Failure{QStringLiteral("Cannot write the lyric file ") + path +
                       QStringLiteral(": ") + reason};
    }
    return Status::success();
}
