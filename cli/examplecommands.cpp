// The example commands: the routines behind the main window's "S" button
// (examples for the words without one) and the example chooser's list.
#include "cli/clicontext.h"
#include "cli/progress.h"
#include "lexiphon/examplesearch/chooser.h"
#include "lexiphon/examplesearch/examplesearch.h"

namespace cli {

namespace {

int findExamplesCommand(Context& ctx, const QStringList& args);
int examplesCommand(Context& ctx, const QStringList& args);

// Entries are used by position: kCommands[0] by findExamplesCommand and kCommands[1] by
// examplesCommand.
const Command kCommands[] = {
    {"find-examples", "",
     "Finds examples for the words without one (the \"S\" button), prints how many were "
     "found and then the list ordered by match degree, lowest first.",
     findExamplesCommand},
    {"examples", "[--longman] [--fuzzy|--exact] TEXT...",
     "Prints the example sentences that fit TEXT as the example chooser lists them, in "
     "table order: sentence, match degree, audio path, start and end seconds, tab-separated. "
     "--longman: the Longman examples of the headword TEXT.",
     examplesCommand},
};

// One value of a tab-separated line: no line break or tab inside.
QString field(const QString& text) {
    return CliPrompts::oneLine(text).replace(QLatin1Char('\t'), QLatin1Char(' '));
}

// Each value is flattened by field before joining, so one row is always one line of tab-separated
// fields.
void printRow(Context& ctx, const QStringList& values) {
    QStringList fields;
    for (const QString& v : values) {
        fields << field(v);
    }
    ctx.io.out << fields.join(QLatin1Char('\t')) << '\n';
}

// The words and the example database, as the window has them after startup.
bool openExamples(Context& ctx, const QString& command) {
    // Three checks in order: the word list, a failed open of the example database (its reason
    // printed), and a database that was never found in the program folder.
    if (!openWords(ctx)) {
        return false;
    }
    if (const QString& why = ctx.core.samples().openFailure(); !why.isEmpty()) {
        fail(ctx, command, why);
        return false;
    }
    if (!ctx.core.sampleDbReady()) {
        fail(ctx, command,
             QStringLiteral("no example database: sample.db is not in ") +
                 ctx.core.programFolder());
        return false;
    }
    return true;
}

int findExamplesCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    // Takes no positional arguments at all.
    if (auto code = parseCommand(ctx, p, kCommands[0], args, 0, 0)) {
        return *code;
    }
    if (!openExamples(ctx, "find-examples")) {
        return Failure;
    }
    WordDb& words = ctx.core.words();
    // Progress runs from 0 to 100 percent; the callback gets a percent and shows it without text.
    ProgressBar bar(ctx.io, 100, ProgressBar::Shows::Percent);
    const examples::FillSummary summary = examples::searchsamplea(
        words, ctx.core.samples(), examples::fillOptions(ctx.core.settings()), 0,
        [&bar](int percent) { bar.show(percent, QString()); });
    bar.finish();
    // The counts are printed before the status is checked, so a stopped search still reports what
    // it found.
    ctx.io.out << QStringLiteral("found examples for %1 of %2 words: %3 exact (1000), %4 fuzzy")
                      .arg(summary.withExample)
                      .arg(summary.looked)
                      .arg(summary.exact)
                      .arg(summary.fuzzy)
               << Qt::endl;
    if (!summary.status) {
        return fail(ctx, "find-examples",
                    QStringLiteral("stopped; the examples found before were kept: ") +
                        summary.status.error());
    }
    const DisplayMode mode = ctx.core.settings().displayMode();
    // Rows come back ordered by match degree, lowest first, and are read after the search so that
    // new examples are included.
    const Result<QList<WordRecord>> rows = words.rows(ListQuery::MatchAsc);
    if (!rows) {
        return fail(ctx, "find-examples", readFailure(rows.error()));
    }
    for (const WordRecord& r : *rows) {
        // Each row is the list line in the window's display mode, flattened to one line.
        ctx.io.out << field(listline(r, mode)) << '\n';
    }
    ctx.io.out.flush();
    // Storing MatchAsc and WordAscending lets later invocations that read storedListQuery and
    // storedListOrder follow this list.
    if (const Status st = storeListState(ctx, ListQuery::MatchAsc, ListOrder::WordAscending); !st) {
        return fail(ctx, "find-examples", st.error());
    }
    return Success;
}

void printLongman(Context& ctx, const QString& word) {
    const examples::ChooserLines found = examples::longmanLines(ctx.core.samples(), word);
    // Without rows, the window's message is printed; each found line is printed as sentence, the
    // exact degree, file and two empty time fields.
    if (!found.hadRows) {
        ctx.prompts.message(QStringLiteral("无longman例句"), QStringLiteral("没有"));
    }
    for (const examples::FoundExample& l : found.lines) {
        printRow(ctx, {l.sentence, QString::number(examples::kExactDegree), l.file, QString(),
                       QString()});
    }
}

void printExtended(Context& ctx, const QString& text, const examples::MatchOptions& options) {
    const examples::ChooserLines found = examples::extendedLines(ctx.core.samples(), text, options);
    // As in printLongman, no rows gives the window's message; each found line carries its own
    // degree and its start and end seconds.
    if (!found.hadRows) {
        ctx.prompts.message(QStringLiteral("无扩展例句"), QStringLiteral("没有"));
    }
    for (const examples::FoundExample& l : found.lines) {
        printRow(ctx, {l.sentence, QString::number(l.degree), l.file, QString::number(l.starttime),
                       QString::number(l.endtime)});
    }
}

int examplesCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption longman("longman", "The Longman examples of the headword.");
    const QCommandLineOption fuzzy("fuzzy",
                                   "Fuzzy matching on (default: the FuzzySearch setting).");
    const QCommandLineOption exact("exact",
                                   "Only sentences holding the whole text as whole words.");
    p.addOptions({longman, fuzzy, exact});
    // At least one word is required, and any number of further words is taken.
    if (auto code = parseCommand(ctx, p, kCommands[1], args, 1, -1)) {
        return *code;
    }
    // Counting the set options rejects any pair; for example, --fuzzy with --exact counts 2 and
    // exits with 2.
    const int chosen = int(p.isSet(longman)) + int(p.isSet(fuzzy)) + int(p.isSet(exact));
    if (chosen > 1) {
        ctx.io.err << "lexiphon-cli examples: --longman, --fuzzy and --exact exclude each other"
                   << Qt::endl;
        return Usage;
    }
    if (!openExamples(ctx, "examples")) {
        return Failure;
    }
    // Words are joined with single spaces: `examples take off` searches for "take off".
    const QString text = p.positionalArguments().join(QLatin1Char(' '));
    if (p.isSet(longman)) {
        printLongman(ctx, text);
    } else {
        examples::MatchOptions options = examples::matchOptions(ctx.core.settings());
        // --fuzzy forces fuzzy matching on, --exact forces it off, and otherwise the FuzzySearch
        // setting holds; with the setting on and --exact, true && false gives false.
        options.fuzzySearch = p.isSet(fuzzy) || (options.fuzzySearch && !p.isSet(exact));
        // Only --exact clears phrase auto-fuzzy; --fuzzy leaves it as set.
        options.phraseAutoFuzzy = options.phraseAutoFuzzy && !p.isSet(exact);
        printExtended(ctx, text, options);
    }
    ctx.io.out.flush();
    return Success;
}

} // namespace

// Hands the table to cli.cpp's command lookup and help.
std::span<const Command> exampleCommands() {
    return kCommands;
}

} // namespace cli
