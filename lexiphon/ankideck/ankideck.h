#pragma once

#include "platform/result/result.h"

#include <QList>
#include <QString>
#include <QStringList>

// A deck of word notes as an Anki package (.apkg): a zip holding the
// collection "collection.anki2" (SQLite, the legacy schema 11 that Anki 2.1
// and AnkiDroid import), the file "media" (a JSON object from "0", "1", ...
// to the media names) and the media files stored under those numbers.
//
// Every id is derived from a stable value, so that a deck exported again
// and imported updates its notes instead of adding them a second time: the
// note type's id from its name, the deck's from the deck's name, a note's
// GUID from its word.
namespace ankideck {

// The collection's schema version (col.ver).
inline constexpr int kSchemaVersion = 11;
inline constexpr char kDefaultDeckName[] = "Lexiphon";
inline constexpr char kNoteTypeName[] = "Lexiphon word";

// The note type's fields, in their order; the first is the sort field.
enum Field { Word, Meaning, Example, Translation, MemoryAid, WordAudio, ExampleAudio, kFieldCount };
QStringList fieldNames();

// The word as the ids see it: spaces simplified and lower-cased, so that
// "Apple" and "apple " are one note.
QString wordKey(const QString& word);
// Ten characters or fewer of Anki's base91 alphabet, from a hash of wordKey.
QString noteGuid(const QString& word);
// "lexiphon-<hash of wordKey>-<kind>.mp3": ASCII, the same for the same word,
// different for different words and kinds.
QString mediaName(const QString& word, const QString& kind);
qint64 noteTypeId();
qint64 deckId(const QString& deckName);

// Plain text as a field's HTML: escaped, line breaks as <br>, control
// characters (the field separator U+001F among them) dropped.
QString fieldText(const QString& plain);
// "[sound:name]".
QString soundTag(const QString& mediaName);
// A field as Anki sorts and checks it: HTML tags dropped (a sound tag keeps
// its file name), entities decoded.
QString stripHtml(const QString& html);
// The first 8 hex digits of the SHA-1 of the stripped text, as a number.
qint64 fieldChecksum(const QString& html);

struct Note {
    QString guid;
    QStringList fields; // kFieldCount HTML texts (a U+001F in one is dropped)
};

struct MediaFile {
    QString name; // as the fields' sound tags name it
    QString path; // the file that is stored
};

struct Deck {
    QString name = QString::fromLatin1(kDefaultDeckName);
    QList<Note> notes; // in the order the cards are to be learnt
    QList<MediaFile> media;
};

// Writes the collection of the deck as a new SQLite file at path.
[[nodiscard]] Status writeCollection(const Deck& deck, const QString& path);
// Writes the package at path as every output is written
// (folders::OutputFile): under a temporary name beside the file it replaces
// (a link is followed) and renamed over it when it is complete, or copied
// into a FIFO or device; a failure leaves no file of its own behind and says
// why in the system's words.
[[nodiscard]] Status writePackage(const Deck& deck, const QString& path);

} // namespace ankideck
