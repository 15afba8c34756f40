/*
 * Writes an Anki collection of schema 11 as a new SQLite file. It creates the tables, then inside
 * one transaction inserts the single col row, whose JSON columns hold the settings, note type,
 * decks and deck options, and then each note with one or two new cards. The note type, decks and
 * options are built as QJsonObjects by helpers and stored as compact JSON. Note and card ids come
 * from one millisecond timestamp plus the note's index, and every modification time comes from
 * that same instant. commit is only reached after every insert has succeeded.
 */
#include "lexiphon/ankideck/ankideck.h"
#include "platform/sqlite/sqlite.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <atomic>

namespace ankideck {

namespace {

// The legacy collection's tables and indexes (schema 11).
const QStringList kSchema = {
    QStringLiteral("CREATE TABLE col (id integer primary key, crt integer not null, mod integer "
                   "not null, scm integer not null, ver integer not null, dty integer not null, "
                   "usn integer not null, ls integer not null, conf text not null, models text "
                   "not null, decks text not null, dconf text not null, tags text not null)"),
    QStringLiteral("CREATE TABLE notes (id integer primary key, guid text not null, mid integer "
                   "not null, mod integer not null, usn integer not null, tags text not null, "
                   "flds text not null, sfld integer not null, csum integer not null, flags "
                   "integer not null, data text not null)"),
    QStringLiteral("CREATE TABLE cards (id integer primary key, nid integer not null, did integer "
                   "not null, ord integer not null, mod integer not null, usn integer not null, "
                   "type integer not null, queue integer not null, due integer not null, ivl "
                   "integer not null, factor integer not null, reps integer not null, lapses "
                   "integer not null, left integer not null, odue integer not null, odid integer "
                   "not null, flags integer not null, data text not null)"),
    QStringLiteral("CREATE TABLE revlog (id integer primary key, cid integer not null, usn integer "
                   "not null, ease integer not null, ivl integer not null, lastIvl integer not "
                   "null, factor integer not null, time integer not null, type integer not null)"),
    QStringLiteral("CREATE TABLE graves (usn integer not null, oid integer not null, type integer "
                   "not null)"),
    QStringLiteral("CREATE INDEX ix_notes_usn on notes (usn)"),
    QStringLiteral("CREATE INDEX ix_cards_usn on cards (usn)"),
    QStringLiteral("CREATE INDEX ix_revlog_usn on revlog (usn)"),
    QStringLiteral("CREATE INDEX ix_cards_nid on cards (nid)"),
    QStringLiteral("CREATE INDEX ix_cards_sched on cards (did, queue, due)"),
    QStringLiteral("CREATE INDEX ix_revlog_cid on revlog (cid)"),
    QStringLiteral("CREATE INDEX ix_notes_csum on notes (csum)"),
};

// The note type's stylesheet; its class names match the divs written in the card templates.
const char* const kCss =
    ".card {\n"
    "  font-family: \"WenQuanYi Micro Hei\", \"Noto Sans CJK SC\", sans-serif;\n"
    "  font-size: 22px;\n"
    "  text-align: center;\n"
    "  color: black;\n"
    "  background-color: white;\n"
    "}\n"
    ".word { font-size: 36px; font-weight: bold; }\n"
    ".meaning { margin-top: 10px; }\n"
    ".example { margin-top: 14px; font-style: italic; }\n"
    ".translation { color: #555; }\n"
    ".memaid { margin-top: 14px; font-size: 16px; color: #666; }\n";

// Used on the back of both templates: a {{#X}}...{{/X}} section shows its div only when that field
// is non-empty.
const char* const kExampleBlock =
    "{{#Example}}<div class=\"example\">{{Example}}</div>{{/Example}}"
    "{{#Translation}}<div class=\"translation\">{{Translation}}</div>{{/Translation}}";
const char* const kMemoryAidBlock =
    "{{#Memory aid}}<div class=\"memaid\">{{Memory aid}}</div>{{/Memory aid}}";

// One card template; ord is the template's index, which the card rows' ord refers to.
QJsonObject cardTemplate(const QString& name, int ord, const QString& front, const QString& back) {
    return {{"name", name}, {"ord", ord},  {"qfmt", front},           {"afmt", back},
            {"bqfmt", ""},  {"bafmt", ""}, {"did", QJsonValue::Null}, {"bfont", ""},
            {"bsize", 0}};
}

// One field entry per fieldNames() name, with ord equal to its index, so the order matches the
// Field enum and the order insertNotes joins fields in. The first template asks for the word, the
// second for the meaning.
QJsonObject noteType(qint64 did, qint64 modSeconds) {
    QJsonArray fields;
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        fields.append(QJsonObject{{"name", names.at(i)},
                                  {"ord", i},
                                  {"sticky", false},
                                  {"rtl", false},
                                  {"font", "Arial"},
                                  {"size", 20},
                                  {"media", QJsonArray()}});
    }
    const QString exampleBlock = QString::fromUtf8(kExampleBlock);
    const QString memoryAid = QString::fromUtf8(kMemoryAidBlock);
    const QJsonArray templates{
        cardTemplate(QStringLiteral("English → Chinese"), 0,
                     QStringLiteral("<div class=\"word\">{{Word}}</div>{{WordAudio}}"),
                     QStringLiteral("{{FrontSide}}\n\n<hr id=answer>\n\n"
                                    "<div class=\"meaning\">{{Meaning}}</div>") +
                         exampleBlock + QStringLiteral("{{ExampleAudio}}") + memoryAid),
        cardTemplate(QStringLiteral("Chinese → English"), 1,
                     QStringLiteral("<div class=\"meaning\">{{Meaning}}</div>"),
                     QStringLiteral("{{FrontSide}}\n\n<hr id=answer>\n\n"
                                    "<div class=\"word\">{{Word}}</div>{{WordAudio}}") +
                         exampleBlock + QStringLiteral("{{ExampleAudio}}") + memoryAid)};
    // Which fields make a card: the first from the word or its sound, the
    // second from the meaning.
    const QJsonArray required{QJsonArray{0, "any", QJsonArray{Word, WordAudio}},
                              QJsonArray{1, "any", QJsonArray{Meaning}}};
    // The id is noteTypeId, the same key models is stored under and every notes row's mid carries;
    // sortf 0 sorts by Word.
    return {{"id", noteTypeId()},
            {"name", QLatin1String(kNoteTypeName)},
            {"type", 0},
            {"mod", modSeconds},
            {"usn", -1},
            {"sortf", 0},
            {"did", did},
            {"tmpls", templates},
            {"flds", fields},
            {"css", QString::fromUtf8(kCss)},
            {"latexPre", "\\documentclass[12pt]{article}\n\\special{papersize=3in,5in}\n"
                         "\\usepackage[utf8]{inputenc}\n\\usepackage{amssymb,amsmath}\n"
                         "\\pagestyle{empty}\n\\setlength{\\parindent}{0in}\n"
                         "\\begin{document}\n"},
            {"latexPost", "\\end{document}"},
            {"latexsvg", false},
            {"req", required},
            {"tags", QJsonArray()},
            {"vers", QJsonArray()}};
}

// A deck entry with zeroed daily counters; conf 1 points to the options group that deckOptions
// builds.
QJsonObject deckJson(qint64 id, const QString& name, qint64 modSeconds) {
    const QJsonArray today{0, 0};
    return {{"id", id},           {"name", name},
            {"mod", modSeconds},  {"usn", -1},
            {"lrnToday", today},  {"revToday", today},
            {"newToday", today},  {"timeToday", today},
            {"collapsed", false}, {"browserCollapsed", false},
            {"desc", ""},         {"dyn", 0},
            {"conf", 1},          {"extendNew", 0},
            {"extendRev", 0}};
}

// The only options group, id 1, which both decks name through conf.
QJsonObject deckOptions(qint64 modSeconds) {
    return {{"id", 1},
            {"name", "Default"},
            {"mod", modSeconds},
            {"usn", -1},
            {"maxTaken", 60},
            {"autoplay", true},
            {"timer", 0},
            {"replayq", true},
            {"dyn", false},
            {"new", QJsonObject{{"bury", false},
                                {"delays", QJsonArray{1, 10}},
                                {"initialFactor", 2500},
                                {"ints", QJsonArray{1, 4, 0}},
                                {"order", 1},
                                {"perDay", 20}}},
            {"lapse", QJsonObject{{"delays", QJsonArray{10}},
                                  {"leechAction", 1},
                                  {"leechFails", 8},
                                  {"minInt", 1},
                                  {"mult", 0}}},
            {"rev", QJsonObject{{"bury", false},
                                {"ease4", 1.3},
                                {"ivlFct", 1},
                                {"maxIvl", 36500},
                                {"perDay", 200},
                                {"hardFactor", 1.2}}}};
}

// Compact JSON, as stored in the col row's text columns.
QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Inserts each note, then its cards, through two statements prepared once. It returns the first
// failing Status and leaves rows already inserted to the caller's transaction.
Status insertNotes(const QSqlDatabase& db, const Deck& deck, qint64 did, qint64 nowMs,
                   qint64 nowSeconds) {
    sqlite::Statement note(db, QStringLiteral("INSERT INTO notes VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    sqlite::Statement card(
        db, QStringLiteral("INSERT INTO cards VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // U+001F separates fields in flds.
    const QChar separator(0x1f);
    for (qsizetype i = 0; i < deck.notes.size(); ++i) {
        const Note& n = deck.notes.at(i);
        // The separator inside a field would split it into two.
        QStringList fields = n.fields;
        for (QString& field : fields) {
            // Only the copy is changed; the Deck stays as passed.
            field.remove(separator);
        }
        // Note ids step by one from nowMs, e.g. with nowMs = 1700000000000 three notes get ids
        // ...000, ...001 and ...002.
        const qint64 nid = nowMs + i;
        // value() gives an empty string when fields is short, so a note without a Word still
        // inserts.
        const QString first = fields.value(Word);
        // Columns in table order: id, guid, mid, mod in seconds, usn -1, empty tags, flds, sfld as
        // the stripped Word, csum of the Word, flags 0, empty data.
        if (const Status done = note.run({nid, n.guid, noteTypeId(), nowSeconds, -1, QString(""),
                                          fields.join(separator), stripHtml(first),
                                          fieldChecksum(first), 0, QString("")});
            !done) {
            return done;
        }
        // The second card only when its front has something to ask.
        const int cards = n.fields.value(Meaning).isEmpty() ? 1 : 2;
        for (int ord = 0; ord < cards; ++ord) {
            // Card ids advance by two per note so one note's cards never collide with the next
            // note's: note 0 gets nowMs and nowMs+1, note 1 gets nowMs+2 and nowMs+3.
            const qint64 cid = nowMs + 2 * i + ord;
            // New cards, due in the deck's order.
            if (const Status done =
                    card.run({cid, nid, did, ord, nowSeconds, -1, 0, 0, static_cast<qint64>(i + 1),
                              0, 0, 0, 0, 0, 0, 0, 0, QString("")});
                !done) {
                return done;
            }
        }
    }
    return Status::success();
}

} // namespace

Status writeCollection(const Deck& deck, const QString& path) {
    // Each call takes a new connection name from an atomic counter, so concurrent or repeated
    // calls never share one.
    static std::atomic<int> serial = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // One instant serves every id, mod and crt in this collection.
    const qint64 nowSeconds = nowMs / 1000;
    const qint64 did = deckId(deck.name);
    Status written;
    {
        // The connection and the transaction live only in this block, so both are destroyed before
        // written is returned.
        sqlite::Connection connection(QStringLiteral("ankideck-%1").arg(serial++));
        if (const Status opened = connection.open(path); !opened) {
            return opened;
        }
        const QSqlDatabase db = connection.database();
        // The tables are made before the transaction begins.
        if (const Status made = sqlite::execAll(db, kSchema); !made) {
            return made;
        }
        sqlite::Transaction transaction(db);
        if (!transaction.begun()) {
            // The Status from begun() carries the reason for the failure.
            return transaction.begun();
        }
        // nextPos continues after the due positions 1 to n given to the cards; curDeck and
        // activeDecks select the exported deck.
        const QJsonObject conf{{"nextPos", static_cast<qint64>(deck.notes.size() + 1)},
                               {"estTimes", true},
                               {"activeDecks", QJsonArray{did}},
                               {"sortType", "noteFld"},
                               {"timeLim", 0},
                               {"sortBackwards", false},
                               {"addToCur", true},
                               {"curDeck", did},
                               {"newBury", true},
                               {"newSpread", 0},
                               {"dueCounts", true},
                               {"curModel", QString::number(noteTypeId())},
                               {"collapseTime", 1200}};
        const QString mid = QString::number(noteTypeId());
        const QJsonObject models{{mid, noteType(did, nowSeconds)}};
        // The Default deck with id 1 is listed next to the exported deck.
        const QJsonObject decks{
            {QStringLiteral("1"), deckJson(1, QStringLiteral("Default"), nowSeconds)},
            {QString::number(did), deckJson(did, deck.name, nowSeconds)}};
        // dconf holds only options group 1.
        const QJsonObject dconf{{QStringLiteral("1"), deckOptions(nowSeconds)}};
        // The collection was created at the start of today (seconds).
        const qint64 created = QDateTime(now.date(), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        // The single col row has id 1, then crt, mod and scm in milliseconds, ver 11, dty, usn and
        // ls 0, the four JSON columns and an empty tags object.
        if (const Status done = sqlite::exec(
                db, QStringLiteral("INSERT INTO col VALUES (1,?,?,?,?,0,0,0,?,?,?,?,?)"),
                {created, nowMs, nowMs, kSchemaVersion, compact(conf), compact(models),
                 compact(decks), compact(dconf), QStringLiteral("{}")});
            !done) {
            return done;
        }
        if (const Status done = insertNotes(db, deck, did, nowMs, nowSeconds); !done) {
            return done;
        }
        // Reached only when every insert succeeded; the commit's Status is what the call returns.
        written = transaction.commit();
    }
    return written;
}

} // namespace ankideck
