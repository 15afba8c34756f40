/*
 * Holds parts shared by the speech layer: the curve from rate to speed, the voice folders, a
 * counter that changes with the program folder, the fixed list of engines, and the splitting of
 * long text into pieces.
 */
#include "platform/speech/engine.h"

#include "platform/folders/folders.h"
#include "platform/speech/commandvoice.h"
#include "platform/speech/espeakengine.h"
#include "platform/speech/festivalengine.h"
#include "platform/speech/fliteengine.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace speech {

namespace {

// Guards the program folder and the version; voiceFolders copies the folder under the lock and
// does everything else outside it.
std::mutex g_folderLock;
QString g_programFolder; // empty: $LEXIPHON_HOME
// Raised only when the folder actually changes, so callers can compare versions to learn whether
// the voice folders may differ.
int g_foldersVersion = 0;

// Where a piece may end: after a sentence's end mark and the spaces after
// it, or after a line break.
const QRegularExpression& sentenceEnd() {
    // The mark must be followed by whitespace, so "3.5" is not a boundary; closing quotes and
    // brackets stay with the sentence they end.
    static const QRegularExpression re(
        QStringLiteral("[.!?;:\\x{3002}\\x{FF01}\\x{FF1F}\\x{FF1B}]+[\"')\\]]*\\s+|\\n\\s*"));
    return re;
}

// A sentence longer than maxChars in pieces: at the last space or comma
// that fits, else cut.
void splitSentence(QString sentence, qsizetype maxChars, QStringList& pieces) {
    while (sentence.size() > maxChars) {
        qsizetype cut = -1;
        // With maxChars 100, this looks at characters 99 down to 25 and cuts after the space or
        // comma, which stays with the left piece; with no such character, it cuts at 100.
        for (qsizetype i = maxChars; i > maxChars / 4 && cut < 0; --i) {
            const QChar c = sentence.at(i - 1);
            if (c.isSpace() || c == QLatin1Char(',') || c == QChar(0xFF0C)) {
                cut = i;
            }
        }
        cut = cut < 0 ? maxChars : cut;
        pieces << sentence.left(cut);
        sentence = sentence.mid(cut);
    }
    pieces << sentence;
}

} // namespace

double speedOfRate(int rate) {
    // Rate 0 gives 1, 5 gives about 1.732, 10 gives 3 and -10 gives 1/3; rates beyond ±10 count as
    // ±10.
    return std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
}

void setProgramFolder(const QString& folder) {
    std::lock_guard lock(g_folderLock);
    if (folder != g_programFolder) {
        g_programFolder = folder;
        ++g_foldersVersion;
    }
}

int voiceFoldersVersion() {
    std::lock_guard lock(g_folderLock);
    return g_foldersVersion;
}

QStringList voiceFolders() {
    QString home;
    {
        std::lock_guard lock(g_folderLock);
        home = g_programFolder;
    }
    if (home.isEmpty()) {
        home = qEnvironmentVariable("LEXIPHON_HOME");
    }
    QStringList list;
    if (!home.isEmpty()) {
        list << folders::joinPath(home, QStringLiteral("voices"));
    }
    list << folders::joinPath(folders::dataFolder(), QStringLiteral("voices"))
         << folders::joinPath(folders::installedDataFolder(), QStringLiteral("voices"));
    // The first occurrence is kept, so the order home, data, installed holds.
    list.removeDuplicates();
    return list;
}

const QList<Engine*>& engines() {
    static const QList<Engine*> list{&espeakEngine(), &festivalEngine(), &fliteEngine(),
                                     &commandEngine()};
    return list;
}

QStringList textPieces(const QString& text, qsizetype maxChars) {
    // This includes empty text, which gives one empty piece.
    if (text.size() <= maxChars) {
        return {text};
    }
    QStringList sentences;
    qsizetype from = 0;
    for (auto it = sentenceEnd().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Each sentence keeps its end mark and trailing whitespace, so the pieces joined in order
        // give the text back.
        sentences << text.mid(from, m.capturedEnd() - from);
        from = m.capturedEnd();
    }
    sentences << text.mid(from);
    QStringList pieces;
    QString piece;
    for (const QString& sentence : sentences) {
        // With maxChars 100, a 70-character piece followed by a 40-character sentence is emitted,
        // and the sentence starts a new piece.
        if (!piece.isEmpty() && piece.size() + sentence.size() > maxChars) {
            pieces << piece;
            piece.clear();
        }
        if (sentence.size() > maxChars) {
            splitSentence(sentence, maxChars, pieces);
        } else {
            piece += sentence;
        }
    }
    if (!piece.isEmpty()) {
        pieces << piece;
    }
    return pieces;
}

} // namespace speech
