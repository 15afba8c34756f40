/*
 * Reads the arguments from left to right: before "--", any argument that starts with "-" stops
 * parsing with an error, and more than one file name is also an error; otherwise the single file,
 * if any, is returned.
 */
#include "lexiphon/app/commandline.h"

WindowArguments parseWindowArguments(const QStringList& arguments) {
    WindowArguments parsed;
    QStringList files;
    bool options = true;
    for (const QString& a : arguments) {
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && a.startsWith(QLatin1Char('-'))) {
            parsed.error = QStringLiteral("unknown option %1 (a file whose name starts with \"-\" "
                                          "is given after \"--\" or as ./%1)")
                               .arg(a);
            return parsed;
        } else {
            files << a;
        }
    }
    if (files.size() > 1) {
        parsed.error = QStringLiteral("one word list at a time (%1 given)").arg(files.size());
        return parsed;
    }
    // value(0) gives an empty string when no file was given, which means no file to import.
    parsed.file = files.value(0);
    return parsed;
}
