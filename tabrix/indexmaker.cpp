#include "tabrix/indexmaker.h"

#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "voiceindex/voiceindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace tabrix {

namespace {

const QString kEngineKey = QStringLiteral("Software\\Sonrel");
const QString kConfirmTitle = QStringLiteral("确认");

// A folder's entries, hidden and system ones included, in name order so that
// every run over the same tree writes the same index.
bool matchesEveryName(const QString& pattern) {
    return pattern == QLatin1String("*.*") || pattern == QLatin1String("*");
}

QFileInfoList listFolder(const QString& path, const QString& pattern) {
    QDir dir(path);
    if (!matchesEveryName(pattern)) {
        dir.setNameFilters({pattern});
    }
    return dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

// A name the listing gave that no path reaches: the file system's bytes were
// not valid text and were replaced on the way. The raw listing below reports
// those names; this one only keeps them out of the index.
bool unreachable(const QString& name, const QString& fullPath) {
    return name.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(fullPath);
}

// The name with every byte that is not part of valid UTF-8 shown as \xHH.
QString shownBytes(const QByteArray& raw) {
    QString out;
    qsizetype i = 0;
    while (i < raw.size()) {
        const uchar c = static_cast<uchar>(raw.at(i));
        const int length = c < 0x80             ? 1
                           : (c & 0xE0) == 0xC0 ? 2
                           : (c & 0xF0) == 0xE0 ? 3
                           : (c & 0xF8) == 0xF0 ? 4
                                                : 0;
        if (length > 0 && i + length <= raw.size()) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString one = utf8(raw.mid(i, length));
            if (!utf8.hasError()) {
                out += one;
                i += length;
                continue;
            }
        }
        out += QStringLiteral("\\x") + QString::number(c, 16).toUpper().rightJustified(2, u'0');
        ++i;
    }
    return out;
}

// A name the file system holds that is no valid text in its encoding (UTF-8):
// files unpacked from a GBK archive, for one. Qt's listing leaves such names
// out, and no path text reaches them.
struct RawName {
    QByteArray bytes;
    bool folder = false; // a folder that is not a link: its files are unknown too
};

QList<RawName> undecodableNames(const QString& folder) {
    QList<RawName> names;
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray bytes(e->d_name);
        if (bytes == "." || bytes == ".." || QFile::encodeName(QFile::decodeName(bytes)) == bytes) {
            continue;
        }
        struct stat st {};
        const bool folderEntry =
            ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(st.st_mode);
        names.append({bytes, folderEntry});
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(),
              [](const RawName& a, const RawName& b) { return a.bytes < b.bytes; });
    return names;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

// Why the line key=value cannot be written, if it cannot.
std::optional<SkipReason> whyNoEntry(const QString& key, const QString& value,
                                     voiceindex::Encoding encoding) {
    if (hasLineBreak(key) || hasLineBreak(value)) {
        return SkipReason::LineBreak;
    }
    if (key.contains(u'=')) {
        return SkipReason::EqualsInKey;
    }
    if (!voiceindex::isStorableEntry(key, value)) {
        return SkipReason::ReadsAsHeader;
    }
    if (!voiceindex::canEncode(key + u'=' + value, encoding)) {
        return SkipReason::NotInEncoding;
    }
    return std::nullopt;
}

// The scan of one run: entries go to the index, totals into the table.
class Scanner {
  public:
    Scanner(const QString& indexPath, voiceindex::Encoding encoding, TypeTable& types,
            QList<SkippedName>& skipped, const Progress& progress)
        : indexPath_(indexPath), encoding_(encoding), types_(types), skipped_(skipped),
          progress_(progress) {}

    bool FindFilesAPI(QString path, const QString& searchStr);

  private:
    TypeRow* rowFor(const QString& name);

