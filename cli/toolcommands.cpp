// The index maker's run and the "Do!" run without windows.
#include "addvoice/addentry.h"
#include "cli/clicontext.h"
#include "cli/progress.h"
#include "lexiphon/generation/generator.h"
#include "lexiphon/generation/speechrender.h"
#include "lexiphon/wordstore/memaid.h"
#include "platform/folders/folders.h"
#include "tabrix/indexmaker.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <csignal>

namespace cli {

namespace {

// Declared first because the table below names these functions before their definitions.
int makeIndexCommand(Context& ctx, const QStringList& args);
int generateCommand(Context& ctx, const QStringList& args);
int addVoiceCommand(Context& ctx, const QStringList& args);

// Position matters: generate, make-index and add-voice parse with kCommands[0], [1] and [2].
const Command kCommands[] = {
    {"generate", "[--output DIR]",
     "The \"Do!\" run with the stored settings: the words WordSelect names, in the order "
     "the last `sort` chose, become MP3 and LRC pairs in DIR (default: the OutputDir "
     "setting, else the default output folder: ~/Music/Lexiphon, or output/ of a "
     "LEXIPHON_HOME program folder).",
     generateCommand},
    {"make-index", "[--types \"wav;mp3\"] [--register] DIR INDEX",
     "Writes a voice index of the recordings under DIR (the index maker's run): an existing "
     "INDEX is kept as INDEX.bak; with --register the index becomes the engine's IDX.",
     makeIndexCommand},
    {"add-voice", "[--section word|mean|sample] INDEX WORD FILE",
     "Adds WORD=FILE to the section (default word) of the voice index INDEX, as the add-voice "
     "dialog's \"添　加\" does: an entry of WORD is given the new FILE, a missing section or "
     "INDEX is made.",
     addVoiceCommand},
};

int makeIndexCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption types("types", "File types, separated by \";\".", "TYPES", "wav;mp3");
    const QCommandLineOption reg("register", "Store the index as the engine's IDX.");
    p.addOptions({types, reg});
    if (auto code = parseCommand(ctx, p, kCommands[1], args, 2, 2)) {
        return *code;
    }
    const QString folder = p.positionalArguments().at(0);
    // A missing folder fails here, before any answer is queued or the index run starts.
    if (!folders::folderexists(folder)) {
        return fail(ctx, "make-index", QStringLiteral("no such folder: ") + folder);
    }
    // The questions in the order the run asks them: searching a root folder, registering.
    if (tabrix::isRootFolder(folder)) {
        // The root-folder question is asked only for a root folder, so its answer is queued only
        // then; queued otherwise, it would be taken as the answer to registering.
        ctx.prompts.queueAnswer(ctx.yes);
    }
    // The registering answer is the --register flag, queued after any root-folder answer in the
    // order the run asks.
    ctx.prompts.queueAnswer(p.isSet(reg));
    ctx.prompts.sendToStdout(QStringLiteral("完成"));
    tabrix::RunHooks hooks;
    // The run's folder choice is answered with DIR instead of a dialog.
    hooks.chooseFolder = [&folder] { return folder; };
    const tabrix::RunEnd end = tabrix::run(p.value(types), p.positionalArguments().at(1), hooks,
                                           ctx.prompts, ctx.registry);
    if (end == tabrix::RunEnd::FinishedUnregistered) {
        // The summary (on stdout) gives the reason.
        return fail(ctx, "make-index", QStringLiteral("the index was written but not registered"));
    }
    // Any end other than Finished, once unregistered has been handled, is a plain Failure.
    return end == tabrix::RunEnd::Finished ? Success : Failure;
}

int addVoiceCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption section("section", "word, mean or sample.", "SECTION", "word");
    p.addOption(section);
    if (auto code = parseCommand(ctx, p, kCommands[2], args, 3, 3)) {
        return *code;
    }
    const QString name = p.value(section);
    // A bad section is a usage error, caught before the index file is touched.
    if (!QStringList{"word", "mean", "sample"}.contains(name)) {
        ctx.io.err << "lexiphon-cli add-voice: --section must be word, mean or sample, not \""
                   << name << '"' << Qt::endl;
        return Usage;
    }
    const QStringList positional = p.positionalArguments();
    ctx.prompts.sendToStdout(QStringLiteral("好了"));
    // The index and the chosen section form the target; then WORD and FILE.
    const Status added = addvoice::addEntry({positional.at(0), name}, positional.at(1),
                                            positional.at(2), ctx.prompts);
    return added ? Success : Failure;
}

