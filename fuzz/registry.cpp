// The registry file reader: a value written reads back, and the write keeps
// every other value of the key as it read before.
#include "platform/registry/registry.h"
#include "fuzz/support.h"

#include <QFile>

namespace {

// The first key, the one the write goes to, lies under the second, so the reads after the write
// also cover a key that encloses it and one that lies elsewhere.
const QStringList kKeys{QStringLiteral("Software\\Sonrel\\Lexiphon"),
                        QStringLiteral("Software\\Sonrel"),
                        QStringLiteral("Software\\Microsoft\\Speech\\Voices")};

} // namespace

// Writes the input as the registry file, records up to eight values of each key, writes one text
// value, checks that it reads back, then checks that every recorded value reads as before.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::scratchPath(QStringLiteral("registry.ini"));
    fuzz::putFile(path, fuzz::bytesOf(data, size));
    Registry registry(path);

    // before holds, per key in kKeys order, each name with its text; a text that is absent is kept
    // as nullopt and must still be absent afterwards.
    QList<QList<std::pair<QString, std::optional<QString>>>> before;
    for (const QString& key : kKeys) {
        (void)registry.keyExists(key);
        QList<std::pair<QString, std::optional<QString>>> values;
        // Each read reads the whole file again: a few names tell enough.
        for (const QString& name : registry.valueNames(key).mid(0, 8)) {
            values.append({name, registry.readText(key, name)});
            (void)registry.readDword(key, name);
        }
        before << values;
    }

    // The value holds '=', ';', a quote, a backslash followed by n, non-Latin text and the input
    // size, so its read-back is compared with all of them.
    const QString value = QStringLiteral("wr=ite;\"%1\" 写入\\n").arg(size);
    const Status written = registry.writeText(kKeys.first(), QStringLiteral("FuzzValue"), value);
    FUZZ_CHECK(written, written.error());
    // Read with the name lower-cased, so the check only holds if value names match regardless of
    // case.
    FUZZ_CHECK(registry.readText(kKeys.first(), QStringLiteral("fuzzvalue")) == value, path);
    FUZZ_CHECK(registry.keyExists(kKeys.first()), path);

    for (qsizetype k = 0; k < kKeys.size(); ++k) {
        for (const auto& [name, old] : before.at(k)) {
            // The written value is left out, since the input may already have held it under any
            // case of its name.
            if (k == 0 && name.compare(QStringLiteral("FuzzValue"), Qt::CaseInsensitive) == 0) {
                continue;
            }
            const std::optional<QString> now = registry.readText(kKeys.at(k), name);
            FUZZ_CHECK(now == old,
                       QStringLiteral("%1 %2: %3 -> %4")
                           .arg(kKeys.at(k), name, old.value_or(QStringLiteral("(none)")),
                                now.value_or(QStringLiteral("(none)"))));
        }
    }
    QFile::remove(path);
    return 0;
}
