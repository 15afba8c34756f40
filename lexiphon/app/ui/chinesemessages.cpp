/*
 * Gives the Chinese wording of the example database's English reasons, matched by exact source
 * text within the "examples" context. Any other context, or a text not in the table, returns an
 * empty string. Qt treats that as no translation, so the English stays, and other installed
 * translators are still asked.
 */
#include "lexiphon/app/ui/chinesemessages.h"

#include <QHash>

QString ExampleDbMessages::translate(const char* context, const char* sourceText, const char*,
                                     int) const {
    // The reasons of the example database ("examples"), as the example manager says them.
    static const QHash<QByteArray, QString> said = {
        {"%1 is not an example database: %2", QStringLiteral("%1不是例句库：%2")},
        {"the file is empty", QStringLiteral("文件是空的")},
        {"it is not an SQLite database", QStringLiteral("它不是数据库文件")},
        {"it holds no table", QStringLiteral("其中没有任何表")},
        {"it holds none of the tables longman, nce, book and maindir",
         QStringLiteral("这是别的数据库，其中没有例句表")},
        {"its table %1 has no column %2", QStringLiteral("其中的%1表缺少%2列")},
        {"Cannot open %1: %2", QStringLiteral("无法打开%1：%2")},
    };
    // Null context or source pointers are rejected before qstrcmp and the lookup can read them.
    if (!context || !sourceText || qstrcmp(context, "examples") != 0) {
        return {};
    }
    return said.value(QByteArray(sourceText));
}
