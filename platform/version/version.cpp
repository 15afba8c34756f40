#include "platform/version/version.h"

#include <cstdio>
#include <cstring>

namespace version {

const char* number() {
    return LEXIPHON_VERSION;
}

std::string line(const char* program) {
    return std::string(program) + ' ' + number();
}

std::optional<int> answerVersion(int argc, char** argv, const char* program) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            break;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            const bool written = std::printf("%s\n", line(program).c_str()) > 0;
            return written && std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}

} // namespace version
