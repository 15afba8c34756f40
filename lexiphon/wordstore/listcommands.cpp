#include "lexiphon/wordstore/listcommands.h"

#include "lexiphon/wordstore/exportlist.h"
#include "platform/prompts/prompts.h"

bool deleteAllAsked(WordDb& db, Prompts& prompts) {
    if (!prompts.askOkCancel("真的要删除全部单词吗？", "确认")) {
        return false;
    }
    db.deleteAll();
    return true;
}

bool saveWordList(WordDb& db, ListQuery order, const QString& path, Prompts& prompts) {
    QString error;
    if (exportWordList(db, order, path, &error)) {
        return true;
    }
    prompts.message("无法写入文件 " + path + "：" + error, "Save", Prompts::Icon::Warning);
    return false;
}
