/*
 * Builds the speech engine's markup for mixed English and Chinese text and renders markup to WAV
 * files or bytes. switchedBody walks a text and inserts rate and voice tags where it passes
 * between Latin letters and double-byte characters, leaving anything inside tags alone, and
 * maketxt puts the English switch in front. chinesemean and chinesesample pick out the Chinese of
 * a meaning or an example, and the substitution helpers apply the settings' tables before a text
 * is spoken.
 */
#include "lexiphon/generation/speechrender.h"

#include "lexiphon/settings/voices.h"
#include "platform/folders/folders.h"
#include "platform/textcodec/textcodec.h"

namespace {

// ASCII letters only; accented letters count as neither letter nor digit.
bool isLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Closes each run of double-byte characters in chinesemean.
const QChar kFullStop(0x3002); // 。

} // namespace

QString rateTag(int rate) {
    return QStringLiteral("<rate absspeed=\"%1\">").arg(rate);
}

QString voiceTag(const QString& name) {
    return QStringLiteral("<voice required=\"name=%1\">").arg(name.trimmed());
}

QString englishSwitch(const Settings& s) {
    return rateTag(s.EnTTSRate) + voiceTag(s.VOICE1);
}

QString chineseSwitch(const Settings& s) {
    return rateTag(s.ChTTSRate) + voiceTag(s.VOICEC);
}

QString silentPause() {
    return QStringLiteral("<volume level=\"0\">p</volume>");
}

namespace {

// Example "go 去": at 去 the previous character is a space, neither letter nor digit, so the Chinese
// switch and a silent pause go before it. From a '<' up to the matching '>' no switch is inserted.
QString switchedBody(const QString& text, const Settings& s) {
    QString body;
    bool insideTag = false;
    bool inEnglish = true;
    bool inChinese = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'<') {
            insideTag = true;
        }
        if (inEnglish && !insideTag && textcodec::isDoubleByte(c)) {
            body += chineseSwitch(s);
            if (i > 0 && !isLetter(text[i - 1]) && !isDigit(text[i - 1])) {
                body += silentPause();
            }
            inEnglish = false;
            inChinese = true;
        }
        // In Chinese only a letter switches back, so digits and punctuation stay with the Chinese
        // voice; the pause is added unless a double-byte character directly precedes the letter. i
        // is at least 1 here, because Chinese is entered only after some character has been read.
        if (inChinese && !insideTag && isLetter(c)) {
            body += englishSwitch(s);
            if (!textcodec::isDoubleByte(text[i - 1])) {
                body += silentPause();
            }
            inChinese = false;
            inEnglish = true;
        }
        body += c;
        if (c == u'>') {
            insideTag = false;
        }
    }
    return body;
}

} // namespace

QString maketxt(const QString& text, const Settings& s) {
    // With the no-Chinese-voice setting the text is passed through without switches.
    const QString body =
        s.VOICEC.trimmed() == QLatin1String(kNoChineseVoice) ? text : switchedBody(text, s);
    // Only text whose own markup opens with a voice tag is left without a prefix; a switched body
    // opens with a rate tag, so it still gets one.
    if (body.startsWith(QLatin1String("<voice"))) {
        return body;
    }
    return englishSwitch(s) + rateTag(s.EnTTSRate) + body;
}

QString englishMarkup(const QString& text, const Settings& s) {
    return englishSwitch(s) + text;
}

QString chineseMarkup(const QString& text, const Settings& s) {
    return chineseSwitch(s) + text;
}

// Example "a 去 b 来" gives "去。来": each run of double-byte characters ends with a full stop once a
// different character follows, and the last run gets none.
QString chinesemean(const QString& text) {
    QString result;
    bool inRun = false;
    for (const QChar c : text) {
        if (textcodec::isDoubleByte(c)) {
            result += c;
            inRun = true;
        } else if (inRun) {
            result += kFullStop;
            inRun = false;
        }
    }
    return result;
}

// A letter ends a Chinese stretch; other characters after Chinese are kept. Example "go 去, 1 a"
// gives "去, 1 ".
QString chinesesample(const QString& text) {
    QString result;
    bool inChinese = false;
    for (const QChar c : text) {
        if (isLetter(c)) {
            inChinese = false;
        } else if (textcodec::isDoubleByte(c)) {
            inChinese = true;
            result += c;
        } else if (inChinese) {
            result += c;
        }
    }
    return result;
}

QString applySubstitutions(const QString& text, const SubstitutionTable& table) {
    QString result = text;
    for (const auto& [from, to] : table) {
        // An empty pattern would insert the replacement between every pair of characters. Pairs
        // apply in table order, so later ones see the results of earlier ones.
        if (!from.isEmpty()) {
            result.replace(from, to, Qt::CaseSensitive);
        }
    }
    return result;
}

QString substituteWord(const QString& text, const Settings& s) {
    return applySubstitutions(text, s.SLCtable);
}

QString substituteMeaning(const QString& text, const Settings& s) {
    const QString result = applySubstitutions(text, s.SLCtable);
    // The second table applies only when WLC is on and has at least two entries, and only after
    // the first table.
    return s.WLC && s.WLCtable.size() >= 2 ? applySubstitutions(result, s.WLCtable) : result;
}

namespace {

int formatPositionOf(const Settings& s, int language) {
    return language == kLanguageChinese ? s.CnAudioFormat : s.EnAudioFormat;
}

} // namespace

Status ttswav(const speech::Voice& voice, const Settings& s, const QString& tempFolder,
              const QString& name, const QString& markup, int language) {
    // Empty markup succeeds without writing any file.
    if (markup.isEmpty()) {
        return Status::success();
    }
    const QString path = folders::joinPath(tempFolder, name + QStringLiteral(".wav"));
    return voice.speakToFile(markup, path, audioFormatType(formatPositionOf(s, language)));
}

Result<QByteArray> ttsbytes(const speech::Voice& voice, const Settings& s, const QString& markup,
                            int language) {
    return voice.speakToWav(markup, audioFormatType(formatPositionOf(s, language)));
}

void setaudioformat1(speech::Voice& voice, const Settings& s, int language) {
    voice.setOutputFormatType(audioFormatType(formatPositionOf(s, language)));
}

Status renderTextToFile(const speech::Voice& voice, const QString& text, Settings s,
                        const QString& path, int formatPosition) {
    // The settings are taken by value, so the installed-voice adjustment changes only this copy.
    s = withInstalledVoices(std::move(s));
    return voice.speakToFile(maketxt(text, s), path, audioFormatType(formatPosition));
}
