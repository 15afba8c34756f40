#pragma once

#include "lexiphon/examples/matchscore.h"
#include "lexiphon/examples/sampledb.h"
#include "phrasebox/lesson.h"
#include "platform/result/result.h"
#include "platform/sqlite/sqlite.h"

#include <QList>
#include <QString>

namespace phrasebox {

// A lesson with the number of its sentences.
struct LessonInfo {
    int id = 0;
    QString name;
    int NoSearch = 0;
    int sentences = 0;
    bool operator==(const LessonInfo&) const = default;
};

// A sentence of nce with the key it is changed and deleted by.
struct StoredSentence {
    qint64 rowid = 0;
    NceSentence row;
};

// A sentence of any lesson that fits a search text, with its match degree.
struct FoundSentence {
    StoredSentence sentence;
    QString lesson;
    int degree = 0;
};

// sample.db as the example manager writes it: opened (created whole when
// missing) and brought to the current schema; every row already in the file
// stays. A file that is no example database (examples::openSampleFile) is
// refused untouched.
// Every value in a statement is bound.
class SampleStore {
  public:
    explicit SampleStore(QString connectionName = QStringLiteral("phrasebox"));
    Status open(const QString& path);
    static QString pathIn(const QString& programFolder);
    QSqlDatabase database() const { return connection_.database(); }

    Result<QList<LessonInfo>> lessons() const;
    // The sentences of a lesson in stored order.
    Result<QList<StoredSentence>> sentences(int book) const;
    // Stores the lesson and its sentences in one transaction, numbered after
    // the highest lesson stored; gives its number.
    Result<int> addLesson(const LessonDraft& draft);
    // Fails for a time below 0, an end (not 0) before the start, or a time
    // past the end of the sentence's recording (when it can be read).
    Status updateSentence(qint64 rowid, const QString& sentence, double starttime, double endtime);
    Status deleteSentence(qint64 rowid);
    // The lesson and all its sentences; fails when no lesson has that number.
    Status deleteLesson(int id);
    Status setNoSearch(int id, bool noSearch);
    // Stores the name (trimmed) of the lesson; an empty name is refused, and
    // so is a number no lesson has.
    Status renameLesson(int id, const QString& name);

    // The root folder of the dictionary examples, "" when none is set.
    Result<QString> maindir() const;
    // Stores an existing folder (one trailing "/" dropped) as the root folder.
    Status setRoot(const QString& folder);

    // Every lesson sentence that search() accepts for the text, stored order.
    Result<QList<FoundSentence>> search(const QString& text,
                                        const examples::MatchOptions& options) const;

  private:
    sqlite::Connection connection_;
};

} // namespace phrasebox
