/*
 * Checks the engine's voice index and, with the user's consent, repairs one whose WORD section has
 * no entries by putting a "[word]" header in front of its lines. isfileok is the entry point: it
 * checks that the file exists, then the section, then asks the user, then repairs. Each path ends
 * in succeed or fail, so one closing message is always shown. repair renames the index to its
 * backup name while keeping it open, then writeRepaired streams its bytes in pieces through
 * IndexRepair into an OutputFile that commit puts in place. addVoiceRefusal applies a stricter
 * rule for adding voices: exactly one section, named WORD.
 */
#include "sonrel/indexcheck.h"

#include "platform/folders/folders.h"
#include "platform/folders/outputfile.h"
#include "platform/prompts/prompts.h"
#include "platform/result/result.h"
#include "voiceindex/voiceindex.h"

#include <QFile>
#include <QFileInfo>

namespace sonrel {

namespace {

// The most section names sectionNames is asked to return.
constexpr int kSectionsCapacity = 99;

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QString kMissingTitle = QStringLiteral("文件错误");
const QString kMissingText = QStringLiteral("你指定的索引文件不存在，请重新选择！");
const QString kFormatTitle = QStringLiteral("索引文件格式不正确");
const QString kCreateTitle = QStringLiteral("创建索引文件失败");

bool indexExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Every outcome of isfileok passes through succeed or fail, so callers show no message of their
// own.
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

constexpr qint64 kPieceBytes = 256 * 1024;

// The new index written whole through a temporary file, made from the old
// one (open for reading) a piece at a time.
Status writeRepaired(QFile& old, const QString& path) {
    folders::OutputFile out(path, {.regularOnly = true});
    if (const Status opened = out.open(); !opened) {
        return opened;
    }
    IndexRepair repair;
    // One buffer is reused for every read, so memory stays at one piece however large the index
    // is.
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = old.read(piece.data(), kPieceBytes);
        if (got < 0) {
            return Failure{
                QStringLiteral("cannot read %1: %2").arg(old.fileName(), old.errorString())};
        }
        // A read of zero bytes is the end of the file. finish then gives the held head bytes and
        // the end of an unfinished last line, and these are written before the loop stops.
        const QByteArray bytes =
            got > 0 ? repair.feed(QByteArrayView(piece.constData(), got)) : repair.finish();
        if (const Status written = folders::writeAll(out.file(), bytes); !written) {
            return written;
        }
        if (got == 0) {
            break;
        }
    }
    return out.commit();
}

// Steps 5.1 to 5.4: backup by rename, then the new index written whole.
IndexCheck repair(const QString& indexPath, Prompts& prompts) {
    // The file is opened before the rename so its bytes can still be read after it moves to the
    // backup name.
    QFile in(indexPath);
    if (!in.open(QIODevice::ReadOnly)) {
        prompts.message(QStringLiteral("无法读取索引文件：%1\r\n%2，索引文件未作改动。")
                            .arg(indexPath, in.errorString()),
                        kCreateTitle, Prompts::Icon::Critical);
        return fail(prompts, IndexCheck::RepairFailed);
    }
    // A link is followed: the file it leads to is backed up and replaced in
    // its own folder, and the link stays.
    const QString index = QFileInfo(indexPath).canonicalFilePath();
    // The old bytes are read from the file still open under its backup name.
    const QString backup = voiceindex::backupPath(index);
    // QFile::rename never replaces a file: an earlier backup stays as it is.
    if (index.isEmpty() || !QFile::rename(index, backup)) {
        prompts.message(
            QStringLiteral(
                "创建索引文件失败，你可能已创建过一次索引文件，请将索引文件目录下的：索引文件名."
                "bak更名为索引文件名，或将其删除再试试！"),
            kCreateTitle, Prompts::Icon::Critical);
        return fail(prompts, IndexCheck::BackupInTheWay);
    }
    if (const Status written = writeRepaired(in, index); !written) {
        // Nothing of the new file is in place (it is written under a temporary
        // name): the old index goes back under its name.
        const bool restored = QFile::rename(backup, index);
        // When the rename back also fails, the message names the backup path so the user can find
        // the old bytes.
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

// Until the first bytes are known, they are held in head_. While fewer than three bytes have come
// and they could still begin the UTF-8 mark, nothing is given. Example: a first piece holding only
// the mark's first byte gives nothing. The next piece then starts the output with the mark,
// "[word]\r\n" and the lines. A first piece that cannot begin the mark, or is at least three bytes
// long, starts at once.
QByteArray IndexRepair::feed(QByteArrayView piece) {
    if (started_) {
        return lines(piece);
    }
    head_ += piece;
    if (head_.size() < kUtf8Bom.size() && kUtf8Bom.startsWith(head_)) {
        return {};
    }
    return start(head_);
}

QByteArray IndexRepair::finish() {
    // An input shorter than the mark, or empty, is started here. An empty old index gives
    // "[word]\r\n" alone, because lines("") adds nothing and no line is open.
    QByteArray out = started_ ? QByteArray() : start(head_);
    if (lineOpen_) {
        out += "\r\n";
        lineOpen_ = false;
    }
    return out;
}

QByteArray IndexRepair::start(QByteArrayView head) {
    started_ = true;
    QByteArray out;
    // The mark stays ahead of the header, so the file keeps its encoding mark as its first bytes.
    if (head.startsWith(kUtf8Bom)) {
        out += kUtf8Bom;
        head = head.sliced(kUtf8Bom.size());
    }
    out += "[word]\r\n";
    out += lines(head);
    // The held bytes are now written out; clearing them keeps later calls from writing them twice.
    head_.clear();
    return out;
}

// Lines end at CR LF, LF or CR; the last one may have no end.
QByteArray IndexRepair::lines(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8 + 2);
    qsizetype start = 0;
    // A CR at the end of the previous piece already gave its CR LF, so an LF that opens this piece
    // belongs to it and is skipped.
    if (afterCr_ && !bytes.isEmpty()) {
        afterCr_ = false;
        start = bytes.front() == '\n' ? 1 : 0;
    }
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        out += bytes.sliced(start, end - start);
        // A line that reaches the end of the piece has no end yet. The next piece's bytes continue
        // it with nothing written between, and lineOpen_ tells finish to end it if no piece
        // follows.
        if (end == bytes.size()) {
            lineOpen_ = true;
            break;
        }
        out += "\r\n";
        lineOpen_ = false;
        // A CR as the last byte sets afterCr_. Example: pieces "a\r" and "\nb" give "a\r\n" and
        // then "b", the same bytes that "a\r\nb" gives in one piece.
        if (bytes[end] == '\r') {
            if (end + 1 == bytes.size()) {
                afterCr_ = true;
            } else if (bytes[end + 1] == '\n') {
                ++end;
            }
        }
        start = end + 1;
    }
    return out;
}

// The whole old file as one piece, which gives the same bytes as any cut into pieces.
QByteArray repairedIndex(const QByteArray& old) {
    IndexRepair repair;
    QByteArray out = repair.feed(old);
    return out + repair.finish();
}

IndexCheck isfileok(const QString& indexPath, Prompts& prompts) {
    if (!indexExists(indexPath)) {
        prompts.message(kMissingText, kMissingTitle, Prompts::Icon::Critical);
        return fail(prompts, IndexCheck::Missing);
    }
    // A WORD section with entries needs nothing more; otherwise the user is offered the repair.
    if (voiceindex::sectionHasEntries(indexPath, QStringLiteral("WORD"))) {
        return succeed(prompts, IndexCheck::Passed);
    }
    // Declining leaves the file unchanged and ends with the warning and the failure message.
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
    // A count of zero means the file has no section at all.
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
