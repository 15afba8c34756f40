#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

class Prompts;

// The check of the engine's voice index and its repair.
namespace sonrel {

enum class IndexCheck {
    Passed,         // the word section has entries
    Repaired,       // a "[word]" header was put in front of the old lines
    Missing,        // no such file
    Declined,       // the user did not want the repair
    BackupInTheWay, // INDEX.bak exists already: nothing was changed
    RepairFailed,   // the new index could not be written: the old one is back
};

inline bool usable(IndexCheck c) {
    return c == IndexCheck::Passed || c == IndexCheck::Repaired;
}

// Checks that the index has entries in its "word" section. When it has none,
// asks whether to repair it: the file is renamed to INDEX.bak (its bytes kept)
// and written anew as "[word]" followed by every old line, CR LF ended. Ends
// with the outcome message (settings done, or real voice unusable).
//
// A failure after the rename (the new index cannot be written) puts the
// backup back under the index's name and says so; the index is never left
// missing or half written.
IndexCheck isfileok(const QString& indexPath, Prompts& prompts);

// The new index: "[word]", then every line of the old bytes unchanged, each
// ended by CR LF (a UTF-8 byte-order mark stays in front).
QByteArray repairedIndex(const QByteArray& old);

// The same, made a piece of the old bytes at a time (any cut of them gives
// the same bytes), so that the repair of a large index takes little memory.
class IndexRepair {
  public:
    // The new bytes that the next piece of the old ones gives.
    QByteArray feed(QByteArrayView piece);
    // The new bytes after the last piece.
    QByteArray finish();

  private:
    QByteArray start(QByteArrayView head);
    QByteArray lines(QByteArrayView bytes);

    QByteArray head_; // the first bytes, while they may be the start of a UTF-8 mark
    bool started_ = false;
    bool lineOpen_ = false; // bytes of a line without its end yet
    bool afterCr_ = false;  // the last byte was a CR: an LF next belongs to it
};

// Why "添加自定义语音" refuses the index (a message and its title): a missing
// file, no section, or a section other than one "word" section.
struct Refusal {
    QString text;
    QString title;
};
std::optional<Refusal> addVoiceRefusal(const QString& indexPath);

} // namespace sonrel
