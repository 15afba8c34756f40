#pragma once

#include "lexiphon/settings/settings.h"
#include "platform/speech/voice.h"

#include <QList>
#include <QString>

// Speech markup of the generation engine: which voice and rate speak which
// part of a text, and the two ways of sending markup to the voice.

// Language codes of the audio operations.
inline constexpr int kLanguageEnglish = 1;
inline constexpr int kLanguageChinese = 2;

QString rateTag(int rate);                // <rate absspeed="n">
QString voiceTag(const QString& name);    // <voice required="name=...">, name trimmed
QString englishSwitch(const Settings& s); // rate and voice of the English voice
QString chineseSwitch(const Settings& s);
QString silentPause(); // the letter p at volume 0: a short gap at a change of language

// Mixed-language markup: switches to the Chinese voice before each run of
// double-byte characters and back at the next letter.
QString maketxt(const QString& text, const Settings& s);
QString englishMarkup(const QString& text, const Settings& s);
QString chineseMarkup(const QString& text, const Settings& s);

// The Chinese of a meaning: each run of double-byte characters, closed by "。"
// when a single-byte character follows it.
QString chinesemean(const QString& text);
// The Chinese of an example sentence, with the separators that follow Chinese.
QString chinesesample(const QString& text);

// Replaces every occurrence of each left side, pair by pair in table order.
QString applySubstitutions(const QString& text, const SubstitutionTable& table);
QString substituteWord(const QString& text, const Settings& s);
// SLCtable, then WLCtable when WLC is on and the table holds two pairs or more.
QString substituteMeaning(const QString& text, const Settings& s);

// Renders the markup into tempFolder/name.wav in the audio format of the
// language. Empty markup does nothing (an older file stays). Fails when the
// voice cannot speak it or the file cannot be written.
Status ttswav(const speech::Voice& voice, const Settings& s, const QString& tempFolder,
              const QString& name, const QString& markup, int language);
// The bytes ttswav writes, kept in memory; markup must not be empty.
Result<QByteArray> ttsbytes(const speech::Voice& voice, const Settings& s, const QString& markup,
                            int language);
// Sets the preview output of the voice to the audio format of the language.
void setaudioformat1(speech::Voice& voice, const Settings& s, int language);

// For the command line: maketxt(text) rendered by the voice into a file in the
// format at the given position of AudioFormatList. Unset voice names are
// resolved against the installed voices.
Status renderTextToFile(const speech::Voice& voice, const QString& text, Settings s,
                        const QString& path, int formatPosition);
