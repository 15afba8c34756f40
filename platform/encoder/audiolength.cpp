/*
 * Works out how long a recording plays, in seconds. recordingSeconds first checks that the file
 * exists, tries WAV by its RIFF/WAVE header before MP3 by frame sync, and hands off to libsndfile
 * or Mp3Reader. Each failure names the path, with the message passed through the encoder
 * translation context.
 */
#include "platform/encoder/audiolength.h"

#include "platform/encoder/audioheaders.h"
#include "platform/encoder/mp3reader.h"

#include <QCoreApplication>
#include <QFile>
#include <sndfile.h>

namespace encoder {

namespace {

// Messages are English; a window may install a translator that says them in
// its own language.
QString tr(const char* text) {
    return QCoreApplication::translate("encoder", text);
}

Result<double> wavSeconds(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        return Failure{tr("The WAV file cannot be read: %1").arg(path)};
    }
    // The file is closed at once; only the SF_INFO filled in by sf_open is needed.
    sf_close(file);
    if (info.samplerate <= 0) {
        return Failure{tr("The WAV file gives no sampling rate: %1").arg(path)};
    }
    // For example, 441,000 frames at 44,100 Hz give 10.0 seconds.
    return static_cast<double>(info.frames) / info.samplerate;
}

Result<double> mp3Seconds(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{tr("Cannot read %1").arg(path)};
    }
    Result<Mp3Reader> reader = Mp3Reader::open(file.readAll(), path, Mp3Reader::Layer::Any);
    if (!reader) {
        return Failure{reader.error()};
    }
    // An MP3 whose length the reader cannot tell fails here rather than being estimated.
    if (reader->length() == kUnknownLength || reader->sampleRate() <= 0) {
        return Failure{tr("The length of the MP3 file is not known: %1").arg(path)};
    }
    return static_cast<double>(reader->length()) / reader->sampleRate();
}

} // namespace

Result<double> recordingSeconds(const QString& path) {
    if (!QFile::exists(path)) {
        return Failure{tr("No such file: %1").arg(path)};
    }
    if (hasRiffWaveHeader(path)) {
        return wavSeconds(path);
    }
    if (isMp3(path)) {
        return mp3Seconds(path);
    }
    return Failure{tr("Not an MP3 or WAV recording: %1").arg(path)};
}

} // namespace encoder
