/*
 * Answers the command-line options shared by the suite's programs before any Qt object exists:
 * --help and --version print to stdout and give an exit status, and a window program without a
 * display reports that on stderr.
 */
#include "platform/version/version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace version {

const char* number() {
    return LEXIPHON_VERSION;
}

std::string line(const char* program) {
    return std::string(program) + ' ' + number();
}

namespace {

// Scanning stops at "--", so in "prog -- --help" the option after it is an ordinary argument;
// argv[0] is skipped.
bool hasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            return false;
        }
        if (std::strcmp(argv[i], wanted) == 0) {
            return true;
        }
    }
    return false;
}

int print(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

// An empty value counts as unset.
bool set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// A Qt platform chosen that draws without a display server (offscreen, vnc,
// a frame buffer...), or a display server to draw on.
bool canOpenWindows() {
    if (set("QT_QPA_PLATFORM")) {
        const std::string_view platform = std::getenv("QT_QPA_PLATFORM");
        // An xcb or wayland platform still needs its display server, so it falls through to the
        // display variables.
        if (!platform.starts_with("xcb") && !platform.starts_with("wayland")) {
            return true;
        }
    }
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

std::optional<int> answerVersion(int argc, char** argv, const char* program) {
    if (hasArgument(argc, argv, "--version")) {
        return print(line(program) + '\n');
    }
    return std::nullopt;
}

std::optional<int> answerCommandLine(int argc, char** argv, const char* program, const char* help) {
    // Help is checked before version, so with both present the help text is printed; the display
    // check comes last so both answer without one.
    if (hasArgument(argc, argv, "--help") || hasArgument(argc, argv, "-h")) {
        return print(help);
    }
    if (const auto code = answerVersion(argc, argv, program)) {
        return code;
    }
    if (!canOpenWindows()) {
        std::fprintf(stderr,
                     "%s: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
                     "not set); start it in a desktop session\n",
                     program);
        return 1;
    }
    return std::nullopt;
}

} // namespace version
