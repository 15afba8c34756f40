#include "platform/registry/registry.h"

#include "platform/folders/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Values are kept as "<type>:<text>" so that text and 32-bit values stay apart.
const QString kTextPrefix = QStringLiteral("sz:");
const QString kDwordPrefix = QStringLiteral("dword:");
// Marks a key made by createKey that has no value yet.
const QString kKeyMarker = QStringLiteral(".key");
// The section of the INI text that holds values without a key path.
const QString kRootSection = QStringLiteral("General");

// ---------------------------------------------------------------------------
// Key paths: lower case, "/"-separated, without empty parts.

QString groupOf(const QString& keyPath) {
    QStringList parts;
    for (const QString& part : QString(keyPath).replace(u'\\', u'/').split(u'/')) {
        if (!part.isEmpty()) {
            parts << part.toLower();
        }
    }
    return parts.join(u'/');
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------
// The INI text, in the conventions of QSettings' IniFormat.

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

uint hexValue(char16_t c) {
    return c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
}

bool isOctalDigit(char16_t c) {
    return c >= u'0' && c <= u'7';
}

// One part of a key: "%XX" and "%UXXXX" stand for characters.
QString unescapeKeyPart(QStringView raw) {
    QString out;
    qsizetype i = 0;
    while (i < raw.size()) {
        const QChar c = raw.at(i);
        if (c != u'%' || i + 1 >= raw.size()) {
            out += c;
            ++i;
            continue;
        }
        const bool wide = raw.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = first + digits <= raw.size();
        const ushort code = ok ? raw.mid(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            out += c;
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

// A stored key: its parts, split at "\" and "/".
QStringList unescapeKey(QStringView raw) {
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= raw.size(); ++i) {
        if (i == raw.size() || raw.at(i) == u'\\' || raw.at(i) == u'/') {
            if (i > start) {
                parts << unescapeKeyPart(raw.mid(start, i - start));
            }
            start = i + 1;
        }
    }
    return parts;
}

QString escapeKeyPart(const QString& part) {
    QString out;
    for (const QChar c : part) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
            u == u'_' || u == u'-' || u == u'.') {
            out += c;
        } else if (u <= 0xFF) {
            out += QStringLiteral("%%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += QStringLiteral("%U%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

QString escapeKey(const QStringList& parts) {
    QStringList escaped;
    for (const QString& p : parts) {
        escaped << escapeKeyPart(p);
    }
    return escaped.join(u'\\');
}

// A stored value: quotes, backslash escapes; an unquoted ";" starts a comment.
// Unquoted commas are kept as text (QSettings reads them as a list, which no
// value of this store is).
QString unescapeValue(QStringView raw) {
    QString out;
    bool quoted = false;
    qsizetype i = 0;
    while (i < raw.size() && (raw.at(i) == u' ' || raw.at(i) == u'\t')) {
        ++i;
    }
    qsizetype keep = 0; // characters of out that trailing blanks must not eat
    while (i < raw.size()) {
        const char16_t c = raw.at(i).unicode();
        if (c == u'"') {
            quoted = !quoted;
            ++i;
            keep = out.size();
            continue;
        }
        if (c == u';' && !quoted) {
            break;
        }
        if (c != u'\\') {
            out += raw.at(i++);
            if (quoted) {
                keep = out.size();
            }
            continue;
        }
        ++i;
        if (i >= raw.size()) {
            break;
        }
        const char16_t e = raw.at(i++).unicode();
        switch (e) {
        case u'a':
            out += u'\a';
            break;
        case u'b':
            out += u'\b';
            break;
        case u'f':
            out += u'\f';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'v':
            out += u'\v';
            break;
        case u'x': {
            uint code = 0;
            while (i < raw.size() && isHexDigit(raw.at(i).unicode())) {
                code = code * 16 + hexValue(raw.at(i).unicode());
                ++i;
            }
            out += QChar(static_cast<char16_t>(code));
            break;
        }
        default:
            if (isOctalDigit(e)) {
                uint code = e - u'0';
                while (i < raw.size() && isOctalDigit(raw.at(i).unicode())) {
                    code = code * 8 + (raw.at(i).unicode() - u'0');
                    ++i;
                }
                out += QChar(static_cast<char16_t>(code));
            } else {
                out += QChar(e); // \" \\ \' \? and anything else: the character itself
            }
        }
        keep = out.size();
    }
    // Blanks after the text are not part of it; quoted or escaped ones are.
    qsizetype end = out.size();
    while (end > keep && (out.at(end - 1) == u' ' || out.at(end - 1) == u'\t')) {
        --end;
    }
    out.truncate(end);
    if (out.startsWith(QLatin1String("@@"))) {
        out.remove(0, 1); // QSettings doubles a leading "@"
    }
    return out;
}

QString escapeValue(const QString& value) {
    QString out;
    if (value.startsWith(u'@')) {
        out += u'@';
    }
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u';' || u == u',' || u == u'=') {
            needsQuotes = true;
        }
        if (escapeNextIfHex && isHexDigit(u)) {
            out += QStringLiteral("\\x%1").arg(uint(u), 0, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (u) {
        case u'\0':
            out += QLatin1String("\\0");
            escapeNextIfHex = true;
            break;
        case u'\a':
            out += QLatin1String("\\a");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\v':
            out += QLatin1String("\\v");
            break;
        case u'"':
        case u'\\':
            out += u'\\';
            out += c;
            break;
        default:
            if (u <= 0x1F) {
                out += QStringLiteral("\\x%1").arg(uint(u), 0, 16);
                escapeNextIfHex = true;
            } else {
                out += c;
            }
        }
    }
    if (needsQuotes || out.startsWith(u' ') || out.endsWith(u' ')) {
        out = u'"' + out + u'"';
    }
    return out;
}

// The line without the blanks and line ends of ASCII around it. Other blanks
// (an ideographic or no-break space) are text: a value may end in one, and
// the writer leaves it unquoted.
QString trimAsciiBlanks(const QString& line) {
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
    };
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && blank(line.at(from))) {
        ++from;
    }
    while (to > from && blank(line.at(to - 1))) {
        --to;
    }
    return line.mid(from, to - from);
}

struct Entry {
    QString group; // groupOf form
    QString name;
    QString raw; // the stored text, type prefix included
};

class Document {
  public:
    static Document parse(const QByteArray& bytes) {
        Document doc;
        QStringList section;
        for (const QByteArray& rawLine : bytes.split('\n')) {
            const QString line = trimAsciiBlanks(QString::fromUtf8(rawLine));
            if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
                continue;
            }
            if (line.startsWith(u'[')) {
                const qsizetype close = line.indexOf(u']');
                const QStringView name =
                    QStringView(line).mid(1, close < 0 ? -1 : close - 1).trimmed();
                if (name == kRootSection) {
                    section.clear();
                } else if (name == u'%' + kRootSection) {
                    section = QStringList{kRootSection};
                } else {
                    section = unescapeKey(name);
                }
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0) {
                continue;
            }
            const QStringList parts = section + unescapeKey(QStringView(line).left(eq).trimmed());
            if (parts.isEmpty()) {
                continue;
            }
            Entry e{groupOf(parts.mid(0, parts.size() - 1).join(u'/')), parts.last(),
                    unescapeValue(QStringView(line).mid(eq + 1))};
            doc.entries << std::move(e);
        }
        return doc;
    }

    // One section per first key part, in the order the parts first appear.
    QByteArray serialize() const {
        QStringList sections;
        QList<QStringList> lines;
        for (const Entry& e : entries) {
            QStringList parts = e.group.isEmpty() ? QStringList() : e.group.split(u'/');
            parts << e.name;
            QString section = kRootSection;
            if (parts.size() > 1) {
                section = parts.takeFirst();
                section = section == kRootSection ? u'%' + kRootSection : escapeKeyPart(section);
            }
            qsizetype at = sections.indexOf(section);
            if (at < 0) {
                at = sections.size();
                sections << section;
                lines << QStringList();
            }
            lines[at] << escapeKey(parts) + u'=' + escapeValue(e.raw);
        }
        QString text;
        for (qsizetype i = 0; i < sections.size(); ++i) {
            if (i > 0) {
                text += u'\n';
            }
            text += u'[' + sections.at(i) + QStringLiteral("]\n") + lines.at(i).join(u'\n') + u'\n';
        }
        return text.toUtf8();
    }

    // The first value of the key with that name, -1 when there is none.
    qsizetype find(const QString& group, const QString& name) const {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries.at(i).group == group && sameName(entries.at(i).name, name)) {
                return i;
            }
        }
        return -1;
    }

    // Removes every value of the key with that name after position `from`.
    bool removeFrom(qsizetype from, const QString& group, const QString& name) {
        bool removed = false;
        for (qsizetype i = entries.size() - 1; i >= from; --i) {
            if (entries.at(i).group == group && sameName(entries.at(i).name, name)) {
                entries.removeAt(i);
                removed = true;
            }
        }
        return removed;
    }

    bool hasKey(const QString& group) const {
        for (const Entry& e : entries) {
            if (e.group == group || e.group.startsWith(group + u'/')) {
                return true;
            }
        }
        return false;
    }

    QList<Entry> entries;
};

