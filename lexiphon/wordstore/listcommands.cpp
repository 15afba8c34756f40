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
    const Status exported = exportWordList(db, order, path);
    if (exported) {
        return true;
    }
    prompts.message("无法写入文件 " + path + "：" + exported.error(), "Save",
                    Prompts::Icon::Warning);
    return false;
}
