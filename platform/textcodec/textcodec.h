#pragma once

#include "platform/result/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The "ANSI code page" of the suite is GBK: every text file and registry text
// is written in GBK. Files are read as UTF-8 when they carry a UTF-8 BOM or are
// valid UTF-8 with non-ASCII bytes, otherwise as GBK.
namespace textcodec {

// GBK bytes of the text; a character GBK cannot hold becomes "?".
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

// Whether text that starts with a UTF-16 byte-order mark is read as UTF-16.
enum class Utf16 {
    No,    // the rule above alone: what every older file of the suite was read with
    ByBom, // UTF-16 LE or BE when its BOM comes first (the BOM is dropped), else the rule
};

// Decodes file contents by the rule above (a UTF-8 BOM is dropped).
QString decodeText(const QByteArray& bytes, Utf16 utf16 = Utf16::No);
// True when the bytes start with a UTF-16 byte-order mark (LE or BE).
bool startsWithUtf16Bom(const QByteArray& bytes);
bool looksLikeUtf8(const QByteArray& bytes);

// True when the character's GBK code takes two bytes (counts as Chinese).
bool isDoubleByte(QChar ch);
bool isDoubleByte(const QString& oneCharacter);
// Length of the text in GBK bytes.
int gbkLength(const QString& text);

// How a line break at the very end of a text counts.
enum class FinalBreak {
    EndsLastLine,    // "a\n" is the line "a", "" has no lines: the lines of a text file
    StartsEmptyLine, // "a\n" is "a" and "", "" is one empty line: each break parts two lines
};

// The lines of the text, split at CR LF, a lone CR or a lone LF; the breaks
// themselves are dropped.
QStringList splitLines(const QString& text, FinalBreak finalBreak = FinalBreak::EndsLastLine);

// Whole-file helpers. Reading returns false when the file cannot be opened;
// a write that fails names the file and why.
bool readTextFile(const QString& path, QString* text);
[[nodiscard]] Status writeTextFile(const QString& path, const QString& text);  // GBK, replaces
[[nodiscard]] Status appendTextFile(const QString& path, const QString& text); // GBK, appends

} // namespace textcodec