    const QString& indexPath_;
    const voiceindex::Encoding encoding_;
    TypeTable& types_;
    QList<SkippedName>& skipped_;
    const Progress& progress_;
};

TypeRow* Scanner::rowFor(const QString& name) {
    for (TypeRow& row : types_) {
        if (name.endsWith(u'.' + row.type, Qt::CaseSensitive)) {
            return &row;
        }
    }
    return nullptr;
}

// A folder's own entries are written before those of its subfolders, depth
// first. Returns false when the index cannot be written.
bool Scanner::FindFilesAPI(QString path, const QString& searchStr) {
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    if (progress_) {
        progress_(path);
    }
    // An unreadable folder lists as empty; its files are unknown, so it is named.
    if (const QFileInfo self(path); !self.isReadable() || !self.isExecutable()) {
        skipped_.append({path, SkipReason::FolderUnread});
        return true;
    }
    for (const RawName& raw : undecodableNames(path)) {
        if (raw.folder) {
            skipped_.append({path + shownBytes(raw.bytes) + u'/', SkipReason::Undecodable});
            continue;
        }
        for (const TypeRow& row : types_) {
            if (raw.bytes.endsWith('.' + row.type.toUtf8())) {
                skipped_.append({path + shownBytes(raw.bytes), SkipReason::Undecodable});
                break;
            }
        }
    }
    QStringList subfolders;
    const QFileInfoList all = listFolder(path, QStringLiteral("*"));
    for (const QFileInfo& info : all) {
        // Linked folders are not entered: a link back up the tree would never end.
        if (info.isDir() && !info.isSymLink()) {
            QString name = info.fileName();
            StripNulls(name);
            if (!unreachable(name, path + name)) {
                subfolders << name;
            }
        }
    }
    QStringList lines;
    const QFileInfoList matches = matchesEveryName(searchStr) ? all : listFolder(path, searchStr);
    for (const QFileInfo& info : matches) {
        QString name = info.fileName();
        StripNulls(name);
        TypeRow* row = rowFor(name);
        if (row == nullptr) {
            continue;
        }
        const QString key = name.left(name.size() - row->type.size() - 1);
        // A name with "=" in its key, or one that reads as a section header,
        // would give a wrong entry or hide every entry after it; one the
        // index's encoding cannot hold would point at a file that is not there.
        if (unreachable(name, path + name)) {
            continue;
        }
        if (const std::optional<SkipReason> why = whyNoEntry(key, path + name, encoding_)) {
            skipped_.append({path + name, *why});
            continue;
        }
        row->fileCount += 1;
        row->byteTotal += info.isDir() ? 0 : info.size();
        lines << key + u'=' + path + name;
    }
    // One append per folder, not one per file.
    if (!lines.isEmpty() && !voiceindex::appendLines(indexPath_, lines, encoding_)) {
        return false;
    }
    for (const QString& sub : subfolders) {
        if (!FindFilesAPI(path + sub + u'/', searchStr)) {
            return false;
        }
    }
    return true;
}

} // namespace

TypeTable makeTypeTable(const QString& typeText) {
    TypeTable table;
    auto add = [&table](const QString& piece) {
        const QString type = piece.trimmed();
        table.append({type, static_cast<qint16>(qMin<qsizetype>(type.size() + 1, 32767)), 0, 0});
    };
    QString rest = typeText;
    for (int taken = 0; taken < kMaxTypes; ++taken) {
        const qsizetype semi = rest.indexOf(u';');
        if (semi < 0) {
            if (!rest.isEmpty()) {
                add(rest);
            }
            break;
        }
        add(rest.left(semi));
        rest = rest.mid(semi + 1).trimmed();
    }
    return table;
}

QString StripNulls(QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) {
        text.truncate(nul);
    }
    return text;
}

Backup backupIndex(const QString& indexPath) {
    const QFileInfo info(indexPath);
    // Only a file is backed up: a folder in the index's place is never moved.
    if (!info.isFile() || info.size() < 1) {
        return Backup::NotNeeded;
    }
    // A link is followed: the file it leads to is backed up in its own
    // folder, and the new index is written there through the link.
    const QString index = info.canonicalFilePath();
    // QFile::rename never replaces an existing file, so an old backup is kept.
    return QFile::rename(index, voiceindex::backupPath(index)) ? Backup::Made : Backup::Failed;
}

bool isRootFolder(const QString& folder) {
    return QDir::cleanPath(folder) == QLatin1String("/");
}

Result<IndexSummary> makeIndex(const QString& folder, const QString& indexPath, TypeTable& types,
                               const Progress& progress) {
    IndexSummary made;
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The readers take the file's encoding from its bytes; the entries follow it.
    const voiceindex::Encoding encoding = voiceindex::fileEncoding(indexPath);
    Scanner scanner(indexPath, encoding, types, made.skipped, progress);
    if (!voiceindex::appendLines(indexPath, {QStringLiteral("[word]")}, encoding) ||
        !scanner.FindFilesAPI(root, QStringLiteral("*.*")) ||
        (encoding == voiceindex::Encoding::Gbk && !voiceindex::keepReadingAsGbk(indexPath))) {
        return Failure{QStringLiteral("无法写入索引文件：") + indexPath};
    }
    made.text = summaryText(types) + skippedText(made.skipped, root);
    return made;
}

