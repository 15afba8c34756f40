/*
 * Defines the default texts, the audio format and bit rate lists, and the lenient parsers that
 * turn stored texts into numbers and substitution tables. defaultSettings fills in both list texts
 * and parses them with parselist, so texts and tables agree from the first start. AudioFormatList
 * is built once, on first use, from nine rates times four depth and channel variants, and
 * audioFormatType maps a list position to a speech format type.
 */
#include "lexiphon/settings/settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

const char* const kDefaultSLCtext = "sb.=somebody;sth.=something;swh.=somewhere;";
const char* const kDefaultWLCtext =
    "adv.=副词;aux.=助;v.=动词;vi.=不及物动词;vt.=及物动词;pron.=代词;n.=名词;a.=形容词;"
    "adj.=形容词;ad.=副词;num.=数词;art.=冠词;prep.=介词;conj.=连词;int.=感叹词;pl.=复数;"
    "sing.=单数;u.=不可数名词;pp.=过去分词;pt.=过去式;abbr.=略语;c.=可数名词;[C]=可数名词;"
    "[U]=不可数名词;";
const char* const kNoChineseVoice = "(No Chinese Voice)";
const char* const kPromptIDX = "请输入英语单词语音库索引文件";
const char* const kPromptIDXCN = "请输入单词中文词意语音库索引文件";
const char* const kPromptIDXSample = "请输入英语例句语音库索引文件";

namespace {

// Sampling rates in kHz as the list names them.
constexpr const char* kRateLabels[] = {"8", "11", "12", "16", "22", "24", "32", "44", "48"};
// Nine rates times four variants each.
constexpr int kFormatCount = 36;
// Position 14 is rate index 3 (14 / 4) with variant 2 (14 % 4), that is "16kHz16BitMono", which is
// type 18.
constexpr int kDefaultFormat = 14;
// SAPI numbers its formats from 8 kHz 8 bit mono = 4 upwards in list order.
constexpr int kFirstFormatType = 4;

} // namespace

const QStringList& AudioFormatList() {
    // A function-local static, so the list is built once, on the first call.
    static const QStringList list = [] {
        QStringList l;
        for (const char* label : kRateLabels) {
            const QString khz = QString::fromLatin1(label) + QStringLiteral("kHz");
            l << khz + "8BitMono" << khz + "8BitStereo" << khz + "16BitMono" << khz + "16BitStereo";
        }
        return l;
    }();
    return list;
}

int audioFormatType(int position) {
    // For example, position 0 gives type 4, and position -1 or 36 gives the default type 18.
    if (position < 0 || position >= kFormatCount) {
        position = kDefaultFormat;
    }
    return position + kFirstFormatType;
}

const QStringList& BitRateList() {
    static const QStringList list = {"16", "24", "32", "40", "48", "56", "64", "96", "128"};
    return list;
}

QString withFinalSemicolon(const QString& text) {
    return text.endsWith(QLatin1Char(';')) ? text : text + QLatin1Char(';');
}

SubstitutionTable parselist(const QString& text, ListKind kind, int minReplacement) {
    SubstitutionTable table;
    QStringList pieces = withFinalSemicolon(text).split(QLatin1Char(';'));
    // After withFinalSemicolon the split always ends in one empty piece: "a=b" becomes "a=b;" and
    // splits to "a=b" and "".
    pieces.removeLast(); // the empty part after the final ";"
    for (const QString& piece : pieces) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        // eq < 1 skips pieces without "=" (-1) or with an empty key (0). The replacement must have
        // at least max(minReplacement, 1) characters, so "x=" is always skipped; "sb.=somebody"
        // has eq 3 and a replacement of 8 characters.
        if (eq < 1 || piece.size() - eq - 1 < std::max(minReplacement, 1)) {
            continue;
        }
        QString replacement = piece.mid(eq + 1);
        if (kind == ListKind::WLC) {
            replacement = QStringLiteral("。") + replacement + QStringLiteral("。");
        }
        table.append({piece.left(eq), replacement});
    }
    return table;
}

double leadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    qsizetype end = i;
    if (end < text.size() && (text.at(end) == '-' || text.at(end) == '+')) {
        ++end;
    }
    bool digits = false;
    bool point = false;
    for (; end < text.size(); ++end) {
        const QChar c = text.at(end);
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return 0;
    }
    const double v = text.mid(i, end - i).toDouble();
    // A digit string too long for a finite double gives 0 rather than infinity.
    return std::isfinite(v) ? v : 0;
}

int leadingInteger(const QString& text) {
    // Truncates toward zero and then clamps into the int range, so the cast cannot overflow:
    // "-2.9" gives -2 and "99999999999" gives the int maximum.
    const double v = std::trunc(leadingNumber(text));
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(v, lo, hi));
}

Settings defaultSettings() {
    Settings s;
    s.SLCtext = QString::fromUtf8(kDefaultSLCtext);
    s.WLCtext = QString::fromUtf8(kDefaultWLCtext);
    s.SLCtable = parselist(s.SLCtext, ListKind::SLC);
    s.WLCtable = parselist(s.WLCtext, ListKind::WLC);
    return s;
}

bool exampleShownThird(ReadingOrder order) {
    return order == ReadingOrder::MeaningThenExample ||
           order == ReadingOrder::WordAgainMeaningThenExample ||
           order == ReadingOrder::MeaningFirst;
}
