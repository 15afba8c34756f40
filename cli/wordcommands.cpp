// The word list commands: the routines behind the main window's list,
// detail view and "Load"/"Save"/"Del All" buttons.
#include "cli/clicontext.h"
#include "cli/progress.h"
#include "lexiphon/app/addword.h"
#include "lexiphon/examplesearch/examplesearch.h"
#include "lexiphon/settings/settingsstore.h"
#include "lexiphon/wordstore/importlist.h"
#include "lexiphon/wordstore/listcommands.h"
#include "lexiphon/wordstore/wordlistfile.h"
#include "platform/registry/registry.h"

namespace cli {

namespace {

// Without --mode the display mode comes from the stored settings. With it, only the exact strings
// "1", "2" or "3" pass, so "02" or " 2" give Usage. On Usage, *out is left untouched.
int dispModeOption(Context& ctx, const QCommandLineParser& p, const QCommandLineOption& mode,
                   DisplayMode* out) {
    if (!p.isSet(mode)) {
        *out = SettingsStore(ctx.registry).load().displayMode();
        return Success;
    }
    const QString v = p.value(mode);
    // The strings are checked before toInt, so the cast below only ever sees 1, 2 or 3.
    if (v != "1" && v != "2" && v != "3") {
        ctx.io.err << "lexiphon-cli list: --mode takes 1, 2 or 3" << Qt::endl;
        return Usage;
    }
    *out = static_cast<DisplayMode>(v.toInt());
    return Success;
}

// One printed line per value: line breaks, tabs and other control characters
// are written as escapes ("\n", "\r", "\t", "\x1b").
QString escaped(const QString& text) {
    QString out;
    // The result is at least as long as the input, because each character is either dropped (only
    // a CR before LF) or kept or replaced by a longer escape.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A CR is dropped only when an LF follows, and that LF then prints as "\n". So "a\r\nb"
        // gives a\nb, while a lone CR still shows as "\r".
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            continue; // CR LF is one line break
        }
        if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("\\t");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

// Each row is formatted by listline in the given mode and then escaped, so a meaning holding a
// line break cannot split one word over two printed lines. Output is flushed once at the end,
// since '\n' alone does not flush.
void printLines(Context& ctx, const QList<WordRecord>& rows, DisplayMode dispMode) {
    for (const WordRecord& r : rows) {
        ctx.io.out << escaped(listline(r, dispMode)) << '\n';
    }
    ctx.io.out.flush();
}

// The list numbers of the arguments, each naming a stored row.
std::optional<QList<int>> existingIds(Context& ctx, WordDb& db, const QString& command,
                                      const QStringList& args) {
    // Stops at the first argument that fails and reports only that one. Nothing is collected past
    // it, so callers change no row when any argument is bad. Duplicates are kept: "3 3" gives [3,
    // 3].
    QList<int> ids;
    for (const QString& a : args) {
        int id = 0;
        if (!parseId(a, &id)) {
            fail(ctx, command, QStringLiteral("not a list number: ") + a);
            return std::nullopt;
        }
        // A read error is reported apart from a missing row, so "no word with number" means the
        // read worked and found nothing.
        const Result<std::optional<WordRecord>> stored = db.record(id);
        if (!stored) {
            fail(ctx, command, readFailure(stored.error()));
            return std::nullopt;
        }
        if (!stored->has_value()) {
            fail(ctx, command, QStringLiteral("no word with number %1").arg(id));
            return std::nullopt;
        }
        ids.append(id);
    }
    return ids;
}

// Opens the words, then checks that every argument names a stored row.
std::optional<QList<int>> openWithIds(Context& ctx, WordDb& db, const Command& command,
                                      const QStringList& args) {
    // The words must be open before db.record is used. On either failure the callers just return
    // Failure.
    if (!openWords(ctx)) {
        return std::nullopt;
    }
    return existingIds(ctx, db, QLatin1String(command.name), args);
}

// What the lines of the file gave, so that a list in an unexpected layout
// shows at once.
QString countsLine(const ImportCounts& c) {
    QStringList notes;
    if (c.header) {
        notes << QStringLiteral("one of them the header row");
    }
    if (c.unclosedQuote > 0) {
        notes << QStringLiteral("line %1: its quote is not closed").arg(c.unclosedQuote);
    }
    // The %4 suffix is an empty string when there are no notes, so the line then ends right after
    // the skipped count.
    return QStringLiteral("lines: %1 with a meaning, %2 without a meaning, %3 skipped%4")
        .arg(c.withMeaning)
        .arg(c.withoutMeaning)
        .arg(c.skipped)
        .arg(notes.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(notes.join("; ")));
}

// Declared ahead so the kCommands table can point at each routine before it is defined.
int importCommand(Context& ctx, const QStringList& args);
int addCommand(Context& ctx, const QStringList& args);
int listCommand(Context& ctx, const QStringList& args);
int showCommand(Context& ctx, const QStringList& args);
int deleteCommand(Context& ctx, const QStringList& args);
int clearCommand(Context& ctx, const QStringList& args);
int markCommand(Context& ctx, const QStringList& args);
int unmarkCommand(Context& ctx, const QStringList& args);
int sortCommand(Context& ctx, const QStringList& args);
int exportCommand(Context& ctx, const QStringList& args);

// The order matters: each routine takes its own entry by index (import 0 through export 9) for its
// usage and name. Inserting or moving an entry means changing those indexes too.
const Command kCommands[] = {
    {"import", "FILE",
     "Imports a word list (the \"Load\" button): TXT (word=meaning--example lines), GDS, "
     "CSV or TSV (a .csv or .tsv file: columns word, meaning, example, or named so by a "
     "header row, also 单词, 词意, 例句; separated by commas, tabs or semicolons; quoted "
     "fields may hold separators and line breaks) or Anki notes exported as plain text (a "
     "file starting with #separator: or #html:); a file of another name is read as TSV when "
     "no line holds = and its first line holds a tab. Text in UTF-8, UTF-16 with its BOM or "
     "GBK. A list is a regular file of at most 8 MB (it holds at most 7,999 words). "
     "Prints how many lines gave a word with a meaning, without one, or were skipped (and "
     "the lines whose quote is not closed); a CSV or TSV list whose lines give no meaning "
     "at all is refused.",
     importCommand},
    {"add", "WORD [--mean TEXT] [--sample TEXT]",
     "Adds one word at the end of the list, marked (\"Add New\").", addCommand},
    {"list", "[--mode 1|2|3]",
     "Prints every word in stored order: number, two spaces, then the word (1), the "
     "meaning (2) or word=meaning (3); default: the stored display mode. Numbers the "
     "words 1..N as the window's list does.",
     listCommand},
    {"show", "ID", "Prints the columns of one word as column=value lines.", showCommand},
    {"delete", "ID", "Deletes one word.", deleteCommand},
    {"clear", "", "Deletes every word (\"Del All\"; asks first: use --yes).", clearCommand},
    {"mark", "ID...", "Marks words (the run takes marked words when WordSelect is 2).",
     markCommand},
    {"unmark", "ID...", "Clears the marks of words.", unmarkCommand},
    {"sort", "word|word-desc|matchclass|matchclass-desc|stored|shuffle|shuffled",
     "Sets the list order and the run order as the sort buttons do and prints the list. "
     "Run order of generate: matchclass -> by word, matchclass-desc -> by word descending, "
     "shuffle (a new shuffle) and shuffled (the last one) -> shuffled, the others -> stored "
     "order. stored, shuffle and shuffled number the words anew.",
     sortCommand},
    {"export", "FILE", "Appends word=meaning lines in the list order to FILE (\"Save\").",
     exportCommand},
};

int importCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    // Exactly one positional argument, the file path.
    if (auto code = parseCommand(ctx, p, kCommands[0], args, 1, 1)) {
        return *code;
    }
    const QString path = p.positionalArguments().first();
    if (!openWords(ctx)) {
        return Failure;
    }
    WordDb& db = ctx.core.words();
    // The bytes are read and checked first, so a file that cannot be taken stops the import before
    // the settings or the list are touched.
    const WordListFile file = readWordListFile(path);
    if (file.fault) {
        return fail(ctx, "import", wordListFaultLine(path, *file.fault));
    }
    // The new words would get examples from it: a sample.db that cannot be
    // used stops the import before it changes anything.
    if (const QString& why = ctx.core.samples().openFailure(); !why.isEmpty()) {
        return fail(ctx, "import", QStringLiteral("nothing imported: ") + why);
    }
    const Settings s = SettingsStore(ctx.registry).load();
    const WordList list = readWordList(path, file.bytes);
    // The bar is sized by the parsed entries and stepped once for each word the observer sees
    // stored.
    ProgressBar bar(ctx.io, static_cast<int>(list.entries.size()));
    ImportObserver observer;
    observer.storing = [&bar](const QString& word) { bar.step(word); };
    // With the example database open the new words get examples, as in the window.
    Status searched = Status::success();
    ExampleSearch search;
    // The example search is only set when the sample database is ready. Its status is kept in
    // searched rather than returned, because the callback runs inside importWordList.
    if (ctx.core.sampleDbReady()) {
        search = [&](int rowsBefore) {
            searched = examples::searchsamplea(db, ctx.core.samples(),
                                               examples::fillOptions(s, s.LoadAccurate), rowsBefore)
                           .status;
        };
    }
    const ImportResult result = importWordList(list, db, s, ctx.prompts, observer, search);
    // The bar is finished before any message, so errors and counts start on their own line.
    bar.finish();
    if (result.outcome == ImportResult::Outcome::Refused) {
        return fail(ctx, "import",
                    path +
                        QStringLiteral(": no line gave a meaning; expected columns word, "
                                       "meaning, example (or 单词, 词意, 例句), separated "
                                       "by commas, tabs or semicolons; ") +
                        countsLine(result.counts));
    }
    if (result.outcome == ImportResult::Outcome::ListUnread) {
        return fail(ctx, "import", readFailure(result.error));
    }
    // Only when the import asks for a relist is the list state stored again, with the current list
    // query and the order the import returned.
    if (result.relist) {
        if (const Status st = storeListState(ctx, storedListQuery(ctx), result.listOrder); !st) {
            return fail(ctx, "import", st.error());
        }
    }
    // The total is read after the import, so it counts the words already in the list plus those
    // just stored.
    const Result<int> count = db.count();
    if (!count) {
        return fail(ctx, "import", readFailure(count.error()));
    }
    ctx.io.out << QStringLiteral("imported %1 words, %2 in the list").arg(result.stored).arg(*count)
               << Qt::endl;
    ctx.io.out << countsLine(result.counts) << Qt::endl;
    // Checked only after both lines are printed, so a failed example search still reports what was
    // imported. The command then exits through fail.
    if (!searched) {
        return fail(ctx, "import", QStringLiteral("examples not stored: ") + searched.error());
    }
    // An outcome other than Done still prints the counts above but exits with Failure.
    return result.outcome == ImportResult::Outcome::Done ? Success : Failure;
}

int addCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption mean("mean", "The meaning.", "TEXT");
    const QCommandLineOption sample("sample", "The example sentence.", "TEXT");
    p.addOptions({mean, sample});
    if (auto code = parseCommand(ctx, p, kCommands[1], args, 1, 1)) {
        return *code;
    }
    // The word is checked after trimming, but the untrimmed text is what gets passed on to
    // addWord.
    const TypedWord typed{p.positionalArguments().first(), p.value(mean), p.value(sample), {}};
    // Rejected before the word database is opened, so an empty word touches nothing.
    if (typed.word.trimmed().isEmpty()) {
        return fail(ctx, "add", QStringLiteral("the word is empty; nothing added"));
    }
    if (!openWords(ctx)) {
        return Failure;
    }
    // Without a typed example one is looked up: not in a sample.db that cannot be used.
    if (const QString& why = ctx.core.samples().openFailure();
        typed.sample.isEmpty() && !why.isEmpty()) {
        return fail(ctx, "add", QStringLiteral("nothing added: ") + why);
    }
    // The same completion as "Add New": voice indexes, then the example database.
    const auto added = addWord(ctx.core.words(), ctx.core.samples(), ctx.core.settings(), typed);
    if (!added) {
        return fail(ctx, "add", QStringLiteral("nothing added: ") + added.error());
    }
    const WordRecord& r = (*added)->record;
    // Printed in word=meaning form whatever the stored display mode is, and without escaping,
    // unlike list.
    ctx.io.out << listline(r, DisplayMode::WordAndMeaning) << Qt::endl;
    return Success;
}

int listCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption mode("mode", "1 word, 2 meaning, 3 word=meaning.", "N");
    p.addOption(mode);
    // list takes no positional arguments, and --mode is validated before the database is opened.
    if (auto code = parseCommand(ctx, p, kCommands[2], args, 0, 0)) {
        return *code;
    }
    // Only a starting value: dispModeOption overwrites it whenever it returns Success.
    DisplayMode dispMode = DisplayMode::Word;
    if (const int code = dispModeOption(ctx, p, mode, &dispMode); code != Success) {
        return code;
    }
    if (!openWords(ctx)) {
        return Failure;
    }
    // Listing in stored order also renumbers the rows. numbered carries whether those new numbers
    // were saved.
    const Result<WordDb::Listing> listed = ctx.core.words().listword(ListQuery::Stored);
    if (!listed) {
        return fail(ctx, "list", readFailure(listed.error()));
    }
    printLines(ctx, listed->rows, dispMode);
    // The list was read and printed; only its new numbers are lost (a
    // read-only word.db, say): the words keep the numbers printed.
    if (!listed->numbered) {
        warn(ctx, "list",
             QStringLiteral("the new numbers could not be stored: ") + listed->numbered.error());
    }
    // list also records the stored query and order as the list state, as the window does when it
    // shows the list.
    if (const Status st = storeListState(ctx, ListQuery::Stored, storedListOrder(ctx)); !st) {
        return fail(ctx, "list", st.error());
    }
    return Success;
}

int showCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    if (auto code = parseCommand(ctx, p, kCommands[3], args, 1, 1)) {
        return *code;
    }
    WordDb& db = ctx.core.words();
    const auto ids = openWithIds(ctx, db, kCommands[3], p.positionalArguments());
    if (!ids) {
        return Failure;
    }
    // The row was already found by openWithIds; this read fetches it again and covers a read that
    // fails this time.
    const Result<std::optional<WordRecord>> stored = db.record(ids->first());
    if (!stored || !stored->has_value()) {
        return fail(ctx, "show",
                    stored ? QStringLiteral("no word with number %1").arg(ids->first())
                           : readFailure(stored.error()));
    }
    const WordRecord& r = **stored;
    // The columns are printed in this fixed order as name=value lines. Every value is escaped, so
    // a multi-line sample stays on one line.
    const QList<QPair<const char*, QString>> columns = {
        {"id", QString::number(r.id)},
        {"word", r.word},
        {"mean", r.mean},
        {"sample", r.sample},
        {"wordsound", r.wordsound},
        {"meansound", r.meansound},
        {"samplesound", r.samplesound},
        {"samplesoundcn", r.samplesoundcn},
        {"starttime", QString::number(r.starttime)},
        {"endtime", QString::number(r.endtime)},
        {"selected", QString::number(r.selected)},
        {"sort", QString::number(r.sort)},
        {"matchclass", QString::number(r.matchclass)},
    };
    for (const auto& [name, value] : columns) {
        ctx.io.out << name << '=' << escaped(value) << '\n';
    }
    ctx.io.out.flush();
    return Success;
}

int deleteCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    if (auto code = parseCommand(ctx, p, kCommands[4], args, 1, 1)) {
        return *code;
    }
    WordDb& db = ctx.core.words();
    const auto ids = openWithIds(ctx, db, kCommands[4], p.positionalArguments());
    if (!ids) {
        return Failure;
    }
    // At most one id reaches here, since parseCommand allows exactly one argument.
    const Status deleted = db.delrecord(ids->first());
    return deleted ? Success
                   : fail(ctx, "delete", QStringLiteral("nothing deleted: ") + deleted.error());
}

int clearCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    if (auto code = parseCommand(ctx, p, kCommands[5], args, 0, 0)) {
        return *code;
    }
    if (!openWords(ctx)) {
        return Failure;
    }
    // deleteAllAsked asks through ctx.prompts before deleting. Declined gets a message here;
    // Failed returns Failure with no further message.
    switch (deleteAllAsked(ctx.core.words(), ctx.prompts)) {
    case DeleteAll::Deleted:
        return Success;
    case DeleteAll::Declined:
        return fail(ctx, "clear", QStringLiteral("not confirmed; nothing was deleted"));
    case DeleteAll::Failed:
        break;
    }
    // Also reached for any value outside the three cases.
    return Failure;
}

int setMarks(Context& ctx, const QStringList& args, const Command& command, bool on) {
    QCommandLineParser p;
    // At least one id, with the -1 maximum letting several through.
    if (auto code = parseCommand(ctx, p, command, args, 1, -1)) {
        return *code;
    }
    WordDb& db = ctx.core.words();
    // Every id is checked before any mark is written, so one bad id in the middle leaves all marks
    // as they were.
    const auto ids = openWithIds(ctx, db, command, p.positionalArguments());
    if (!ids) {
        return Failure;
    }
    QList<QPair<int, bool>> marks;
    for (int id : *ids) {
        marks.append({id, on});
    }
    // All pairs go to savecheck in one call. Duplicate ids stay in the list as repeated pairs.
    if (const Status stored = db.savecheck(marks); !stored) {
        return fail(ctx, command.name, QStringLiteral("no mark changed: ") + stored.error());
    }
    return Success;
}

int markCommand(Context& ctx, const QStringList& args) {
    return setMarks(ctx, args, kCommands[6], true);
}

