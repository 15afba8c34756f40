/*
 * Writes a title, album and track number into an ID3v2 tag of an existing MP3 file through TagLib,
 * then saves the file with that tag alone, as version 2.3. The helpers turn Qt strings into TagLib
 * strings via UTF-8 and add one text frame each.
 */
#include "platform/encoder/id3tag.h"

#include <QFile>
#include <QFileInfo>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>

namespace encoder {

namespace {

TagLib::String text(const QString& s) {
    return TagLib::String(s.toUtf8().toStdString(), TagLib::String::UTF8);
}

void addText(TagLib::ID3v2::Tag& id3, const char* id, const TagLib::String& text,
             TagLib::String::Type encoding) {
    // The tag takes the frame over once addFrame is called, so it is not deleted here.
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), encoding);
    frame->setText(text);
    id3.addFrame(frame);
}

} // namespace

Status tagMp3File(const QString& path, const Id3Tag& tag) {
    if (!QFileInfo(path).isFile()) {
        return Failure{QStringLiteral("Cannot tag %1: there is no such file").arg(path)};
    }
    // The false skips reading the audio properties; only the tag is changed.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid()) {
        return Failure{QStringLiteral("Cannot tag %1: it cannot be read as MP3").arg(path)};
    }
    // Passing true makes TagLib create an empty ID3v2 tag when the file has none, so the
    // dereference always has an object.
    TagLib::ID3v2::Tag& id3 = *file.ID3v2Tag(true);
    if (!tag.title.isEmpty()) {
        addText(id3, "TIT2", text(tag.title), TagLib::String::UTF16);
    }
    if (!tag.album.isEmpty()) {
        addText(id3, "TALB", text(tag.album), TagLib::String::UTF16);
    }
    if (tag.track > 0) {
        addText(id3, "TRCK", TagLib::String(std::to_string(tag.track)), TagLib::String::Latin1);
    }
    // StripOthers drops the file's other tag kinds, such as ID3v1 or APE; DoNotDuplicate keeps the
    // ID3v2 content from being copied into them.
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3,
                   TagLib::File::DoNotDuplicate)) {
        return Failure{QStringLiteral("Cannot tag %1: the file could not be written").arg(path)};
    }
    return Status::success();
}

} // namespace encoder
