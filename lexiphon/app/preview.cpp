/*
 * Decides what each "T" button of the details panel does, without making any sound itself.
 * previewOf picks a helper by the part. A helper plays the recording named in the part's sound box
 * when that file exists. Otherwise it turns the typed text into speech markup, using the settings'
 * substitutions and voices. Each result also names the language whose audio format the panel sets
 * on the voice before it plays or speaks.
 */
#include "lexiphon/app/preview.h"

#include "lexiphon/generation/speechrender.h"
#include "lexiphon/wordstore/memaid.h"

#include <QFileInfo>
#include <cmath>

namespace {

bool hasChineseVoice(const Settings& s) {
    return s.VOICEC != QLatin1String(kNoChineseVoice);
}

// The path is trimmed to match the check in usableVoiceFile. A formatLanguage of 0 tells the panel
// to leave the voice's output format alone.
Preview play(const QString& box, int formatLanguage = 0) {
    Preview p;
    p.action = Preview::Action::Play;
    p.formatLanguage = formatLanguage;
    p.recording = box.trimmed();
    return p;
}

Preview speak(const QString& markup, int formatLanguage) {
    Preview p;
    p.action = Preview::Action::Speak;
    p.formatLanguage = formatLanguage;
    p.markup = markup;
    return p;
}

// English text: mixed-language markup when ECTTS is on, else the English voice.
QString englishPreview(const QString& text, const Settings& s) {
    return s.ECTTS ? maketxt(text, s) : englishMarkup(text, s);
}

// The word uses the English format whether its recording is played or its text is spoken.
Preview wordPreview(const PreviewBoxes& b, const Settings& s) {
    if (usableVoiceFile(b.wordSound)) {
        return play(b.wordSound, kLanguageEnglish);
    }
    return speak(englishPreview(substituteWord(b.word, s), s), kLanguageEnglish);
}

Preview meaningPreview(const PreviewBoxes& b, const Settings& s, const MemAidDb& memAids) {
    if (usableVoiceFile(b.meanSound)) {
        // A meaning recording plays with formatLanguage 0, so the format is not changed for it.
        return play(b.meanSound);
    }
    QString m = b.mean;
    // The mnemonic text is appended only when a memory-aid setting is on and MemAid.db is open.
    // The lookup uses the trimmed word.
    if ((s.MemAid || s.MemRoot) && memAids.memaidready()) {
        m += previewMemAid(s, memAids.lookupmemaid(b.word.trimmed(), s.MemRoot));
    }
    m = substituteMeaning(m, s);
    QString markup;
    // By default only the Chinese part of the meaning is spoken, by the Chinese voice. With
    // MeanAll, mixed markup of the whole meaning replaces it. With neither, the markup stays
    // empty, and empty markup only cuts off speech in progress.
    if (!chinesemean(m).isEmpty() && hasChineseVoice(s)) {
        markup = chineseMarkup(chinesemean(m), s);
    }
    if (s.MeanAll) {
        markup = maketxt(m, s);
    }
    return speak(markup, kLanguageChinese);
}

Preview examplePreview(const PreviewBoxes& b, const Settings& s) {
    if (usableVoiceFile(b.sampleSound)) {
        Preview p = play(b.sampleSound);
        // Playing starts at the leading number of the start box. The stop comes from the end box,
        // and there is none when that box reads 0.
        p.start = leadingNumber(b.startTime);
        p.stopTime = exampleStopTime(b.endTime);
        return p;
    }
    return speak(englishPreview(b.sample, s), kLanguageEnglish);
}

Preview translationPreview(const PreviewBoxes& b, const Settings& s) {
    if (usableVoiceFile(b.sampleSoundCn)) {
        return play(b.sampleSoundCn);
    }
    // With no Chinese voice or no Chinese part in the example, the action stays Nothing. The
    // Chinese format is still set, so the voice output changes even though nothing is spoken.
    Preview p;
    p.formatLanguage = kLanguageChinese;
    const QString chinese = chinesesample(b.sample);
    if (hasChineseVoice(s) && !chinese.isEmpty()) {
        p = speak(chineseMarkup(chinese, s), kLanguageChinese);
    }
    return p;
}

} // namespace

bool usableVoiceFile(const QString& box) {
    const QString path = box.trimmed();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString previewMemAid(const Settings& s, const MemAidEntry& found) {
    if (!found.found) {
        return {};
    }
    const QString breakLine = QStringLiteral("。\r\n");
    QString text;
    if (s.MemAid) {
        text += breakLine + QStringLiteral("助记：") + found.memorization + QStringLiteral("。");
    }
    // The root part is added only when the lookup also found a root. Each part begins with
    // breakLine, so both parts give two "。\r\n" openings.
    if (s.MemRoot && found.rootfound) {
        text += breakLine + QStringLiteral("词根：") + found.root + QStringLiteral("，") +
                found.rootchinese;
    }
    return text;
}

std::optional<int> exampleStopTime(const QString& endBox) {
    const double end = leadingNumber(endBox);
    // An end of 0 means no stop. With the default rounding, 2.5 gives 2 and 3.5 gives 4.
    if (end == 0) {
        return std::nullopt;
    }
    // The default rounding mode rounds half to even.
    return int(std::nearbyint(end));
}

Preview previewOf(PreviewPart part, const PreviewBoxes& boxes, const Settings& s,
                  const MemAidDb& memAids) {
    switch (part) {
    case PreviewPart::Word:
        return wordPreview(boxes, s);
    case PreviewPart::Meaning:
        return meaningPreview(boxes, s, memAids);
    case PreviewPart::Example:
        return examplePreview(boxes, s);
    case PreviewPart::Translation:
        return translationPreview(boxes, s);
    }
    // Reached only for a value outside the enum, and gives a preview that does nothing.
    return {};
}
