#pragma once

#include <QString>
#include <QStringList>

// What the main window's arguments (after those of Qt itself) ask for: at
// most one word list to offer for import. Every other argument starting with
// "-" is an option this program does not have; after "--" every argument is
// a file name, so a list named "-a.txt" is given as "-- -a.txt" or "./-a.txt".
struct WindowArguments {
    QString file;  // empty: none
    QString error; // the usage error in one line; empty when the arguments are fine
};

// arguments: without the program's name. --help and --version are answered
// before the window is made and do not come here.
WindowArguments parseWindowArguments(const QStringList& arguments);
