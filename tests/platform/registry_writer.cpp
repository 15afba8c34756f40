// Writes values into a registry file from another process:
// registry_writer FILE KEY NAME VALUE [COUNT]
// With COUNT the names are NAME0 .. NAME<COUNT-1>. Exits 1 at the first write
// that fails, with its reason on stderr.
// $REGISTRY_WRITER_FSIZE=N limits the files the process may write to N bytes
// (RLIMIT_FSIZE), so a write can be made to fail even as root.
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        return 2;
    }
    if (const char* limit = std::getenv("REGISTRY_WRITER_FSIZE")) {
        // A write past the limit then fails with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = std::strtoull(limit, nullptr, 10);
        const rlimit rl{bytes, bytes};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0) {
            return 3;
        }
    }
    Registry reg(QString::fromUtf8(argv[1]));
    const int count = argc > 5 ? atoi(argv[5]) : 1;
    for (int i = 0; i < count; ++i) {
        const QString name = count > 1 ? QString::fromUtf8(argv[3]) + QString::number(i)
                                       : QString::fromUtf8(argv[3]);
        const Status written =
            reg.writeText(QString::fromUtf8(argv[2]), name, QString::fromUtf8(argv[4]));
        if (!written) {
            std::fprintf(stderr, "%s\n", written.error().toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
