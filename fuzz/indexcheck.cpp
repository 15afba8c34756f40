// Sonrel's index check and repair: a repaired index keeps every old line, and
// the backup holds the old bytes unchanged.
#include "sonrel/indexcheck.h"
#include "fuzz/support.h"
#include "platform/prompts/prompts.h"

#include <QFile>

namespace {

// The lines of the bytes, split at CR LF, LF or CR; the last may have no end.
QList<QByteArray> linesOf(QByteArray bytes) {
    QList<QByteArray> out;
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    out = bytes.split('\n');
    if (!bytes.isEmpty() && bytes.endsWith('\n')) {
        out.removeLast();
    }
    if (bytes.isEmpty()) {
        out.clear();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray old = fuzz::bytesOf(data, size);
    const QByteArray bom("\xEF\xBB\xBF");

    const QByteArray repaired = sonrel::repairedIndex(old);
    const bool hasBom = old.startsWith(bom);
    const QByteArray header = (hasBom ? bom : QByteArray()) + "[word]\r\n";
    FUZZ_CHECK(repaired.startsWith(header), QString::fromLatin1(repaired.left(16).toHex()));
    const QByteArray body = repaired.mid(header.size());
    FUZZ_CHECK(body.isEmpty() || body.endsWith("\r\n"), QString());
    QList<QByteArray> newLines = body.split('\n');
    newLines.removeLast();
    for (QByteArray& l : newLines) {
        FUZZ_CHECK(l.endsWith('\r'), QString());
        l.chop(1);
    }
    FUZZ_CHECK(newLines == linesOf(hasBom ? old.mid(bom.size()) : old),
               QStringLiteral("%1 lines after the repair").arg(newLines.size()));

    // The check and repair on a file: the backup is the old file, byte for byte.
    const QString path = fuzz::scratchPath(QStringLiteral("index.idx"));
    const QString backup = path + QStringLiteral(".bak");
    QFile::remove(backup);
    fuzz::putFile(path, old);
    ScriptedPrompts yes(true);
    const sonrel::IndexCheck outcome = sonrel::isfileok(path, yes);
    if (outcome == sonrel::IndexCheck::Repaired) {
        FUZZ_CHECK(fuzz::fileBytes(backup) == old, backup);
        FUZZ_CHECK(fuzz::fileBytes(path) == repaired, path);
    } else {
        FUZZ_CHECK(outcome == sonrel::IndexCheck::Passed, QString::number(int(outcome)));
        FUZZ_CHECK(fuzz::fileBytes(path) == old, path);
        FUZZ_CHECK(!QFile::exists(backup), backup);
    }
    return 0;
}
