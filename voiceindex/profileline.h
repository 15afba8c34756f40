#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// How one line of an index file reads. Internal to the voiceindex library.
namespace voiceindex::detail {

struct ProfileLine {
    enum Kind { Other, Header, Entry };
    Kind kind = Other;
    QString name;  // section name of a header, key of an entry (both trimmed)
    QString value; // value of an entry (trimmed)
};

ProfileLine classify(QStringView line);

// Splits on LF, dropping a CR before it; a final line break adds no empty line.
QStringList splitLines(const QString& text);

// Calls visit(lineView) for each line of the text, with the same rules.
template <typename Visit> void forEachLine(QStringView text, Visit&& visit) {
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            end = text.size();
        }
        QStringView line = text.mid(start, end - start);
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        visit(line);
        start = end + 1;
    }
}

} // namespace voiceindex::detail
