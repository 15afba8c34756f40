#pragma once

#include <QString>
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

} // namespace voiceindex::detail
