/*
 * Wraps two list commands with their prompts. Deleting every word happens only after an OK/Cancel
 * confirmation, and writing rows goes through exportWordList. Each failure becomes a warning
 * message, and the result is still returned to the caller.
 */
#include "lexiphon/wordstore/listcommands.h"

#include "lexiphon/wordstore/exportlist.h"
#include "platform/prompts/prompts.h"

DeleteAll deleteAllAsked(WordDb& db, Prompts& prompts) {
    if (!prompts.askOkCancel("真的要删除全部单词吗？", "确认")) {
        return DeleteAll::Declined;
    }
    if (const Status deleted = db.deleteAll(); !deleted) {
        prompts.message("无法删除单词：" + deleted.error(), "Del All", Prompts::Icon::Warning);
        return DeleteAll::Failed;
    }
    return DeleteAll::Deleted;
}

Status saveWordList(const QList<WordRecord>& rows, const QString& path, Prompts& prompts) {
    const Status exported = exportWordList(rows, path);
    if (!exported) {
        prompts.message("无法写入文件 " + path + "：" + exported.error(), "Save",
                        Prompts::Icon::Warning);
    }
    return exported;
}