// The file as it is now; a missing or unreadable file, or one that is not a
// regular file, reads as empty. No lock is needed: a write replaces the file
// whole, by a rename.
Document snapshot(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return Document::parse(f.readAll());
}

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Holds flock on the lock file beside the registry file while it lives.
class WriteLock {
  public:
    WriteLock() = default;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock() {
        if (fd_ >= 0) {
            ::close(fd_); // releases the lock
        }
    }

    // Waits for the lock; the reason when it cannot be had.
    QString acquire(const QString& lockPath) {
        const QByteArray native = QFile::encodeName(lockPath);
        fd_ = ::open(native.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            return QStringLiteral("cannot open its lock file %1 (%2)")
                .arg(lockPath, systemError(errno));
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                return QStringLiteral("cannot lock %1 (%2)").arg(lockPath, systemError(errno));
            }
        }
        return {};
    }

  private:
    int fd_ = -1;
};

// Reads, changes and replaces the file under the lock. `change` returns false
// when it left the document as it was; nothing is written then.
Status update(const QString& path, const std::function<bool(Document&)>& change) {
    const auto failed = [&path](const QString& why) {
        return Failure{QStringLiteral("cannot write the registry file %1: %2").arg(path, why)};
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return failed(QStringLiteral("cannot create the folder ") + folder);
    }
    WriteLock lock;
    if (const QString why = lock.acquire(path + QStringLiteral(".flock")); !why.isEmpty()) {
        return failed(why);
    }
    // Only a regular file can be read back: a FIFO is refused before it is
    // read (which would wait for a writer).
    if (const Result<folders::OutputTarget> target =
            folders::outputTarget(path, {.regularOnly = true});
        !target) {
        return failed(target.error());
    }
    // Read inside the lock: a copy read before it could miss another
    // program's write, which the replacement would then undo.
    QByteArray old;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            return failed(QStringLiteral("cannot read it (%1)").arg(in.errorString()));
        }
        old = in.readAll();
        if (in.error() != QFileDevice::NoError) {
            return failed(QStringLiteral("cannot read it (%1)").arg(in.errorString()));
        }
        in.close();
    }
    Document doc = Document::parse(old);
    if (!change(doc)) {
        return Status::success();
    }
    // Synced to the disk: a write that reports success is durable.
    if (const Status written =
            folders::writeOutput(path, doc.serialize(), {.regularOnly = true, .durable = true});
        !written) {
        return failed(written.error());
    }
    return Status::success();
}

