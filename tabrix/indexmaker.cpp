#include "tabrix/indexmaker.h"

#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "voiceindex/voiceindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The scan of one run: entries go to the index, totals into the table.
class Scanner {
  public:
    Scanner(const QString& indexPath, TypeTable& types, const Progress& progress)
        : indexPath_(indexPath), types_(types), progress_(progress) {}

    bool FindFilesAPI(QString path, const QString& searchStr);

  private:
    TypeRow* rowFor(const QString& name);

    const QString& indexPath_;
    TypeTable& types_;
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
    QStringList subfolders;
    const QFileInfoList all = listFolder(path, QStringLiteral("*"));
    for (const QFileInfo& info : all) {
        // Linked folders are not entered: a link back up the tree would never end.
        if (info.isDir() && !info.isSymLink()) {
            QString name = info.fileName();
            subfolders << StripNulls(name);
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
        // would give a wrong entry or hide every entry after it.
        if (!voiceindex::isStorableEntry(key, path + name)) {
            continue;
        }
        row->fileCount += 1;
        row->byteTotal += info.isDir() ? 0 : info.size();
        lines << key + u'=' + path + name;
    }
    // One append per folder, not one per file.
    if (!lines.isEmpty() && !voiceindex::appendLines(indexPath_, lines)) {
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
    // QFile::rename never replaces an existing file, so an old backup is kept.
    return QFile::rename(indexPath, voiceindex::backupPath(indexPath)) ? Backup::Made
                                                                       : Backup::Failed;
}

bool isRootFolder(const QString& folder) {
    return QDir::cleanPath(folder) == QLatin1String("/");
}

IndexResult makeIndex(const QString& folder, const QString& indexPath, TypeTable& types,
                      const Progress& progress) {
    IndexResult result;
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    Scanner scanner(indexPath, types, progress);
    if (!voiceindex::appendLines(indexPath, {QStringLiteral("[word]")}) ||
        !scanner.FindFilesAPI(root, QStringLiteral("*.*"))) {
        result.failure = QStringLiteral("无法写入索引文件：") + indexPath;
        return result;
    }
    result.summary = summaryText(types);
    return result;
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

bool registerIndex(Registry& registry, const QString& indexPath) {
    registry.createKey(kEngineKey);
    if (!registry.keyExists(kEngineKey)) {
        return false;
    }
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
    const IndexResult made = makeIndex(folder, indexPath, types, hooks.progress);
    if (hooks.setBusy) {
        hooks.setBusy(false);
    }
    if (!made.ok()) {
        QString text = made.failure;
        if (backup == Backup::Made) {
            text += QStringLiteral("\r\n原索引文件已备份为：") + voiceindex::backupPath(indexPath);
        }
        prompts.message(text, QStringLiteral("错误"), Prompts::Icon::Critical);
        return RunEnd::Stopped;
    }
    QString summary = made.summary;
    if (prompts.askYesNo(QStringLiteral("是否将生成的索引文件添加到Sonrel使用中？"),
                         kConfirmTitle) &&
        registerIndex(registry, indexPath)) {
        summary += QStringLiteral("\r\n\r\n索引文件已添加到Sonrel设置中");
    }
    prompts.message(summary, QStringLiteral("完成"));
    return RunEnd::Finished;
}

} // namespace tabrix
