#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs the built lexiphon-cli with the test's LEXIPHON_HOME and LEXIPHON_REGISTRY.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};
// fileSizeLimit, when above 0, limits what the command may write to one file
// (as on a full disk: writes beyond it fail).
CliRun runCli(const QStringList& arguments, qint64 fileSizeLimit = 0);

// Contents of a file, empty when it cannot be read.
QByteArray fileBytes(const QString& path);
