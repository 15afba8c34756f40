#pragma once

#include <optional>
#include <string>

// The version every program prints for --version ("lexiphon-cli 3.0").
namespace version {

// The suite's version number, such as "3.0".
const char* number();

// "<program> <number>", the line --version prints.
std::string line(const char* program);

// For a window program's main(), before any window or application object is
// made (so it answers without a display too): when the arguments hold
// --version, prints the line on stdout and gives the exit status (0, or 1 when
// stdout cannot be written); else nothing.
std::optional<int> answerVersion(int argc, char** argv, const char* program);

// For a window program's main(), before any application object is made:
// --help prints the help text on stdout, --version the version line (exit
// status 0, or 1 when stdout cannot be written); without a display to open a
// window on (no DISPLAY or WAYLAND_DISPLAY, and no Qt platform that needs
// none such as "offscreen"), says so in one line on stderr and gives 1. Else
// nothing: the window may open.
std::optional<int> answerCommandLine(int argc, char** argv, const char* program, const char* help);

} // namespace version