QString summaryText(const TypeTable& types) {
    QString text = QStringLiteral("建立索引的文件数：\r\n");
    for (const TypeRow& row : types) {
        text += QStringLiteral("\r\n%1文件：%2个;%3K")
                    .arg(row.type)
                    .arg(row.fileCount)
                    .arg(row.byteTotal / 1024);
    }
    return text;
}

namespace {

QString reasonText(SkipReason reason) {
    switch (reason) {
    case SkipReason::NotInEncoding:
        return QStringLiteral("含索引文件编码无法保存的字符");
    case SkipReason::Undecodable:
        return QStringLiteral("文件名不是有效的文字，无法按名称找到");
    case SkipReason::EqualsInKey:
        return QStringLiteral("名称含“=”");
    case SkipReason::ReadsAsHeader:
        return QStringLiteral("名称会被读作节名");
    case SkipReason::LineBreak:
        return QStringLiteral("名称含换行符");
    case SkipReason::FolderUnread:
        return QStringLiteral("文件夹无法读取");
    }
    return {};
}

// The path below the scanned folder, its line breaks shown as \r and \n.
QString shownPath(const QString& path, const QString& root) {
    QString shown = path;
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    if (shown.startsWith(prefix)) {
        shown.remove(0, prefix.size());
    }
    shown.replace(u'\r', QStringLiteral("\\r"));
    shown.replace(u'\n', QStringLiteral("\\n"));
    return shown.isEmpty() ? path : shown;
}

} // namespace

QString skippedText(const QList<SkippedName>& skipped, const QString& root) {
    if (skipped.isEmpty()) {
        return {};
    }
    QString text = QStringLiteral("\r\n\r\n未建立索引的文件：%1个").arg(skipped.size());
    for (qsizetype i = 0; i < skipped.size() && i < kListedSkips; ++i) {
        text += QStringLiteral("\r\n%1（%2）")
                    .arg(shownPath(skipped.at(i).path, root), reasonText(skipped.at(i).reason));
    }
    if (skipped.size() > kListedSkips) {
        text += QStringLiteral("\r\n……另有%1个").arg(skipped.size() - kListedSkips);
    }
    return text;
}

Status registerIndex(Registry& registry, const QString& indexPath) {
    return registry.writeText(kEngineKey, QStringLiteral("IDX"),
                              QFileInfo(indexPath).absoluteFilePath());
}

RunEnd run(const QString& typeText, const QString& indexPath, const RunHooks& hooks,
           Prompts& prompts, Registry& registry) {
    const Backup backup = backupIndex(indexPath);
    if (backup == Backup::Failed) {
        prompts.message(QStringLiteral("备份文件已存在，请删除") +
                            voiceindex::backupPath(indexPath),
                        QStringLiteral("文件已存在"));
        return RunEnd::Stopped;
    }
    TypeTable types = makeTypeTable(typeText);
    QString folder = hooks.chooseFolder ? hooks.chooseFolder() : QString();
    if (folder.isNull()) {
        return RunEnd::Stopped;
    }
    StripNulls(folder);
    if (isRootFolder(folder) &&
        !prompts.askYesNo(
            QStringLiteral("选择目录为根目录，搜索会花费大量时间。是否在根目录中搜索？"),
            kConfirmTitle)) {
        return RunEnd::Stopped;
    }
    if (folder.trimmed().isEmpty()) {
        return RunEnd::Stopped;
    }
    if (hooks.setBusy) {
        hooks.setBusy(true);
    }
    const Result<IndexSummary> made = makeIndex(folder, indexPath, types, hooks.progress);
    if (hooks.setBusy) {
        hooks.setBusy(false);
    }
    if (!made) {
        QString text = made.error();
        if (backup == Backup::Made) {
            text += QStringLiteral("\r\n原索引文件已备份为：") + voiceindex::backupPath(indexPath);
        }
        prompts.message(text, QStringLiteral("错误"), Prompts::Icon::Critical);
        return RunEnd::Stopped;
    }
    QString summary = made->text;
    RunEnd end = RunEnd::Finished;
    if (prompts.askYesNo(QStringLiteral("是否将生成的索引文件添加到Sonrel使用中？"),
                         kConfirmTitle)) {
        if (const Status registered = registerIndex(registry, indexPath); registered) {
            summary += QStringLiteral("\r\n\r\n索引文件已添加到Sonrel设置中");
        } else {
            summary +=
                QStringLiteral("\r\n\r\n索引文件未能添加到Sonrel设置中：") + registered.error();
            end = RunEnd::FinishedUnregistered;
        }
    }
    prompts.message(summary, QStringLiteral("完成"));
    return end;
}

} // namespace tabrix
