/*
 * Checks a word and voice-file pair and writes it into one section of the voice index, reporting
 * every outcome through Prompts. The checks run in order: blank input first, then whether the text
 * fits the index's format and encoding, then the write. The first failure shows a critical message
 * and returns a Failure carrying that same text.
 */
#include "addvoice/addentry.h"

#include "platform/prompts/prompts.h"
#include "voiceindex/voiceindex.h"

namespace addvoice {

namespace {

const QString kFailed = QStringLiteral("未能添加语音库");

// Why the word and the file cannot be one entry of the file; empty when they can.
QString unstorable(const QString& indexFile, const QString& word, const QString& file) {
    // The shape check looks at trimmed text, but the encoding check below uses the untrimmed word
    // and file joined, so surrounding spaces must be encodable too.
    if (!voiceindex::isStorableEntry(word.trimmed(), file.trimmed())) {
        return QStringLiteral("单词或句子不能含有换行或“=”，语音文件名不能含有换行，添加失败。");
    }
    if (!voiceindex::canEncode(word + file, voiceindex::fileEncoding(indexFile))) {
        return QStringLiteral("索引文件的编码不能保存这个单词或语音文件名，添加失败。");
    }
    return {};
}

// The message box and the returned Failure carry the same text.
Status refuse(Prompts& prompts, const QString& text, const QString& title) {
    prompts.message(text, title, Prompts::Icon::Critical);
    return Failure{text};
}

} // namespace

Status addEntry(const Target& target, const QString& word, const QString& file, Prompts& prompts) {
    // Whitespace-only input counts as empty: a word of three spaces is refused before the index is
    // touched.
    if (word.trimmed().isEmpty() || file.trimmed().isEmpty()) {
        return refuse(prompts, QStringLiteral("单词和语音文件不能为空！"), QStringLiteral("错误"));
    }
    if (const QString why = unstorable(target.indexFile, word, file); !why.isEmpty()) {
        return refuse(prompts, why, kFailed);
    }
    if (!voiceindex::writeEntry(target.indexFile, target.section, word, file)) {
        return refuse(prompts,
                      QStringLiteral("索引文件格式不符合要求，添加失败。\r\n请重新设置索引文件"),
                      kFailed);
    }
    prompts.message(QStringLiteral("新语音文件添加成功！"), QStringLiteral("好了"),
                    Prompts::Icon::Information);
    return Status::success();
}

} // namespace addvoice
