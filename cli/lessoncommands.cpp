// The lesson commands: the lesson filter of the example search (the window
// "例句搜索课文") without the window.
#include "cli/clicontext.h"
#include "lexiphon/examples/lessonsplit.h"
#include "platform/folders/folders.h"

namespace cli {

namespace {

int lessonsCommand(Context& ctx, const QStringList& args);

const Command kCommands[] = {
    {"lessons", "[search|skip ID...]",
     "Lists the lessons of the example database in table order: number, a tab, search or "
     "skip, a tab, the name. With search or skip, moves the lessons between the lists of the "
     "lesson filter first (\"<-\" and \"->\"), storing the split at every move.",
     lessonsCommand},
};

// The example database of the program folder; false (and said why) without
// one, or when the file there is no example database.
bool openSamples(Context& ctx) {
    if (ctx.core.openSampleDb()) {
        return true;
    }
    const QString& why = ctx.core.samples().openFailure();
    const QString path = folders::joinPath(ctx.core.programFolder(), QStringLiteral("sample.db"));
    fail(ctx, "lessons", why.isEmpty() ? QStringLiteral("no example database ") + path : why);
    return false;
}

// A lesson name on one line: control characters become spaces.
QString oneLineName(QString name) {
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = QLatin1Char(' ');
        }
    }
    return name;
}

void printLessons(Context& ctx) {
    for (const Lesson& lesson : ctx.core.samples().books()) {
        ctx.io.out << lesson.id << '\t' << (lesson.NoSearch == 1 ? "skip" : "search") << '\t'
                   << oneLineName(lesson.name) << '\n';
    }
    ctx.io.out.flush();
}

// The window's moves, one lesson after the other. A lesson already on the
// asked side is not moved ("->" then stores the split again, as in the window).
int moveLessons(Context& ctx, LessonSplit& split, bool skip, const QList<int>& ids) {
    for (int id : ids) {
        if (lessonRow(split.searched(), id) < 0 && lessonRow(split.skipped(), id) < 0) {
            return fail(ctx, "lessons", QStringLiteral("no lesson numbered %1").arg(id));
        }
    }
    for (int id : ids) {
        const Move move = skip ? split.moveRight(lessonRow(split.searched(), id))
                               : split.moveLeft(lessonRow(split.skipped(), id));
        if (move.result == MoveResult::NotStored) {
            return Failure; // the message box has been printed
        }
        if (move.result == MoveResult::LastLesson) {
            return fail(
                ctx, "lessons",
                QStringLiteral("lesson %1 is the only lesson searched and stays searched").arg(id));
        }
    }
    return Success;
}

int lessonsCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    if (auto code = parseCommand(ctx, p, kCommands[0], args, 0, -1)) {
        return *code;
    }
    const QStringList positional = p.positionalArguments();
    const QString action = positional.value(0);
    QList<int> ids;
    bool usable =
        positional.isEmpty() || ((action == "search" || action == "skip") && positional.size() > 1);
    for (const QString& text : positional.mid(1)) {
        bool ok = false;
        ids << text.toInt(&ok);
        usable = usable && ok;
    }
    if (!usable) {
        ctx.io.err << "Usage: lexiphon-cli lessons " << kCommands[0].arguments << Qt::endl;
        return Usage;
    }
    if (!openSamples(ctx)) {
        return Failure;
    }
    if (!ids.isEmpty()) {
        LessonSplit split(ctx.core.samples(), ctx.prompts);
        split.fill();
        if (const int moved = moveLessons(ctx, split, action == "skip", ids); moved != Success) {
            return moved;
        }
    }
    printLessons(ctx);
    return Success;
}

} // namespace

std::span<const Command> lessonCommands() {
    return kCommands;
}

} // namespace cli
