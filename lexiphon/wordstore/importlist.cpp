/*
 * Turns a word-list file or an already-read list into stored word rows. importlist reads the file,
 * and importWordList takes a list the caller has read. Both hand off to storeWordList. It refuses
 * a delimited list that has no meanings and records the row count before storing. storeEntries
 * then fills each entry's recordings from the voice indexes and appends the rows in chunks through
 * flush. Afterwards a store failure or the limit is shown in a box, the example search may run
 * over the new rows, and `relist` is set. The observer's started and finished calls bracket every
 * path, and importNoticeText and importRefusedText turn the counts into the window's messages.
 */
#include "lexiphon/wordstore/importlist.h"

#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/wordlistfile.h"
#include "platform/prompts/prompts.h"
#include "voiceindex/voiceindex.h"

#include <QFileInfo>

namespace {

const QString kImportingText = QStringLiteral("正在导入单词，请稍候......");
const QString kSearchingText = QStringLiteral("正在查找例句，请稍候......");
const QString kSearchQuestion =
    QStringLiteral("即将自动查找例句，这可能需要较长的时间。是否自动查找例句？");

// Rows go to the database in transactions of this many; each word is shown
// while its chunk is pending.
constexpr int kChunkSize = 256;

// Calling an empty std::function throws std::bad_function_call, so the check lets any observer
// member be left empty.
template <typename Fn, typename... Args> void notify(const Fn& fn, const Args&... args) {
    if (fn) {
        fn(args...);
    }
}

// The three voice indexes of the settings, each read once per import.
class VoiceSources {
  public:
    // An empty path in the settings gives no index, and every lookup in that section then yields
    // "".
    explicit VoiceSources(const Settings& s) : checkFile_(s.CheckFile) {
        word_ = loadIf(s.IDX);
        mean_ = loadIf(s.IDXCN);
        sample_ = loadIf(s.IDXSample);
    }

    // All three lookups key on the word itself, each in its own section of its own index.
    void fill(WordRecord& r) const {
        r.samplesound = lookup(sample_, QStringLiteral("sample"), r.word);
        r.wordsound = lookup(word_, QStringLiteral("word"), r.word);
        r.meansound = lookup(mean_, QStringLiteral("mean"), r.word);
    }

  private:
    static std::optional<VoiceIndex> loadIf(const QString& path) {
        if (path.isEmpty()) {
            return std::nullopt;
        }
        return VoiceIndex::load(path);
    }

    // Gives "" when there is no index or the index names nothing. It also gives "" when CheckFile
    // is set and the named path is not an existing regular file.
    QString lookup(const std::optional<VoiceIndex>& index, const QString& section,
                   const QString& word) const {
        if (!index) {
            return {};
        }
        const QString path = findvoice(*index, section, word);
        if (path.isEmpty() || (checkFile_ && !QFileInfo(path).isFile())) {
            return {};
        }
        return path;
    }

