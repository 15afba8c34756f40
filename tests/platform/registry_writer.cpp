// Writes values into a registry file from another process:
// registry_writer FILE KEY NAME VALUE [COUNT]
#include "platform/registry/registry.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        return 2;
    }
    Registry reg(QString::fromUtf8(argv[1]));
    const int count = argc > 5 ? atoi(argv[5]) : 1;
    for (int i = 0; i < count; ++i) {
        const QString name = count > 1 ? QString::fromUtf8(argv[3]) + QString::number(i)
                                       : QString::fromUtf8(argv[3]);
        reg.writeText(QString::fromUtf8(argv[2]), name, QString::fromUtf8(argv[4]));
    }
    return 0;
}
