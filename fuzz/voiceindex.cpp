// The voice-index reader: every entry that answers a lookup, written back as
// the programs write an index, answers the same lookup.
#include "voiceindex/voiceindex.h"
#include "fuzz/support.h"
#include "platform/textcodec/textcodec.h"

#include <QFile>
#include <QSet>

// Parses the input as an index, writes back the entries that can be stored in the input's own
// encoding, reloads that file and checks that each written entry answers the same lookup.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const VoiceIndex index = VoiceIndex::parse(textcodec::decodeText(bytes));
    // The encoding is taken from the raw bytes, so the file written back uses the same one the
    // input did.
    const voiceindex::Encoding encoding = voiceindex::bytesEncoding(bytes);

    struct Answer {
        QString section;
        QString key;
        QString value;
    };
    QList<Answer> answers;
    QStringList lines;
    QSet<QString> sections;
    for (const QString& section : index.sectionNames()) {
        FUZZ_CHECK(index.hasSection(section), section);
        // Sections are compared case-folded: only the first of several names differing in case is
        // written, and a section whose name cannot be encoded is skipped with all of its keys.
        if (sections.contains(section.toCaseFolded()) ||
            !voiceindex::canEncode(section, encoding)) {
            continue;
        }
        sections.insert(section.toCaseFolded());
        lines << u'[' + section + u']';
        QSet<QString> keys;
        for (const QString& key : index.keys(section)) {
            const std::optional<QString> value = index.find(section, key);
            // Every listed key must also be found; a listed key without a value fails here.
            FUZZ_CHECK(value.has_value(), section + u'/' + key);
            // Keys are deduplicated case-folded within a section; an entry that isStorableEntry
            // rejects or that the encoding cannot hold goes neither into the file nor into
            // answers.
            if (keys.contains(key.toCaseFolded()) || !voiceindex::isStorableEntry(key, *value) ||
                !voiceindex::canEncode(key + u'=' + *value, encoding)) {
                continue;
            }
            keys.insert(key.toCaseFolded());
            lines << key + u'=' + *value;
            answers.append({section, key, *value});
        }
    }

    const QString path = fuzz::scratchPath(QStringLiteral("voice.idx"));
    // Removed before each run so the lines appended hold only this input's entries.
    QFile::remove(path);
    const Status written = voiceindex::appendLines(path, lines, encoding);
    FUZZ_CHECK(written, written ? QString() : written.error());
    if (encoding == voiceindex::Encoding::Gbk) {
        FUZZ_CHECK(voiceindex::keepReadingAsGbk(path), path);
    }
    bool readable = false;
    const VoiceIndex again = VoiceIndex::load(path, &readable);
    FUZZ_CHECK(readable, path);
    // Only the written entries are checked; the reloaded index may hold more without failing.
    for (const Answer& a : answers) {
        FUZZ_CHECK(again.find(a.section, a.key) == a.value,
                   QStringLiteral("[%1] %2=%3 reads back as %4")
                       .arg(a.section, a.key, a.value, again.value(a.section, a.key)));
    }
    return 0;
}