int unmarkCommand(Context& ctx, const QStringList& args) {
    return setMarks(ctx, args, kCommands[7], false);
}

// button, ctrl and shift are handed unchanged to sortAction, which turns them into the query,
// order and shuffle/renumber flags.
struct SortName {
    const char* name;
    char button;
    bool ctrl;
    bool shift;
};
// The sort buttons and the modifiers that give each order.
constexpr SortName kSortNames[] = {
    {"word", 'd', false, false},      {"word-desc", 'u', false, false},
    {"matchclass", 'd', true, false}, {"matchclass-desc", 'u', true, false},
    {"stored", 'r', false, false},    {"shuffle", 'r', false, true},
    {"shuffled", 'r', true, false},
};

int sortCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    if (auto code = parseCommand(ctx, p, kCommands[8], args, 1, 1)) {
        return *code;
    }
    const QString name = p.positionalArguments().first();
    const SortName* chosen = nullptr;
    // No early break: the names are distinct, so at most one matches. An unknown name leaves
    // chosen null.
    for (const SortName& s : kSortNames) {
        chosen = name == QLatin1String(s.name) ? &s : chosen;
    }
    if (!chosen) {
        ctx.io.err << "Usage: lexiphon-cli sort " << kCommands[8].arguments << Qt::endl;
        return Usage;
    }
    if (!openWords(ctx)) {
        return Failure;
    }
    WordDb& db = ctx.core.words();
    const Result<int> count = db.count();
    if (!count) {
        return fail(ctx, "sort", readFailure(count.error()));
    }
    // An empty list succeeds without shuffling, printing or storing any list state.
    if (*count == 0) {
        return Success;
    }
    const SortAction action = sortAction(chosen->button, chosen->ctrl, chosen->shift);
    // The shuffle happens before the rows are read, so the printed list shows the new order.
    if (action.shuffle) {
        if (const Status shuffled = db.shuffle(*count); !shuffled) {
            return fail(ctx, "sort", QStringLiteral("not shuffled: ") + shuffled.error());
        }
    }
    QList<WordRecord> rows;
    // The renumbering path fails the command when the new numbers are not stored, unlike list,
    // which only warns.
    if (action.renumber) {
        const Result<WordDb::Listing> listed = db.listword(action.query);
        if (!listed) {
            return fail(ctx, "sort", readFailure(listed.error()));
        }
        if (!listed->numbered) {
            return fail(ctx, "sort",
                        QStringLiteral("the new numbers were not stored: ") +
                            listed->numbered.error());
        }
        rows = listed->rows;
    } else {
        const Result<QList<WordRecord>> read = db.rows(action.query);
        if (!read) {
            return fail(ctx, "sort", readFailure(read.error()));
        }
        rows = *read;
    }
    // The state is stored only after the rows were read, so a read failure leaves the stored order
    // as it was.
    if (const Status st = storeListState(ctx, action.query, action.order); !st) {
        return fail(ctx, "sort", st.error());
    }
    // Printed in the stored display mode; sort has no --mode option.
    printLines(ctx, rows, SettingsStore(ctx.registry).load().displayMode());
    return Success;
}

int exportCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    if (auto code = parseCommand(ctx, p, kCommands[9], args, 1, 1)) {
        return *code;
    }
    if (!openWords(ctx)) {
        return Failure;
    }
    WordDb& db = ctx.core.words();
    const Result<int> count = db.count();
    if (!count) {
        return fail(ctx, "export", readFailure(count.error()));
    }
    // An empty list is not an error: it gets a note on stderr, exits with Success, and FILE is
    // never opened.
    if (*count == 0) {
        ctx.io.err << "lexiphon-cli export: the word list is empty; nothing written" << Qt::endl;
        return Success;
    }
    const QString path = p.positionalArguments().first();
    // Rows come in the current list order given by storedListQuery, not necessarily the stored
    // order.
    const Result<QList<WordRecord>> rows = db.rows(storedListQuery(ctx));
    if (!rows) {
        return fail(ctx, "export", readFailure(rows.error()));
    }
    // saveWordList may ask through ctx.prompts. On its failure no further message is printed here.
    if (!saveWordList(*rows, path, ctx.prompts)) {
        return Failure;
    }
    // The count printed is the one read before the rows.
    ctx.io.out << QStringLiteral("exported %1 words to %2").arg(*count).arg(path) << Qt::endl;
    return Success;
}

} // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const Command> wordCommands() {
    return kCommands;
}

} // namespace cli
