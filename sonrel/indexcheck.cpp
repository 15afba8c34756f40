#include "sonrel/indexcheck.h"

#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"
#include "platform/result/result.h"
#include "voiceindex/voiceindex.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sonrel {

namespace {

constexpr int kKeysCapacity = 520;
constexpr int kSectionsCapacity = 99;

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QString kMissingTitle = QStringLiteral("文件错误");
const QString kMissingText = QStringLiteral("你指定的索引文件不存在，请重新选择！");
const QString kFormatTitle = QStringLiteral("索引文件格式不正确");
const QString kCreateTitle = QStringLiteral("创建索引文件失败");

bool indexExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

IndexCheck succeed(Prompts& prompts, IndexCheck outcome) {
    prompts.message(QStringLiteral("TTS和真人语音设置完成！"), QStringLiteral("好了"),
                    Prompts::Icon::Information);
    return outcome;
}

IndexCheck fail(Prompts& prompts, IndexCheck outcome) {
    prompts.message(QStringLiteral("真人语音设置失败，Sonrel不能使用真人语音"),
                    QStringLiteral("有错误"), Prompts::Icon::Critical);
    return outcome;
}

QString repairQuestion() {
    return QStringList{
        QStringLiteral("索引文件中未找到[WORD]节，Sonrel无法使用真人语音。"),
        QStringLiteral("索引文件第一行应为:[WORD]"),
        QStringLiteral("是否添加[WORD]节？"),
        QStringLiteral("注：添加节后，不会影响原来程序对此索引文件的正确使用！"),
    }
        .join(QStringLiteral("\r\n"));
}

Status writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        return Failure{out.errorString()};
    }
    // The last buffered bytes go out at flush; a short write there (a full
    // disk) is not seen by commit().
    if (const Status written = folders::writeAll(out, bytes); !written) {
        out.cancelWriting();
        return written;
    }
    if (!out.commit()) {
        return Failure{out.errorString()};
    }
    return Status::success();
}

// Steps 5.1 to 5.4: backup by rename, then the new index written whole.
IndexCheck repair(const QString& indexPath, Prompts& prompts) {
    QFile in(indexPath);
    if (!in.open(QIODevice::ReadOnly)) {
        prompts.message(QStringLiteral("无法读取索引文件：%1\r\n%2，索引文件未作改动。")
                            .arg(indexPath, in.errorString()),
                        kCreateTitle, Prompts::Icon::Critical);
        return fail(prompts, IndexCheck::RepairFailed);
    }
    const QByteArray old = in.readAll();
    in.close();

    const QString backup = voiceindex::backupPath(indexPath);
    // QFile::rename never replaces a file: an earlier backup stays as it is.
    if (!QFile::rename(indexPath, backup)) {
        prompts.message(
            QStringLiteral(
                "创建索引文件失败，你可能已创建过一次索引文件，请将索引文件目录下的：索引文件名."
                "bak更名为索引文件名，或将其删除再试试！"),
            kCreateTitle, Prompts::Icon::Critical);
        return fail(prompts, IndexCheck::BackupInTheWay);
    }
    if (const Status written = writeWhole(indexPath, repairedIndex(old)); !written) {
        // Nothing of the new file is in place (it is written under a temporary
        // name): the old index goes back under its name.
        const bool restored = QFile::rename(backup, indexPath);
        const QString where = restored ? QStringLiteral("原索引文件已恢复。")
                                       : QStringLiteral("原索引文件保存在：") + backup;
        prompts.message(QStringLiteral("无法写入新的索引文件：%1\r\n%2\r\n%3")
                            .arg(indexPath, written.error(), where),
                        kCreateTitle, Prompts::Icon::Critical);
        return fail(prompts, IndexCheck::RepairFailed);
    }
    return succeed(prompts, IndexCheck::Repaired);
}

} // namespace

QByteArray repairedIndex(const QByteArray& old) {
    QByteArray body = old;
    QByteArray out;
    if (body.startsWith(kUtf8Bom)) {
        out += kUtf8Bom;
        body.remove(0, kUtf8Bom.size());
    }
    out += "[word]\r\n";
    // Lines end at CR LF, LF or CR; the last one may have no end.
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = start;
        while (end < body.size() && body.at(end) != '\r' && body.at(end) != '\n') {
            ++end;
        }
        out += body.mid(start, end - start) + "\r\n";
        if (end + 1 < body.size() && body.at(end) == '\r' && body.at(end + 1) == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return out;
}

IndexCheck isfileok(const QString& indexPath, Prompts& prompts) {
    if (!indexExists(indexPath)) {
        prompts.message(kMissingText, kMissingTitle, Prompts::Icon::Critical);
        return fail(prompts, IndexCheck::Missing);
    }
    if (voiceindex::sectionKeys(indexPath, QStringLiteral("WORD"), kKeysCapacity).count > 0) {
        return succeed(prompts, IndexCheck::Passed);
    }
    if (!prompts.askYesNo(repairQuestion(), kFormatTitle)) {
        prompts.message(
            QStringLiteral("真人语音索引文件中未找到[WORD]节，Sonrel无法使用真人语音。"),
            QStringLiteral("重要提示"), Prompts::Icon::Warning);
        return fail(prompts, IndexCheck::Declined);
    }
    return repair(indexPath, prompts);
}

std::optional<Refusal> addVoiceRefusal(const QString& indexPath) {
    if (!indexExists(indexPath)) {
        return Refusal{kMissingText, kMissingTitle};
    }
    const voiceindex::ProfileList sections = voiceindex::sectionNames(indexPath, kSectionsCapacity);
    if (sections.count == 0) {
        return Refusal{QStringLiteral("索引文件中未找到[WORD]节，不符合索引文件格式要求，"
                                      "请重新设置索引文件后再添加语音库。"),
                       kFormatTitle};
    }
    // The names as one NUL-separated text, as the list holds them.
    if (sections.items.join(QChar(u'\0')).trimmed().toUpper() != QStringLiteral("WORD")) {
        return Refusal{QStringLiteral("索引文件中已有一个节了，但不是[WORD]，"
                                      "请将索引文件中的其它节删除后再添加语音库！"),
                       kFormatTitle};
    }
    return std::nullopt;
}

} // namespace sonrel