    bool checkFile_;
    std::optional<VoiceIndex> word_;
    std::optional<VoiceIndex> mean_;
    std::optional<VoiceIndex> sample_;
};

// Stores the pending chunk: Done, or where the list number limit (which
// holds across processes) or a failure (with its error) stopped it.
ImportResult::Outcome flush(WordDb& db, QList<WordRecord>& chunk, ImportResult& result) {
    // An empty chunk stores nothing and counts as Done, so the final flush after an exact multiple
    // of kChunkSize is harmless.
    if (chunk.isEmpty()) {
        return ImportResult::Outcome::Done;
    }
    // The chunk is cleared whatever the outcome. The rows stored before a failure are still added
    // to `stored`, because they stay in the table.
    const WordDb::Appended appended = db.appendBatch(chunk, kImportLimit);
    chunk.clear();
    result.stored += appended.stored;
    if (!appended.status) {
        result.error = appended.status.error();
        return ImportResult::Outcome::StoreFailed;
    }
    return appended.limitReached ? ImportResult::Outcome::LimitReached
                                 : ImportResult::Outcome::Done;
}

// Stores the entries in order; stops at the list number limit or a failure.
ImportResult::Outcome storeEntries(const QList<ImportEntry>& entries, WordDb& db,
                                   const VoiceSources& voices, const ImportObserver& observer,
                                   ImportResult& result) {
    QList<WordRecord> chunk;
    for (const ImportEntry& e : entries) {
        // The next entry would follow both the stored rows and the pending ones. For example, with
        // nextid() at 7900 and 100 rows pending, 8000 exceeds 7999, so the pending rows are stored
        // first and the import stops there.
        if (db.nextid() + chunk.size() > kImportLimit) {
            const ImportResult::Outcome stored = flush(db, chunk, result);
            // A Done flush still means entries were left out, so it becomes LimitReached; a failed
            // flush keeps its own outcome.
            return stored == ImportResult::Outcome::Done ? ImportResult::Outcome::LimitReached
                                                         : stored;
        }
        WordRecord r;
        r.word = e.word;
        r.mean = e.mean;
        r.sample = e.sample;
        voices.fill(r);
        notify(observer.storing, r.word);
        chunk.append(std::move(r));
        if (chunk.size() >= kChunkSize) {
            // Any outcome other than Done ends the import at once, leaving the remaining entries
            // unread.
            if (const ImportResult::Outcome stored = flush(db, chunk, result);
                stored != ImportResult::Outcome::Done) {
                return stored;
            }
        }
        // Runs after every entry, so the window can show each word even while its chunk is
        // pending.
        notify(observer.yield);
    }
    return flush(db, chunk, result);
}

// Only StoreFailed and LimitReached are shown here. ReadFailed is shown by importlist, and Refused
// and ListUnread are left to the caller.
void reportFailure(const ImportResult& result, Prompts& prompts) {
    if (result.outcome == ImportResult::Outcome::StoreFailed) {
        prompts.message(QStringLiteral("保存单词时出错，导入已停止。已导入的 %1 个单词保留。\n")
                                .arg(result.stored) +
                            result.error,
                        kImportTitle, Prompts::Icon::Critical);
    } else if (result.outcome == ImportResult::Outcome::LimitReached) {
        prompts.message(QStringLiteral("导入的单词太多了！"), QStringLiteral("不能再多了"));
    }
}

void searchExamples(const ImportResult& result, const Settings& settings, Prompts& prompts,
                    const ImportObserver& observer, const ExampleSearch& searchsamplea) {
    // Without a search handed in there is nothing to run. Otherwise the user is asked unless
    // AutoSearch is set, and a "no" skips the search.
    if (!searchsamplea) {
        return;
    }
    if (!settings.AutoSearch && !prompts.askYesNo(kSearchQuestion, QStringLiteral("确定"))) {
        return;
    }
    notify(observer.status, kSearchingText);
    // The search is given the count taken before storing, so it starts at the first new row.
    searchsamplea(result.rowsBefore);
}

// Everything of an import after the file is read.
ImportResult storeWordList(const WordList& list, WordDb& db, const Settings& settings,
                           Prompts& prompts, const ImportObserver& observer,
                           const ExampleSearch& searchsamplea) {
    ImportResult result;
    result.format = list.format;
    result.counts = list.counts;
    // A spreadsheet saved with other columns or separators would store each
    // line as a word without a meaning: such a list is refused whole.
    if (list.format == WordListFormat::Delimited && list.counts.withMeaning == 0) {
        result.outcome = ImportResult::Outcome::Refused;
        return result;
    }
    // The example search starts after the rows stored before: without that
    // number it would search the wrong words.
    const Result<int> before = db.count();
    if (!before) {
        result.outcome = ImportResult::Outcome::ListUnread;
        result.error = before.error();
        return result;
    }
    result.rowsBefore = *before;

    // The indexes are loaded only once the list has passed the refusal check and the row count has
    // been read.
    const VoiceSources voices(settings);
    result.outcome = storeEntries(list.entries, db, voices, observer, result);
    reportFailure(result, prompts);
    // The example search runs only after a full import, never after the limit or a store failure.
    if (result.outcome == ImportResult::Outcome::Done) {
        searchExamples(result, settings, prompts, observer, searchsamplea);
    }
    // After the limit the list stays as it is; after a failure it shows what was stored.
    result.relist = (result.outcome == ImportResult::Outcome::Done && db.nextid() != 1) ||
                    (result.outcome == ImportResult::Outcome::StoreFailed && result.stored > 0);
    return result;
}

} // namespace

