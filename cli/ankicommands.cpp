// Anki decks of the word list without windows.
#include "cli/clicontext.h"
#include "cli/progress.h"
#include "lexiphon/app/ankiexport.h"

#include <QFileInfo>

namespace cli {

namespace {

// Declared ahead so the command table below can point at it.
int exportAnkiCommand(Context& ctx, const QStringList& args);

// This file has one command; its entry is also passed to parseCommand, which takes the help and
// usage text from it.
const Command kCommands[] = {
    {"export-anki", "[--deck NAME] FILE.apkg",
     "Writes an Anki deck (a .apkg that Anki 2.1 and AnkiDroid import) of the words a run "
     "takes: those WordSelect names, in the order the last `sort` chose. One note per word "
     "with its meaning, example, translation and memory aid, the word spoken once and its "
     "example as sounds made as a run makes them, and two cards (English to Chinese, Chinese "
     "to English). Exported again, the deck updates its notes in Anki instead of adding them "
     "twice. NAME: the deck's name (default Lexiphon). A sound that cannot be made is named "
     "with its word and the note is written without it; the command then exits 1.",
     exportAnkiCommand},
};

int exportAnkiCommand(Context& ctx, const QStringList& args) {
    const QString command = QStringLiteral("export-anki");
    QCommandLineParser p;
    const QCommandLineOption deck("deck", "The deck's name (default: Lexiphon).", "NAME",
                                  QString::fromLatin1(ankideck::kDefaultDeckName));
    p.addOption(deck);
    // Exactly one positional argument, the FILE; help or a usage error ends the command with the
    // returned code.
    if (auto code = parseCommand(ctx, p, kCommands[0], args, 1, 1)) {
        return *code;
    }
    AnkiExportRequest request;
    request.deckName = p.value(deck).trimmed();
    // The name is trimmed first, so a --deck of only spaces is a usage error (exit 2), just as an
    // empty one is.
    if (request.deckName.isEmpty()) {
        ctx.io.err << "lexiphon-cli export-anki: --deck needs a name" << Qt::endl;
        return Usage;
    }
    // Resolved against the current directory now, so the same absolute path is both written and
    // reported in the final line.
    request.path = QFileInfo(p.positionalArguments().constFirst()).absoluteFilePath();
    // Audio is requested because the deck carries generated sounds.
    if (!openWords(ctx, AppCore::Needs::Audio)) {
        return Failure;
    }
    // The order the last sort stored in the registry, or the stored order when none was kept.
    request.order = storedListOrder(ctx);
    Result<AnkiExportPlan> plan = beginAnkiExport(ctx.core, request);
    if (!plan) {
        return fail(ctx, command, plan.error());
    }
    // Duplicates only warn; the export goes on with one note each.
    for (const QString& word : std::as_const(plan->skipped)) {
        warn(ctx, command, word + QStringLiteral(" is in the list more than once: exported once"));
    }
    CliObserver observer(ctx.io);
    AnkiExportSummary summary;
    {
        // Signals cancel the export only while this scope lasts, that is, during runAnkiExport.
        const CancelOnSignals cancelling(*request.cancel);
        summary = runAnkiExport(ctx.core.generator(), std::move(*plan), observer);
    }
    observer.finish();
    // The command ends the program: its work copies go as at the window's exit.
    ctx.core.generator().deleteProgramFiles();
    if (summary.cancelled) {
        ctx.io.out << "cancelled: no deck was written" << Qt::endl;
        // Exit is 128 plus the signal number, as shells report it: a received signal 15 gives 143,
        // and with none recorded SIGINT is assumed, giving 130.
        return 128 + (CancelOnSignals::received() != 0 ? CancelOnSignals::received() : SIGINT);
    }
    for (const QString& missing : std::as_const(summary.missing)) {
        // Each unmade sound is reported on stderr; the exit code is decided further down.
        static_cast<void>(fail(ctx, command, missing));
    }
    if (!summary.written) {
        return fail(ctx, command, summary.failure);
    }
    ctx.io.out << QStringLiteral("exported %1 notes (%2 sounds) to %3")
                      .arg(summary.notes)
                      .arg(summary.sounds)
                      .arg(request.path)
               << Qt::endl;
    if (summary.missingSounds > 0) {
        ctx.io.out << QStringLiteral("%1 sounds missing: their notes were exported without them")
                          .arg(summary.missingSounds)
                   << Qt::endl;
        // The deck was written, yet missing sounds still make the exit code 1.
        return Failure;
    }
    return Success;
}

} // namespace

// Hands the table to cli.cpp, which gathers every group for lookup and help.
std::span<const Command> ankiCommands() {
    return kCommands;
}

} // namespace cli
