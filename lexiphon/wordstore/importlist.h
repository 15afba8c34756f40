#pragma once

#include "lexiphon/wordstore/worddb.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class Prompts;
class VoiceIndex;
struct Settings;

// One word read from a word-list file, its word already cleaned for storing.
struct ImportEntry {
    QString word;
    QString mean;
    QString sample;
    bool operator==(const ImportEntry&) const = default;
};

// The highest list number an import may give.
inline constexpr int kImportLimit = 7999;
// Byte layout of a GDS word list: a header, then fixed records.
inline constexpr int kGdsHeaderSize = 290;
inline constexpr int kGdsRecordSize = 128;

// cleanword, and every "+" deleted.
QString importword(const QString& word);
// True when the path's last four characters are ".GDS" in any letter case.
bool isGdsPath(const QString& path);

// The entries of a TXT word list, in file order (see importlist.cpp for the
// line rules). A word still pending at the end is dropped.
QList<ImportEntry> parseWordListText(const QString& text);
// The entries of a whole GDS file (header included); a cut-short record adds nothing.
QList<ImportEntry> parseGdsFile(const QByteArray& bytes);

// The recording the voice index names for the word in the section, "" when
// there is none. The path is used as the index gives it.
QString findvoice(const VoiceIndex& index, const QString& section, const QString& word);

// What the window sees of a running import. Every member may be left empty.
struct ImportObserver {
    // The import is about to store words: drop unsaved edits, disable the
    // controls, show the panel with its first status text.
    std::function<void()> started;
    // A new text for the panel's status line (Label16).
    std::function<void(const QString&)> status;
    // The word now being stored (Label18).
    std::function<void(const QString&)> storing;
    // Lets pending window events run; called after every entry.
    std::function<void()> yield;
    // The import is over (whatever the outcome): hide the panel, enable the controls.
    std::function<void()> finished;
};

// The example search over the new rows, given the row count before the
// import. Hand one in only while the example database is open.
using ExampleSearch = std::function<void(int rowsBefore)>;

struct ImportResult {
    // ListUnread: the word list could not be read before any word was stored
    // (`error` says why); the caller says so as for its other reads.
    enum class Outcome { Done, LimitReached, ReadFailed, StoreFailed, ListUnread };
    Outcome outcome = Outcome::Done;
    int rowsBefore = 0;
    int stored = 0;
    QString error;
    // When set, the caller rebuilds the list from `relistQuery` without
    // renumbering, keeps it as the list's query and takes `listOrder` as the
    // run order.
    bool relist = false;
    ListQuery relistQuery = ListQuery::MatchAsc;
    ListOrder listOrder = ListOrder::WordAscending;
};

// Appends the words of a TXT or GDS file to the word table, with their
// recordings from the three voice indexes of the settings. Every row stored
// before a failure stays stored.
ImportResult importlist(const QString& path, WordDb& db, const Settings& settings, Prompts& prompts,
                        const ImportObserver& observer = {},
                        const ExampleSearch& searchsamplea = {});