QString findvoice(const VoiceIndex& index, const QString& section, const QString& word) {
    const voiceindex::ProfileText found =
        voiceindex::lookup(index, section, word, voiceindex::kReaderCapacity);
    // A lookup of length 0 is taken as "not found", whatever its text holds.
    return found.length > 0 ? found.text : QString();
}

ImportResult importlist(const QString& path, WordDb& db, const Settings& settings, Prompts& prompts,
                        const ImportObserver& observer, const ExampleSearch& searchsamplea) {
    notify(observer.started);
    notify(observer.status, kImportingText);
    ImportResult result;
    const WordListFile file = readWordListFile(path);
    // A refused file leaves the counts at their defaults and stores nothing. The box is critical
    // for an unreadable file and a warning for the other faults.
    if (file.fault) {
        result.outcome = ImportResult::Outcome::ReadFailed;
        result.error = wordListFaultText(path, *file.fault);
        prompts.message(result.error, kImportTitle,
                        file.fault->kind == WordListFault::Kind::Unreadable
                            ? Prompts::Icon::Critical
                            : Prompts::Icon::Warning);
    } else {
        result = storeWordList(readWordList(path, file.bytes), db, settings, prompts, observer,
                               searchsamplea);
    }
    notify(observer.finished);
    return result;
}

ImportResult importWordList(const WordList& list, WordDb& db, const Settings& settings,
                            Prompts& prompts, const ImportObserver& observer,
                            const ExampleSearch& searchsamplea) {
    notify(observer.started);
    notify(observer.status, kImportingText);
    ImportResult result = storeWordList(list, db, settings, prompts, observer, searchsamplea);
    notify(observer.finished);
    return result;
}

QString importNoticeText(const ImportResult& result) {
    const ImportCounts& c = result.counts;
    // A header row counts as skipped but is no fault. For example, skipped 1 with `header` set and
    // no words lacking a meaning gives no notice.
    const int skipped = c.skipped - (c.header ? 1 : 0);
    if (skipped == 0 && c.withoutMeaning == 0) {
        return {};
    }
    QString text =
        QStringLiteral("导入了 %1 个单词。文件中 %2 行有单词和词意，%3 行有单词但没有词意，"
                       "%4 行没有单词，已跳过。")
            .arg(result.stored)
            .arg(c.withMeaning)
            .arg(c.withoutMeaning)
            .arg(c.skipped - (c.unclosedQuote > 0 ? 1 : 0));
    if (c.header) {
        text += QStringLiteral("（跳过的行中包括标题行。）");
    }
    if (c.unclosedQuote > 0) {
        text += QStringLiteral("\n第 %1 行的引号没有闭合，已跳过（从其下一行起继续读取）。")
                    .arg(c.unclosedQuote);
    }
    return text;
}

QString importRefusedText(const QString& path, const ImportCounts& counts) {
    QString text = QStringLiteral("%1\n没有一行给出词意，未导入任何单词。\n"
                                  "应有的列：单词、词意、例句（或 word、meaning、example），"
                                  "以逗号、制表符或分号分隔；第一行可以是这些列名。")
                       .arg(path);
    // The unclosed quote is named because it can be the reason no line gave a meaning.
    if (counts.unclosedQuote > 0) {
        text += QStringLiteral("\n第 %1 行的引号没有闭合。").arg(counts.unclosedQuote);
    }
    return text;
}
