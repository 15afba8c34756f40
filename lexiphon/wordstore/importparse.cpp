// Reading word-list files into entries; no database, no windows.
#include "lexiphon/wordstore/importlist.h"

#include "lexiphon/wordstore/wordrecord.h"
#include "platform/textcodec/textcodec.h"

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

// The pending word, meaning and example of a TXT list.
class TxtReader {
  public:
    explicit TxtReader(QList<ImportEntry>& out) : out_(out) {}

    void line(QStringView raw) {
        const QStringView l = trimSpaces(raw);
        if (l.isEmpty()) {
            return;
        }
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
        } else if (l.front() == u'\\') {
            // A continuation adds to the meaning; the meaning line that may
            // follow replaces it again.
            m_ += QLatin1Char(',') + l.sliced(1).toString();
        } else {
            m_ = l.toString();
            complete();
        }
    }

  private:
    static QString part(QStringView l, qsizetype from, qsizetype to) {
        return trimSpaces(l.sliced(from, to - from)).toString();
    }

    // A value the layout does not name keeps its pending content.
    void separated(QStringView l, qsizetype p, qsizetype q) {
        const qsizetype end = l.size();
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
        if (!w_.isEmpty()) {
            complete();
        }
    }

    void complete() {
        out_.append({importword(w_), m_, e_});
        w_.clear();
        m_.clear();
        e_.clear();
    }

    QList<ImportEntry>& out_;
    QString w_;
    QString m_;
    QString e_;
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

QString importword(const QString& word) {
    QString out = cleanword(word);
    out.remove(QLatin1Char('+'));
    return out;
}

bool isGdsPath(const QString& path) {
    return path.right(4).toUpper() == QLatin1String(".GDS");
}

QList<ImportEntry> parseWordListText(const QString& text) {
    QList<ImportEntry> out;
    TxtReader reader(out);
    // Lists made on this system may end their lines in a lone CR or LF.
    for (const QString& line : textcodec::splitLines(text)) {
        reader.line(line);
    }
    return out;
}

QList<ImportEntry> parseGdsFile(const QByteArray& bytes) {
    QList<ImportEntry> out;
    for (qsizetype at = kGdsHeaderSize; at + kGdsRecordSize <= bytes.size(); at += kGdsRecordSize) {
        const QString w = gdsField(bytes, at, 30);
        if (!w.isEmpty() && w != QLatin1String("\r\n")) {
            out.append({importword(w), gdsField(bytes, at + 60, 40), QString()});
        }
    }
    return out;
}
