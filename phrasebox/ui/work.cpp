// Adding lessons and importing dictionary examples from the window, with
// what was left out said in a message box.
#include "phrasebox/examplefile.h"
#include "phrasebox/folderimport.h"
#include "phrasebox/ui/phraseboxwindow.h"
#include "platform/prompts/prompts.h"

#include <QCheckBox>
#include <QFileInfo>

namespace phrasebox {

namespace {

// How many left-out lines or missing files a message names.
constexpr int kNamed = 5;

// Caption shared by every message box this file shows.
const QString kTitle = QStringLiteral("例句管理");

// Joins at most kNamed items, one per line. When there are more, it adds a line with the total
// count, not the remainder: 8 items give 5 lines and then a line naming 8.
QString firstFew(const QStringList& items) {
    QString text = items.mid(0, kNamed).join(QLatin1Char('\n'));
    if (items.size() > kNamed) {
        text += QStringLiteral("\n……等%1个").arg(items.size());
    }
    return text;
}

// What a lesson left out, one line each; empty when nothing was.
QStringList leftOutLines(const LessonDraft& d) {
    QStringList lines;
    // Sentences that start past the end of the recording. The recording's length is shown in the
    // same LRC time format as the sentence, through recordingMs(d.seconds).
    for (const LrcSentence& s : d.pastEnd) {
        lines << QStringLiteral("第%1行 [%2] 超出录音长度 %3：%4")
                     .arg(s.line)
                     .arg(lrcTime(s.start), lrcTime(recordingMs(d.seconds)), s.text);
    }
    for (const LrcLeftOut& l : d.leftOut) {
        lines << QStringLiteral("第%1行 [%2] 中文没有同一时间的英文句子：%3")
                     .arg(l.line)
                     .arg(lrcTime(l.time), l.text);
    }
    // Time tags too large for any recording. The limit is shown as kLongestRecording divided by
    // 3,600,000, in whole hours because integer division truncates. The line's text is appended
    // only when it is not empty.
    for (const LrcBadTime& b : d.badTimes) {
        lines << QStringLiteral("第%1行 [%2] 超出任何录音的长度（%3小时）%4")
                     .arg(b.line)
                     .arg(b.tag)
                     .arg(kLongestRecording / 3'600'000)
                     .arg(b.text.isEmpty() ? QString() : QStringLiteral("：") + b.text);
    }
    return lines;
}

} // namespace

// The dialog shows a warning icon as soon as any line was left out, even though the lesson itself
// was added.
void PhraseBoxWindow::reportLesson(const LessonDraft& draft, int id) {
    QString text = QStringLiteral("已添加第%1课“%2”，共%3个例句。")
                       .arg(id)
                       .arg(draft.name)
                       .arg(draft.sentences.size());
    const QStringList left = leftOutLines(draft);
    if (!left.isEmpty()) {
        text += QStringLiteral("\n未收入%1行：\n").arg(left.size()) + firstFew(left);
    }
    prompts_.message(text, kTitle,
                     left.isEmpty() ? Prompts::Icon::Information : Prompts::Icon::Warning);
}

// A failure goes through check, with the LRC file's name in the message, and returns before
// anything is listed. On success the list is refreshed with the new lesson selected before the
// report appears.
void PhraseBoxWindow::addLesson(const QString& audio, const QString& lrc) {
    const Result<AddedLesson> added = phrasebox::addLesson(store_, audio, lrc);
    if (!check(added ? Status::success() : Status(Failure{added.error()}),
               QStringLiteral("课文未添加：") + QFileInfo(lrc).fileName())) {
        return;
    }
    listLessons(added->id);
    reportLesson(added->draft, added->id);
}

void PhraseBoxWindow::addLessonFolder(const QString& folder) {
    // beginWork, stepWork and endWork bracket the whole folder import. stepWork's return value
    // goes back to the import at each file, and the file's base name is passed to stepWork with
    // it.
    beginWork(QStringLiteral("正在添加课文……"));
    const FolderImport done =
        phrasebox::addLessonFolder(store_, folder, [this](int at, int total, const QString& lrc) {
            return stepWork(at, total, QFileInfo(lrc).completeBaseName());
        });
    endWork();
    // Keeps the current selection when nothing was added; otherwise selects the last lesson added.
    listLessons(done.added.isEmpty() ? currentLesson() : done.added.last().id);
    QStringList lines;
    lines << QStringLiteral("已添加%1课。").arg(done.added.size());
    if (done.cancelled) {
        lines << QStringLiteral("已取消，其余课文未添加。");
    }
    // Collects left-out lines from each added lesson (prefixed with the lesson name), failed
    // lessons and unpaired files into one list, so the count and the first few names cover all
    // three.
    QStringList problems;
    for (const AddedLesson& a : done.added) {
        for (const QString& l : leftOutLines(a.draft)) {
            problems << a.draft.name + QStringLiteral("：") + l;
        }
    }
    for (const FailedLesson& f : done.failed) {
        problems << QFileInfo(f.lrc).fileName() + QStringLiteral("：未添加，") + f.reason;
    }
    for (const QString& u : done.unpaired) {
        problems << QFileInfo(u).fileName() + QStringLiteral("：没有配对的录音或歌词文件");
    }
    if (!problems.isEmpty()) {
        lines << QStringLiteral("问题%1处：").arg(problems.size()) << firstFew(problems);
    }
    // A folder that added no lesson gets the warning icon even with no problems, so an empty
    // folder does not look like success.
    const bool clean = problems.isEmpty() && !done.cancelled && !done.added.isEmpty();
    prompts_.message(lines.join(QLatin1Char('\n')), kTitle,
                     clean ? Prompts::Icon::Information : Prompts::Icon::Warning);
}

// Three stages each end with the same not-imported message when they fail: reading the example
// file, finding the store's main folder, then the import itself.
void PhraseBoxWindow::importExamples(const QString& file) {
    const Result<ExampleFile> read = readExampleFile(file);
    if (!check(read ? Status::success() : Status(Failure{read.error()}),
               QStringLiteral("例句未导入。"))) {
        return;
    }
    const Result<QString> root = store_.maindir();
    if (!check(root ? Status::success() : Status(Failure{root.error()}),
               QStringLiteral("例句未导入。"))) {
        return;
    }
    // The checkbox is read once, before the work starts. The same value later decides how missing
    // voice files are described.
    const bool checkFiles = checkFiles_->isChecked();
    beginWork(QStringLiteral("正在导入朗文例句……"));
    const Result<ExampleImport> done =
        phrasebox::importExamples(store_.database(), read->rows, *root, checkFiles,
                                  [this](int at, int total) { return stepWork(at, total, {}); });
    endWork();
    if (!check(done ? Status::success() : Status(Failure{done.error()}),
               QStringLiteral("例句未导入。"))) {
        return;
    }
    // A cancelled import gets a plain message without counts and returns before any other report.
    if (done->cancelled) {
        prompts_.message(QStringLiteral("已取消，没有导入例句。"), kTitle);
        return;
    }
    QString text = QStringLiteral("已导入%1个朗文例句。").arg(done->stored);
    if (done->duplicates > 0) {
        text += QStringLiteral("\n%1个已在库中，未重复导入。").arg(done->duplicates);
    }
    if (!read->bad.isEmpty()) {
        QStringList bad;
        for (const BadLine& b : read->bad) {
            bad << QStringLiteral("第%1行").arg(b.line);
        }
        text += QStringLiteral("\n%1行不是“单词、例句、语音文件”，未导入：\n").arg(bad.size()) +
                firstFew(bad);
    }
    if (!done->rootSet) {
        text += QStringLiteral("\n未设置语音根目录，没有检查语音文件。");
    }
    if (!done->missing.isEmpty()) {
        // With file checking on, examples whose voice file is missing were not imported; with it
        // off, they were imported anyway. The wording follows checkFiles.
        text += QStringLiteral("\n%1个语音文件不存在（%2）：\n")
                    .arg(done->missing.size())
                    .arg(checkFiles ? QStringLiteral("例句未导入") : QStringLiteral("例句已导入")) +
                firstFew(done->missing);
    }
    // Duplicates do not count against a clean import: an import that only skipped duplicates still
    // shows the information icon.
    const bool clean = read->bad.isEmpty() && done->missing.isEmpty() && done->rootSet;
    prompts_.message(text, kTitle, clean ? Prompts::Icon::Information : Prompts::Icon::Warning);
}

void PhraseBoxWindow::setRootFolder(const QString& folder) {
    // showRoot runs whether or not saving the root folder succeeded.
    check(store_.setRoot(folder), QStringLiteral("语音根目录未保存。"));
    showRoot();
}

} // namespace phrasebox
