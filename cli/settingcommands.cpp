// The settings commands: the values of the settings key, the voices and a
// rendering of one text with them.
#include "cli/clicontext.h"
#include "lexiphon/generation/speechrender.h"
#include "lexiphon/settings/settingsstore.h"
#include "lexiphon/settings/settingvalues.h"
#include "platform/speech/commandvoice.h"
#include "platform/speech/voices.h"

namespace cli {

namespace {

// Declared first because the table below names these functions before their definitions.
int getCommand(Context& ctx, const QStringList& args);
int setCommand(Context& ctx, const QStringList& args);
int settingsCommand(Context& ctx, const QStringList& args);
int voicesCommand(Context& ctx, const QStringList& args);
int sayCommand(Context& ctx, const QStringList& args);

// Position matters: each command parses with kCommands[i] by its index (get 0 to say 4), so
// reordering this table changes the help and usage a command shows.
const Command kCommands[] = {
    {"get", "NAME", "Prints a setting as the program uses it (read rule and default applied).",
     getCommand},
    {"set", "NAME VALUE", "Stores a setting as its control in the window would.", setCommand},
    {"settings", "", "Lists every setting: NAME=VALUE, a tab, then stored or default.",
     settingsCommand},
    {"voices", "", "Lists the installed voices: name, a tab, the language attribute.",
     voicesCommand},
    {"say", "[--lang 1|2] [--format POS] --out FILE TEXT",
     "Renders TEXT with the current voices and rates into the WAV file FILE, in the audio "
     "format of the language (1 English, 2 Chinese) or at position POS of the format list.",
     sayCommand},
};

// An unknown name is reported through fail, pointing at the settings list, and gives false;
// callers then return Failure.
bool knownSetting(Context& ctx, const QString& command, const QString& name) {
    if (findSettingValue(name)) {
        return true;
    }
    fail(ctx, command,
         QStringLiteral("unknown setting \"%1\" (see: lexiphon-cli settings)").arg(name));
    return false;
}

int getCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    if (auto code = parseCommand(ctx, p, kCommands[0], args, 1, 1)) {
        return *code;
    }
    const QString name = p.positionalArguments().first();
    if (!knownSetting(ctx, "get", name)) {
        return Failure;
    }
    // knownSetting accepted the name first, so the value printed is the loaded settings' effective
    // text for a known setting.
    ctx.io.out << *effectiveText(loadSettings(ctx), name) << Qt::endl;
    return Success;
}

int setCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    // A value such as a rate of -5 is a value, not an option.
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (auto code = parseCommand(ctx, p, kCommands[1], args, 2, 2)) {
        return *code;
    }
    const QString name = p.positionalArguments().at(0);
    if (!knownSetting(ctx, "set", name)) {
        return Failure;
    }
    const QString text = p.positionalArguments().at(1);
    // knownSetting found this name above, so the descriptor exists.
    const ValueDescriptor& value = *findSettingValue(name);
    QStringList voices; // the engine is started only for a voice name
    if (value.kind == ValueKind::VoiceName) {
        for (const speech::VoiceToken& v : speech::installedVoices()) {
            voices << v.name;
        }
    }
    // A refusal stops the command before anything is written to the store.
    if (const auto refusal = strictRefusal(value, text, voices)) {
        return fail(ctx, "set", *refusal);
    }
    SettingsStore store(ctx.registry);
    const StoreResult r = storeAsControl(store, name, text);
    if (!r.ok) {
        return fail(ctx, "set", r.error);
    }
    // Prints the descriptor's own spelling of the name and the text storeAsControl reports as
    // stored.
    ctx.io.out << findSettingValue(name)->name << '=' << r.stored << Qt::endl;
    return Success;
}

int settingsCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    if (auto code = parseCommand(ctx, p, kCommands[2], args, 0, 0)) {
        return *code;
    }
    const Settings s = loadSettings(ctx);
    const SettingsStore store(ctx.registry);
    // One line per descriptor, e.g. "NAME=VALUE\tstored" when readreg finds a stored value, else
    // "default".
    for (const ValueDescriptor& v : settingValues()) {
        const QString name = QLatin1String(v.name);
        ctx.io.out << name << '=' << *effectiveText(s, name) << '\t'
                   << (store.readreg(name) ? "stored" : "default") << '\n';
    }
    // Lines end with '\n' rather than endl, so this single flush sends them all.
    ctx.io.out.flush();
    return Success;
}

int voicesCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    if (auto code = parseCommand(ctx, p, kCommands[3], args, 0, 0)) {
        return *code;
    }
    const QList<speech::VoiceToken> voices = speech::installedVoices();
    // No voice at all fails the command before anything is printed.
    if (voices.isEmpty()) {
        return fail(ctx, "voices", QStringLiteral("no voice is installed"));
    }
    for (const speech::VoiceToken& v : voices) {
        ctx.io.out << v.name << '\t' << v.language << '\n';
    }
    // A command voice file that cannot be used is named, with its fault.
    for (const QString& problem : speech::readCommandVoices(speech::voiceFolders()).problems) {
        warn(ctx, "voices", problem);
    }
    ctx.io.out.flush();
    return Success;
}

int sayCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption lang("lang", "1 English (default), 2 Chinese.", "N", "1");
    const QCommandLineOption format("format", "Position in the audio format list (0..35).", "POS");
    const QCommandLineOption out("out", "The WAV file to write.", "FILE");
    p.addOptions({lang, format, out});
    // At least one positional argument and no upper limit (-1); the words are joined with spaces
    // into the text.
    if (auto code = parseCommand(ctx, p, kCommands[4], args, 1, -1)) {
        return *code;
    }
    const QString language = p.value(lang);
    bool formatOk = true;
    // An unset --format gives an empty string, so toInt clears formatOk, but formatOk is only
    // checked when --format is set.
    const int position = p.value(format).toInt(&formatOk);
    // Usage errors: a --lang other than 1 or 2, no --out, or a --format that is not a number from
    // 0 to one less than the list's size.
    if ((language != "1" && language != "2") || !p.isSet(out) ||
        (p.isSet(format) && (!formatOk || position < 0 || position >= AudioFormatList().size()))) {
        ctx.io.err << "Usage: lexiphon-cli say " << kCommands[4].arguments << Qt::endl;
        return Usage;
    }
    const Settings s = loadSettings(ctx);
    // An explicit --format wins; otherwise the stored English or Chinese format of the chosen
    // language is used.
    const int chosen = p.isSet(format)   ? position
                       : language == "1" ? s.EnAudioFormat
                                         : s.CnAudioFormat;
    const QString path = p.value(out);
    const Status rendered =
        renderTextToFile(ctx.core.voice(), p.positionalArguments().join(' '), s, path, chosen);
    if (!rendered) {
        // An empty error from the render is replaced by a message naming the file.
        return fail(ctx, "say",
                    rendered.error().isEmpty() ? QStringLiteral("cannot write ") + path
                                               : rendered.error());
    }
    ctx.io.out << QStringLiteral("wrote %1 (%2)").arg(path, AudioFormatList().at(chosen))
               << Qt::endl;
    return Success;
}

} // namespace

// The table is a namespace-scope array, so the span stays valid after the call.
std::span<const Command> settingCommands() {
    return kCommands;
}

} // namespace cli
