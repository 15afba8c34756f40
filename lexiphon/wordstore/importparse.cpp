// Reading word-list files into entries; no database, no windows.
#include "lexiphon/wordstore/importlist.h"

#include "lexiphon/wordstore/wordrecord.h"
#include "platform/textcodec/textcodec.h"

#include <algorithm>

namespace {

// Only the space character counts as blank here; a tab stays part of the text.
QStringView trimSpaces(QStringView s) {
    while (!s.isEmpty() && s.front() == u' ') {
        s = s.sliced(1);
    }
    while (!s.isEmpty() && s.back() == u' ') {
        s.chop(1);
    }
    return s;
}

void countEntry(ImportCounts& counts, const ImportEntry& e) {
    ++(e.mean.isEmpty() ? counts.withoutMeaning : counts.withMeaning);
}

// The pending word, meaning and example of a TXT list, and which lines gave
// them: a line counts as read when what it gave goes into an entry.
// A word or text as stored, trimmed again after importtext: a tab at either
// end became a space, and a dropped control character may bare one, which a
// list written back and read again would lose.
QString storedWord(const QString& word) {
    return trimSpaces(importword(word)).toString();
}
QString storedText(const QString& text) {
    return trimSpaces(importtext(text)).toString();
}

class TxtReader {
  public:
    explicit TxtReader(WordList& out) : out_(out) {}

    void line(QStringView raw) {
        const QStringView l = trimSpaces(raw);
        if (l.isEmpty()) {
            return;
        }
        ++lines_;
        if (l.front() == u'&') {
            if (!w_.isEmpty()) {
                complete();
            }
            return;
        }
        const qsizetype p = l.indexOf(u'=');
        const qsizetype q = l.indexOf(u"--");
        if (p >= 0 || q >= 0) {
            separated(l, p, q);
        } else if (w_.isEmpty()) {
            w_ = l.toString();
            wLine_ = lines_;
        } else if (l.front() == u'\\') {
            // A continuation adds to the meaning; the meaning line that may
            // follow replaces it again.
            m_ += QLatin1Char(',') + l.sliced(1).toString();
            mLines_ << lines_;
        } else {
            m_ = l.toString();
            mLines_ = {lines_};
            complete();
        }
    }

    // Every line that went into no entry was skipped.
    void finish() { out_.counts.skipped = lines_ - readLines_; }

  private:
    static QString part(QStringView l, qsizetype from, qsizetype to) {
        return trimSpaces(l.sliced(from, to - from)).toString();
    }

    // A value the layout does not name keeps its pending content.
    void separated(QStringView l, qsizetype p, qsizetype q) {
        const qsizetype end = l.size();
        const bool namesMeaning = p >= 0;
        const bool namesExample = q >= 0;
        if (p >= 0 && q >= 0 && p < q) {
            w_ = part(l, 0, p);
            m_ = part(l, p + 1, q);
            e_ = part(l, q + 2, end);
        } else if (p >= 0 && q >= 0) {
            w_ = part(l, 0, q);
            e_ = part(l, q + 2, p);
            m_ = part(l, p + 1, end);
        } else if (p >= 0) {
            w_ = part(l, 0, p);
            m_ = part(l, p + 1, end);
        } else {
            w_ = part(l, 0, q);
            e_ = part(l, q + 2, end);
        }
        wLine_ = lines_;
        if (namesMeaning) {
            mLines_ = {lines_};
        }
        if (namesExample) {
            eLine_ = lines_;
        }
        if (!w_.isEmpty()) {
            complete();
        }
    }

    void complete() {
        out_.entries.append({storedWord(w_), storedText(m_), storedText(e_)});
        countEntry(out_.counts, out_.entries.back());
        // The lines behind the word, the meaning (a continuation line counts
        // only while the meaning still holds its text), the example and the
        // line that completes the entry; one line may give several.
        QList<int> read = mLines_;
        read << wLine_ << eLine_ << lines_;
        read.removeAll(0);
        std::sort(read.begin(), read.end());
        readLines_ += static_cast<int>(std::unique(read.begin(), read.end()) - read.begin());
        w_.clear();
        m_.clear();
        e_.clear();
        wLine_ = 0;
        mLines_.clear();
        eLine_ = 0;
    }

    WordList& out_;
    QString w_;
    QString m_;
    QString e_;
    // Lines are numbered from 1 among the non-empty ones; 0 is none.
    int lines_ = 0;
    int readLines_ = 0;
    int wLine_ = 0;
    QList<int> mLines_;
    int eLine_ = 0;
};

// The bytes up to the first NUL, read as GBK, without surrounding spaces.
QString gdsField(const QByteArray& bytes, qsizetype offset, qsizetype width) {
    QByteArray field = bytes.mid(offset, width);
    const qsizetype nul = field.indexOf('\0');
    if (nul >= 0) {
        field.truncate(nul);
    }
    return trimSpaces(textcodec::fromGbk(field)).toString();
}

} // namespace

QString importtext(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\t') {
            out += u' ';
        } else if (c.category() != QChar::Other_Control) {
            out += c;
        }
    }
    return out;
}

QString importword(const QString& word) {
    QString out = importtext(cleanword(word));
    out.remove(QLatin1Char('+'));
    return out;
}

bool isGdsPath(const QString& path) {
    return path.right(4).toUpper() == QLatin1String(".GDS");
}

WordList readTxtList(const QString& text) {
    WordList out;
    out.format = WordListFormat::Txt;
    TxtReader reader(out);
    // Lists made on this system may end their lines in a lone CR or LF.
    for (const QString& line : textcodec::splitLines(text)) {
        reader.line(line);
    }
    reader.finish();
    return out;
}

QList<ImportEntry> parseWordListText(const QString& text) {
    return readTxtList(text).entries;
}

WordList readGdsList(const QByteArray& bytes) {
    WordList out;
    out.format = WordListFormat::Gds;
    qsizetype at = kGdsHeaderSize;
    for (; at + kGdsRecordSize <= bytes.size(); at += kGdsRecordSize) {
        const QString w = gdsField(bytes, at, 30);
        const QString m = gdsField(bytes, at + 60, 40);
        if (!w.isEmpty() && w != QLatin1String("\r\n")) {
            out.entries.append({storedWord(w), storedText(m), QString()});
            countEntry(out.counts, out.entries.back());
        } else if (!m.isEmpty()) {
            ++out.counts.skipped; // a meaning without its word; an unused record is not counted
        }
    }
    if (at < bytes.size() && !gdsField(bytes, at, 30).isEmpty()) {
        ++out.counts.skipped; // a word in a record the end of the file cuts short
    }
    return out;
}

QList<ImportEntry> parseGdsFile(const QByteArray& bytes) {
    return readGdsList(bytes).entries;
}
