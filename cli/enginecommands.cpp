// Sonrel's commands: the engine values and the check of the engine's index.
#include "cli/clicontext.h"
#include "platform/speech/voices.h"
#include "sonrel/enginetable.h"
#include "sonrel/indexcheck.h"

namespace cli {

namespace {

int checkIndexCommand(Context& ctx, const QStringList& args);
int engineCommand(Context& ctx, const QStringList& args);

// Entries are used by position: checkIndexCommand uses kCommands[0] and engineCommand uses
// kCommands[1].
const Command kCommands[] = {
    {"check-index", "[--repair] INDEX",
     "Checks that INDEX has entries in its [word] section, as Sonrel's \"索引文件设置\" does. "
     "When it has none, the repair is asked for (answered by --yes/--no; --repair answers "
     "yes): INDEX is kept as INDEX.bak and written anew with \"[word]\" in front of its "
     "lines. Exit 0 when the index passes or was repaired; 1 when it is missing, the repair "
     "is declined, INDEX.bak is in the way or the repair failed (INDEX is then as it was).",
     checkIndexCommand},
    {"engine", "[NAME [VALUE]]",
     "The speech engine's values (Sonrel's settings under Software\\Sonrel, with "
     "DefaultTokenId and DefaultTTSRate). Without NAME lists them: NAME=VALUE, a tab, then "
     "stored or default; with NAME prints one; with VALUE stores it as Sonrel's control "
     "would (VOICE1, VOICE2 and VOICEC take a voice name and store its markup).",
     engineCommand},
};

int checkIndexCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption repair("repair", "Repair without asking.");
    p.addOption(repair);
    if (auto code = parseCommand(ctx, p, kCommands[0], args, 1, 1)) {
        return *code;
    }
    if (p.isSet(repair)) {
        // A yes is queued for the repair question instead of leaving it to the --yes/--no default.
        ctx.prompts.queueAnswer(true);
    }
    // Messages titled 好了 are the command's result and are printed on stdout; all other messages
    // stay on stderr.
    ctx.prompts.sendToStdout(QStringLiteral("好了"));
    const sonrel::IndexCheck result =
        sonrel::isfileok(p.positionalArguments().first(), ctx.prompts);
    return sonrel::usable(result) ? Success : Failure;
}

void printValue(Context& ctx, const sonrel::EngineValue& v) {
    ctx.io.out << v.name << '=' << v.text << '\t' << (v.stored ? "stored" : "default") << '\n';
}

int engineCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    // A rate of -5 is a value, not an option.
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (auto code = parseCommand(ctx, p, kCommands[1], args, 0, 2)) {
        return *code;
    }
    const QStringList pos = p.positionalArguments();
    // Installed voices are read once and given to every lookup, listing and store below.
    const QList<speech::VoiceToken> voices = speech::installedVoices();
    // With no NAME, every engine value is listed, then flushed, since the lines end in '\n' rather
    // than Qt::endl.
    if (pos.isEmpty()) {
        for (const sonrel::EngineValue& v : sonrel::engineValues(ctx.registry, voices)) {
            printValue(ctx, v);
        }
        ctx.io.out.flush();
        return Success;
    }
    const std::optional<sonrel::EngineValue> known =
        sonrel::engineValue(ctx.registry, voices, pos.first());
    // An unknown name fails with exit 1 and points to the listing form of the command.
    if (!known) {
        return fail(ctx, "engine",
                    QStringLiteral("unknown engine value \"%1\" (see: lexiphon-cli engine)")
                        .arg(pos.first()));
    }
    if (pos.size() == 1) {
        // With NAME alone, only the value's text is printed, without the stored/default marker.
        ctx.io.out << known->text << Qt::endl;
        return Success;
    }
    const Result<QString> stored =
        sonrel::storeEngineValue(ctx.registry, voices, known->name, pos.at(1), ctx.prompts);
    // A refused value is reported with exit 1.
    if (!stored) {
        return fail(ctx, "engine", stored.error());
    }
    // The echo shows what storeEngineValue returned, not the argument as typed.
    ctx.io.out << known->name << '=' << *stored << Qt::endl;
    return Success;
}

} // namespace

// Hands the table to cli.cpp's command lookup and help.
std::span<const Command> engineCommands() {
    return kCommands;
}

} // namespace cli