std::optional<QString> readRaw(const QString& path, const QString& keyPath, const QString& name) {
    const Document doc = snapshot(path);
    const qsizetype at = doc.find(groupOf(keyPath), name);
    if (at < 0) {
        return std::nullopt;
    }
    return doc.entries.at(at).raw;
}

Status writeRaw(const QString& path, const QString& keyPath, const QString& name,
                const QString& raw, Registry::Spelling spelling) {
    const QString group = groupOf(keyPath);
    return update(path, [&](Document& doc) {
        const qsizetype at = doc.find(group, name);
        if (at < 0) {
            doc.entries << Entry{group, name, raw};
            return true;
        }
        Entry& e = doc.entries[at];
        bool changed = e.raw != raw;
        e.raw = raw;
        if (spelling == Registry::Spelling::AsGiven && e.name != name) {
            e.name = name;
            changed = true;
        }
        // Later values of the same name, in another case, would only mislead.
        return doc.removeFrom(at + 1, group, name) || changed;
    });
}

} // namespace

QString Registry::defaultPath() {
    const QString env = qEnvironmentVariable("LEXIPHON_REGISTRY");
    if (!env.isEmpty()) {
        return env;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/lexiphon/registry.ini");
}

Registry::Registry(QString filePath) : path_(std::move(filePath)) {}

Status Registry::createKey(const QString& keyPath) {
    const QString group = groupOf(keyPath);
    return update(path_, [&group](Document& doc) {
        if (doc.hasKey(group)) {
            return false;
        }
        doc.entries << Entry{group, kKeyMarker, QStringLiteral("1")};
        return true;
    });
}

bool Registry::keyExists(const QString& keyPath) const {
    return snapshot(path_).hasKey(groupOf(keyPath));
}

std::optional<QString> Registry::readText(const QString& keyPath, const QString& name) const {
    const auto raw = readRaw(path_, keyPath, name);
    if (!raw) {
        return std::nullopt;
    }
    if (raw->startsWith(kTextPrefix)) {
        return raw->mid(kTextPrefix.size());
    }
    if (raw->startsWith(kDwordPrefix)) {
        return raw->mid(kDwordPrefix.size());
    }
    return *raw;
}

Status Registry::writeText(const QString& keyPath, const QString& name, const QString& value,
                           Spelling spelling) {
    return writeRaw(path_, keyPath, name, kTextPrefix + value, spelling);
}

std::optional<quint32> Registry::readDword(const QString& keyPath, const QString& name) const {
    const auto raw = readRaw(path_, keyPath, name);
    if (!raw || !raw->startsWith(kDwordPrefix)) {
        return std::nullopt;
    }
    bool ok = false;
    const quint32 v = raw->mid(kDwordPrefix.size()).toUInt(&ok);
    return ok ? std::optional<quint32>(v) : std::nullopt;
}

Status Registry::writeDword(const QString& keyPath, const QString& name, quint32 value) {
    return writeRaw(path_, keyPath, name, kDwordPrefix + QString::number(value),
                    Spelling::KeepStored);
}

Status Registry::deleteValue(const QString& keyPath, const QString& name) {
    const QString group = groupOf(keyPath);
    return update(path_, [&](Document& doc) { return doc.removeFrom(0, group, name); });
}

QStringList Registry::valueNames(const QString& keyPath) const {
    const QString group = groupOf(keyPath);
    QStringList names;
    for (const Entry& e : snapshot(path_).entries) {
        if (e.group == group && e.name != kKeyMarker) {
            names << e.name;
        }
    }
    return names;
}