// The output folder must exist and take files before any word is built.
QString outputProblem(const QString& folder) {
    // mkpath also succeeds when the folder already exists; the temporary file then proves files
    // can be made in it and is removed when probe goes out of scope.
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create the output folder ") + folder;
    }
    QTemporaryFile probe(folders::joinPath(folder, QStringLiteral("~probe_XXXXXX")));
    if (!probe.open()) {
        return QStringLiteral("cannot write in the output folder ") + folder;
    }
    // An empty string means the folder is usable.
    return {};
}

int generateCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption output("output", "The output folder.", "DIR");
    p.addOption(output);
    if (auto code = parseCommand(ctx, p, kCommands[0], args, 0, 0)) {
        return *code;
    }
    // The word store must open with audio needs first; on failure the command returns Failure with
    // no message of its own here.
    if (!openWords(ctx, AppCore::Needs::Audio)) {
        return Failure;
    }
    // A list that cannot be read is said before the output folder is made:
    // nothing is written for it.
    if (const auto rows = ctx.core.runRows(storedListOrder(ctx))(); !rows) {
        return fail(ctx, "generate", readFailure(rows.error()));
    }
    // The list's line count is read before the folder is made; zero is not an error here but is
    // reported at the end.
    const Result<int> listLines = ctx.core.words().count();
    if (!listLines) {
        return fail(ctx, "generate", readFailure(listLines.error()));
    }
    // A relative DIR becomes absolute against the current directory, so the printed folder is a
    // full path.
    const QString folder =
        QDir(p.isSet(output) ? p.value(output) : ctx.core.defaultOutputFolder()).absolutePath();
    if (const QString problem = outputProblem(folder); !problem.isEmpty()) {
        return fail(ctx, "generate", problem);
    }
    Generator& generator = ctx.core.generator();
    CliObserver observer(ctx.io);
    const GenerationRequest request = ctx.core.runRequest(storedListOrder(ctx), folder, *listLines);
    // Made after the request so it can point at its cancel flag, and alive through the run; its
    // destructor puts back the earlier handlers at return.
    const CancelOnSignals cancelling(*request.cancel);
    const GenerationSummary summary = generator.run(request, observer);
    // Ends the bar's line so the summary starts on a line of its own.
    observer.finish();
    // The command ends the program: its work copies go as they do at the window's exit.
    generator.deleteProgramFiles();
    // Seconds are printed with one decimal, e.g. 12.345 as "12.3".
    ctx.io.out << QStringLiteral("wrote %1 files, %2 words, %3 seconds of audio, %4 words failed")
                      .arg(summary.files.size())
                      .arg(summary.words)
                      .arg(summary.seconds, 0, 'f', 1)
                      .arg(summary.failedWords)
               << Qt::endl;
    ctx.io.out << QStringLiteral("output folder: %1").arg(folder) << Qt::endl;
    if (summary.warnedWords > 0) {
        ctx.io.out << QStringLiteral("%1 words built with a warning (see the messages above)")
                          .arg(summary.warnedWords)
                   << Qt::endl;
    }
    for (const QString& path : summary.replaced) {
        ctx.io.out << QStringLiteral("replaced %1 by a later group of the same name")
                          .arg(QFileInfo(path).fileName())
                   << Qt::endl;
    }
    // A cancelled run returns 128 plus the signal: 130 for SIGINT, 143 for SIGTERM, and 130 when
    // no signal was recorded.
    if (summary.cancelled) {
        ctx.io.out << QStringLiteral("cancelled: %1 groups written, the group in progress was "
                                     "not written")
                          .arg(summary.groups)
                   << Qt::endl;
        return 128 + (CancelOnSignals::received() != 0 ? CancelOnSignals::received() : SIGINT);
    }
    // An empty list and a selection that chooses nothing are only told apart on stderr; neither
    // changes the status computed below.
    if (*listLines == 0) {
        ctx.io.err << "lexiphon-cli generate: no words to build: the word list is empty"
                   << Qt::endl;
    } else if (summary.completed && summary.words == 0 && summary.failedWords == 0) {
        ctx.io.err << "lexiphon-cli generate: no words to build: WordSelect "
                   << ctx.core.settings().WordSelect << " chooses none of the words" << Qt::endl;
    }
    // A word that could not be built fails the command; a fallback (speech
    // for an unusable recording) is only reported.
    return summary.completed && summary.failedWords == 0 ? Success : Failure;
}

} // namespace

// The table is a namespace-scope array, so the span stays valid after the call.
std::span<const Command> toolCommands() {
    return kCommands;
}

} // namespace cli
