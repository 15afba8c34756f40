#pragma once

#include "cli/cli.h"
#include "cli/cliprompts.h"
#include "lexiphon/app/appcore.h"
#include "platform/result/result.h"

#include <QCommandLineParser>
#include <optional>
#include <span>

class Registry;
struct Settings;

namespace cli {

// What every command gets: the streams, the prompts and the registry file.
struct Context {
    Io io;
    CliPrompts& prompts;
    Registry& registry;
    AppCore& core;
    bool yes = false;
};

struct Command {
    const char* name;
    const char* arguments; // usage after the name
    const char* summary;
    int (*run)(Context& ctx, const QStringList& args);
};

std::span<const Command> wordCommands();
std::span<const Command> settingCommands();
std::span<const Command> toolCommands();
std::span<const Command> lessonCommands();

// Prints "lexiphon-cli: <command>: <text>" on stderr and returns Failure.
int fail(Context& ctx, const QString& command, const QString& text);
// Prints "lexiphon-cli: <command>: warning: <text>" on stderr.
void warn(Context& ctx, const QString& command, const QString& text);

// The text of a failed read of the word list.
QString readFailure(const QString& reason);

// Parses a command's own arguments. nullopt to go on; otherwise the exit code
// (help printed, or a usage error explained).
std::optional<int> parseCommand(Context& ctx, QCommandLineParser& parser, const Command& command,
                                const QStringList& args, int minPositional, int maxPositional);

// The startup of the main window without the window (the application core's
// startup, once per invocation). The next list number follows the highest one
// stored. Only a command that builds audio needs the letter recordings.
bool openWords(Context& ctx, AppCore::Needs needs = AppCore::Needs::WordList);

// The settings as the program uses them, voices resolved against the installed ones.
Settings loadSettings(Context& ctx);

// The view's query and the run order live in the window's memory; the command
// line keeps them between invocations in a key of its own.
inline constexpr char kCliKey[] = "Software\\Sonrel\\Lexiphon\\cli";
ListOrder storedListOrder(const Context& ctx);
ListQuery storedListQuery(const Context& ctx);
[[nodiscard]] Status storeListState(Context& ctx, ListQuery query, ListOrder order);

// Parses a list number; false for anything but a positive whole number.
bool parseId(const QString& text, int* id);

} // namespace cli
