/*
 * Dispatches one command-line invocation. run parses the global options, finds the command by name
 * in the tables that every command file exposes, builds the registry, prompts and application
 * core, and passes the remaining arguments to that command. Commands call back into the helpers
 * here: parseCommand for their own options, openWords to start the core on demand, and fail or
 * warn for prefixed messages. The list query and order chosen by one invocation are kept in the
 * registry under kCliKey, so later invocations can read them back. Exit codes follow the Exit
 * enum.
 */
#include "cli/cli.h"

#include "cli/clicontext.h"
#include "lexiphon/app/appcore.h"
#include "lexiphon/settings/settingsstore.h"
#include "lexiphon/settings/voices.h"
#include "platform/folders/folders.h"
#include "platform/registry/registry.h"
#include "platform/version/version.h"

#include <QDir>

namespace cli {

// Groups defined in the other command files; clicontext.h declares only the first four.
std::span<const Command> exampleCommands();
std::span<const Command> engineCommands();
std::span<const Command> sampleDbCommands();
std::span<const Command> ankiCommands();

namespace {

constexpr const char* kToolName = "lexiphon-cli";
const QString kTool = QLatin1String(kToolName);

// Builds the flat list anew on each call; the group order here is both the help order and the
// search order of findCommand.
QList<const Command*> allCommands() {
    QList<const Command*> list;
    for (auto group : {wordCommands(), settingCommands(), toolCommands(), lessonCommands(),
                       exampleCommands(), engineCommands(), sampleDbCommands(), ankiCommands()}) {
        for (const Command& c : group) {
            list.append(&c);
        }
    }
    return list;
}

const Command* findCommand(const QString& name) {
    for (const Command* c : allCommands()) {
        // Exact, case-sensitive match; the first command with the name wins, and nullptr means
        // there is none.
        if (name == QLatin1String(c->name)) {
            return c;
        }
    }
    return nullptr;
}

QString toolHelp() {
    QString text =
        QStringLiteral(
            "Usage: lexiphon-cli [--home DIR] [--yes | --no] COMMAND [ARGUMENTS]\n\n"
            "Lexiphon's word list and MP3/LRC generation without windows.\n\n"
            "Options:\n"
            "  --home DIR   program folder (default: $LEXIPHON_HOME, else the usual folder)\n"
            "  --yes, --no  answer every question with yes or no (default: no)\n"
            "  -h, --help   this help; COMMAND --help for the command's own\n"
            "  --version    prints the version (\"lexiphon-cli %1\") and exits\n\n"
            "Commands:\n")
            .arg(QLatin1String(version::number()));
    for (const Command* c : allCommands()) {
        // Trimmed below so that a command with no arguments, such as find-examples, gets no
        // trailing space.
        const QString head =
            QLatin1String(c->name) + QLatin1Char(' ') + QString::fromUtf8(c->arguments);
        text +=
            QStringLiteral("  %1\n      %2\n").arg(head.trimmed(), QString::fromUtf8(c->summary));
    }
    text += QStringLiteral(
        "\nSettings are kept in the registry file $LEXIPHON_REGISTRY. The list order\n"
        "chosen by `sort` (the run order of `generate` and the order of `export`) is\n"
        "kept there too, under Software\\Sonrel\\Lexiphon\\cli (ListOrderMode, ListQuery).\n"
        "Message boxes are printed on stderr as TITLE: TEXT.\n"
        "Exit status: 0 success, 1 failure, 2 usage error.\n");
    return text;
}

} // namespace

QString readFailure(const QString& reason) {
    return QStringLiteral("cannot read the word list: ") + reason;
}

int fail(Context& ctx, const QString& command, const QString& text) {
    ctx.io.err << kTool << ": " << command << ": " << CliPrompts::oneLine(text) << Qt::endl;
    return Failure;
}

void warn(Context& ctx, const QString& command, const QString& text) {
    ctx.io.err << kTool << ": " << command << ": warning: " << CliPrompts::oneLine(text)
               << Qt::endl;
}

std::optional<int> parseCommand(Context& ctx, QCommandLineParser& parser, const Command& command,
                                const QStringList& args, int minPositional, int maxPositional) {
    parser.setApplicationDescription(QString::fromUtf8(command.summary));
    // Every command parser gets the same help, yes and no options in addition to its own.
    const QCommandLineOption help({"h", "help"}, "Shows this help.");
    // The answers to questions may also follow the command's name.
    const QCommandLineOption yes("yes", "Answer questions with yes.");
    const QCommandLineOption no("no", "Answer questions with no.");
    parser.addOptions({help, yes, no});
    const QString name = kTool + QLatin1Char(' ') + QLatin1String(command.name);
    // The name goes in front as the program name, so Qt's error and help texts name the command.
    if (!parser.parse(QStringList{name} + args)) {
        ctx.io.err << name << ": " << parser.errorText() << Qt::endl;
        return Usage;
    }
    if (parser.isSet(yes) && parser.isSet(no)) {
        ctx.io.err << name << ": --yes and --no exclude each other" << Qt::endl;
        return Usage;
    }
    // Only an explicit --yes or --no here changes the answer; otherwise the one chosen in run
    // stays.
    if (parser.isSet(yes) || parser.isSet(no)) {
        ctx.yes = parser.isSet(yes);
        ctx.prompts.setDefaultAnswer(ctx.yes);
    }
    if (parser.isSet(help)) {
        // The parser names the executable's path; the usage line names the command.
        const QString text = parser.helpText();
        const QString usage = name + QStringLiteral(" [options] ") + command.arguments;
        // Qt's help text starts with its own usage line; everything from its first line break on
        // is kept after ours.
        ctx.io.out << "Usage: " << usage.trimmed() << text.mid(text.indexOf(QLatin1Char('\n')));
        return Success;
    }
    const int n = static_cast<int>(parser.positionalArguments().size());
    // A negative maxPositional means no upper bound: examples passes 1 and -1 to require at least
    // one word.
    if (n < minPositional || (maxPositional >= 0 && n > maxPositional)) {
        ctx.io.err << "Usage: " << name << ' ' << command.arguments << Qt::endl;
        return Usage;
    }
    return std::nullopt;
}

bool openWords(Context& ctx, AppCore::Needs needs) {
    // The core starts only once per invocation; a second call finds the list open and returns true
    // at once.
    if (!ctx.core.words().isOpen()) {
        if (!ctx.core.startup(needs)) {
            return false;
        }
        // A numbering failure is printed with the read-failure prefix and ends the opening.
        if (const Status numbered = ctx.core.continueNumbering(); !numbered) {
            ctx.io.err << kTool << ": " << CliPrompts::oneLine(readFailure(numbered.error()))
                       << Qt::endl;
            return false;
        }
    }
    return true;
}

Settings loadSettings(Context& ctx) {
    const Settings stored = ctx.core.store().load();
    const Settings used = withInstalledVoices(stored);
    // Warnings from comparing the stored and resolved voices are printed under the command name
    // voice; the resolved settings are returned.
    for (const QString& warning : refusedVoiceWarnings(stored, used)) {
        warn(ctx, QStringLiteral("voice"), warning);
    }
    return used;
}

ListOrder storedListOrder(const Context& ctx) {
    const auto v = ctx.registry.readDword(kCliKey, QStringLiteral("ListOrderMode"));
    // Any stored number up to SortKey's value is taken as an order; a missing or larger value
    // falls back to Stored.
    return v && *v <= static_cast<quint32>(ListOrder::SortKey) ? static_cast<ListOrder>(*v)
                                                               : ListOrder::Stored;
}

ListQuery storedListQuery(const Context& ctx) {
    const auto v = ctx.registry.readDword(kCliKey, QStringLiteral("ListQuery"));
    return v && *v <= static_cast<quint32>(ListQuery::SortKey) ? static_cast<ListQuery>(*v)
                                                               : ListQuery::Stored;
}

Status storeListState(Context& ctx, ListQuery query, ListOrder order) {
    // The query is written first; if that write fails, the order is left as it was.
    if (Status st = ctx.registry.writeDword(kCliKey, QStringLiteral("ListQuery"),
                                            static_cast<quint32>(query));
        !st) {
        return st;
    }
    return ctx.registry.writeDword(kCliKey, QStringLiteral("ListOrderMode"),
                                   static_cast<quint32>(order));
}

bool parseId(const QString& text, int* id) {
    bool ok = false;
    const int n = text.toInt(&ok);
    // Rejects text that is not a whole number and numbers below 1: "0", "-3" and "4x" all give
    // false and leave *id unchanged.
    if (!ok || n < 1) {
        return false;
    }
    *id = n;
    return true;
}

int run(const QStringList& arguments, Io io) {
    QCommandLineParser parser;
    // Options after the command name are kept as positionals, so in `lexiphon-cli export-anki
    // --deck D f.apkg` the --deck reaches the command's own parser.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption home("home", "Program folder.", "DIR");
    const QCommandLineOption yes("yes", "Answer questions with yes.");
    const QCommandLineOption no("no", "Answer questions with no.");
    const QCommandLineOption help({"h", "help"}, "Shows this help.");
    const QCommandLineOption showVersion("version", "Prints the version.");
    parser.addOptions({home, yes, no, help, showVersion});
    if (!parser.parse(QStringList{kTool} + arguments)) {
        io.err << kTool << ": " << parser.errorText() << Qt::endl;
        return Usage;
    }
    if (parser.isSet(showVersion)) {
        io.out << QString::fromStdString(version::line(kToolName)) << Qt::endl;
        // Exit is 1 if the version line could not be written to stdout.
        return io.out.status() == QTextStream::Ok ? Success : Failure;
    }
    const QStringList rest = parser.positionalArguments();
    if (parser.isSet(help) || rest.isEmpty()) {
        (rest.isEmpty() && !parser.isSet(help) ? io.err : io.out) << toolHelp();
        return parser.isSet(help) ? Success : Usage;
    }
    if (parser.isSet(yes) && parser.isSet(no)) {
        io.err << kTool << ": --yes and --no exclude each other" << Qt::endl;
        return Usage;
    }
    const Command* command = findCommand(rest.first());
    if (!command) {
        io.err << kTool << ": unknown command \"" << rest.first() << "\" (see --help)" << Qt::endl;
        return Usage;
    }
    const QString folder =
        parser.isSet(home) ? QDir(parser.value(home)).absolutePath() : folders::programFolder();
    // An old word list only triggers this hint; the run carries on with the chosen folder.
    if (const QString old = folders::oldWordList(folder); !old.isEmpty()) {
        io.err << kTool << ": a word list of an earlier version is at " << old
               << "; to keep using it, move it into " << folder << " (mv \"" << old << "\" \""
               << folder << "/\")" << Qt::endl;
    }
    Registry registry;
    CliPrompts prompts(io.err, io.out, parser.isSet(yes));
    // The registry, prompts and core live on this stack frame and Context holds references to
    // them, so they last exactly as long as the command's run.
    AppCore core(registry, prompts, folder, AppCore::Front::CommandLine);
    Context ctx{io, prompts, registry, core, parser.isSet(yes)};
    // The command name is dropped; the command sees only its own arguments.
    return command->run(ctx, rest.mid(1));
}

} // namespace cli
