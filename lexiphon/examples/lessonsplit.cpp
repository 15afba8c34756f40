#include "lexiphon/examples/lessonsplit.h"

#include "platform/prompts/prompts.h"

#include <algorithm>

namespace {

// The filter of the searched lines, in list order.
LessonFilter filterOf(const QList<LessonLine>& searched) {
    LessonFilter filter{false, {}};
    for (const LessonLine& line : searched) {
        filter.books.append(line.id);
    }
    return filter;
}

// After a move: the line at the moved line's old position, the last line when
// that is past the end, none in an empty list.
int selectionAfter(const QList<LessonLine>& list, int oldRow) {
    return list.isEmpty() ? -1 : std::min(oldRow, static_cast<int>(list.size()) - 1);
}

} // namespace

LessonSplit::LessonSplit(SampleDb& db, Prompts& prompts) : db_(db), prompts_(prompts) {}

void LessonSplit::fill() {
    searched_.clear();
    skipped_.clear();
    for (const Lesson& lesson : db_.books()) {
        (lesson.NoSearch == 1 ? skipped_ : searched_).append({lesson.id, lesson.name});
    }
}

Move LessonSplit::moveRight(int row) {
    const bool selected = row >= 0 && row < searched_.size();
    const bool moved = selected && searched_.size() > 1;
    if (moved) {
        skipped_.append(searched_.takeAt(row));
    }
    const Status stored = storeSplit();
    const int select = selectionAfter(searched_, moved ? row : 0);
    if (!stored) {
        return {MoveResult::NotStored, select};
    }
    if (!moved) {
        return {selected ? MoveResult::LastLesson : MoveResult::NoLine, select};
    }
    return {MoveResult::Moved, select};
}

Move LessonSplit::moveLeft(int row) {
    if (row < 0 || row >= skipped_.size()) {
        return {MoveResult::NoLine, -1};
    }
    searched_.append(skipped_.takeAt(row));
    const Status stored = storeSplit();
    return {stored ? MoveResult::Moved : MoveResult::NotStored, selectionAfter(skipped_, row)};
}

Status LessonSplit::storeSplit() {
    if (searched_.isEmpty()) {
        const QString refused = QStringLiteral("无可搜索课文，无法设置");
        prompts_.message(refused, QStringLiteral("提醒"));
        return Failure{refused};
    }
    LessonFilter filter{false, {}};
    for (const LessonLine& line : searched_) {
        const Write stored = storeSwitch(line, false);
        if (stored == Write::Failed) {
            return storeFailed(line);
        }
        if (stored == Write::Done) {
            filter.books.append(line.id);
        }
    }
    for (const LessonLine& line : skipped_) {
        if (storeSwitch(line, true) == Write::Failed) {
            return storeFailed(line);
        }
    }
    db_.setBookFilter(filter);
    return Status::success();
}

// A lesson whose switch already holds the value is not written again.
LessonSplit::Write LessonSplit::storeSwitch(const LessonLine& line, bool noSearch) {
    const std::optional<Lesson> lesson = db_.book(line.id);
    if (!lesson) {
        return Write::Missing;
    }
    if (lesson->NoSearch == (noSearch ? 1 : 0) || db_.setNoSearch(line.id, noSearch)) {
        return Write::Done;
    }
    return Write::Failed;
}

// The lists and the filter go back to what the table holds, so the window
// never shows a split that was not stored.
Status LessonSplit::storeFailed(const LessonLine& line) {
    const QString failed =
        QStringLiteral("无法保存课文 %1 的搜索设置：%2").arg(line.text(), db_.lastError());
    prompts_.message(failed, QStringLiteral("Error"), Prompts::Icon::Warning);
    fill();
    db_.setBookFilter(filterOf(searched_));
    return Failure{failed};
}

int lessonRow(const QList<LessonLine>& lines, int id) {
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [id](const LessonLine& line) { return line.id == id; });
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

bool lessonFilterReady(const SampleDb& db, Prompts& prompts) {
    if (db.SampleDBReady()) {
        return true;
    }
    // A sample.db that is there but cannot be used is not called missing.
    prompts.message(db.openFailure().isEmpty()
                        ? QStringLiteral("当前目录下未发现例句库:sample.db")
                        : QStringLiteral("例句库不能使用：") + db.openFailure(),
                    QStringLiteral("无例句库"));
    return false;
}
