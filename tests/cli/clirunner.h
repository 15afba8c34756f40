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
CliRun runCli(const QStringList& arguments);

// Contents of a file, empty when it cannot be read.
QByteArray fileBytes(const QString& path);
