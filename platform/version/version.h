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

} // namespace version
