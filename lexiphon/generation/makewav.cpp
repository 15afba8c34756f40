/*
 * Builds the audio of one word job through an Assembly. For the word, its meaning, its example and
 * the example's translation, it takes a recording or speaks the text, then round-trips each one
 * through the encoder into a WAV; orderFiveExchange and assemble finish the word. makewav runs all
 * of these in run(), while makeparts runs only the word and example steps in parts() and returns
 * their WAVs. A failing word step, exchange or assembly, or memory running out, fails the word. A
 * failed meaning, example or translation is reported and left out.
 */
#include "lexiphon/generation/assembly.h"

#include "lexiphon/generation/lrcwriter.h"
#include "lexiphon/generation/speechrender.h"
#include "lexiphon/generation/wavmerge.h"
#include "lexiphon/generation/workfiles.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/examplefields.h"
#include "platform/encoder/audioheaders.h"
#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

bool Assembly::run() {
    // A word that cannot be built must not leave an older file to pass for it.
    files_.remove(w_);
    // The steps that cannot fail.
    auto always = [](std::function<void()> work) {
        // Turns a step that reports its own problems into one that succeeds.
        return std::function<Status()>([work = std::move(work)] {
            work();
            return Status::success();
        });
    };
    // translationSource must follow exampleSource, which sets translationDone_ when it handled the
    // translation; finishSpeech follows the last text spoken.
    const std::function<Status()> steps[] = {
        [this] { return wordSource(); },
        always([this] { meaningSource(), bar(10); }),
        always([this] { exampleSource(), bar(15); }),
        always([this] { translationSource(), finishSpeech(); }),
        [this] { return wordToWav(); },
        always([this] { meaningToWav(); }),
        always([this] { exampleToWav(); }),
        [this] { return orderFiveExchange(); },
        [this] { return assemble(); },
    };
    // Cancel is checked before each step, the first included, so the word stops between steps.
    for (const auto& step : steps) {
        if (cancelled()) {
            // A cancelled run ends the word at its next step, without a message.
            abandon();
            return false;
        }
        // A failed step ends the word; later steps do not run.
        if (const Status done = guarded(step); !done) {
            abandon(done);
            return false;
        }
    }
    return true;
}

// Memory that runs out (a very long recording, a cap on the process) fails
// the word, not the program.
Status Assembly::guarded(const std::function<Status()>& step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return Failure{QStringLiteral("Not enough memory to build the word ") + shownWord()};
    }
}

// The same steps up to the parts' WAVs; a word that cannot be made leaves its
// example to be made all the same.
WordParts Assembly::parts() {
    WordParts made;
    // Memory running out yields an empty WordParts, with the failure reported under the word stage
    // and w_ removed.
    const Status built = guarded([&] {
        made = partsUnguarded();
        return Status::success();
    });
    if (!built) {
        finishSpeech();
        stage_ = kWordStage;
        report(built.error());
        files_.remove(w_);
        return {};
    }
    return made;
}

WordParts Assembly::partsUnguarded() {
    // partsOnly_ stops exampleSource from speaking a translation; s_.Sample is forced on so that
    // exampleToWav builds the example whatever the settings say.
    partsOnly_ = true;
    s_.Sample = true;
    const QString example = tempFile(QStringLiteral("~sampletmp.wav"));
    files_.remove(w_);
    files_.remove(example);
    WordParts made;
    made.hasExample = !job_.sample.trimmed().isEmpty() || !job_.samplesound.trimmed().isEmpty();
    Status word = wordSource();
    // The example is spoken even when the word failed, so it can still be made.
    if (!cancelled()) {
        exampleSource();
    }
    // finishSpeech comes before the cancel check, so later words can still speak.
    finishSpeech();
    if (cancelled()) {
        files_.remove(w_);
        return {};
    }
    if (word) {
        word = wordToWav();
    }
    if (!word) {
        stage_ = kWordStage;
        report(word.error());
        files_.remove(w_);
    } else {
        made.word = w_;
    }
    if (!cancelled()) {
        exampleToWav();
        made.example = exampleWav_;
    }
    return made;
}

// Later words may speak; the failure, if any, is reported; no part of the
// word's WAV stays.
void Assembly::abandon(const Status& failure) {
    finishSpeech();
    // Only a failing status is reported; a cancel calls abandon() with none and stays silent.
    if (!failure) {
        report(failure.error());
    }
    files_.remove(w_);
}

Status Assembly::speak(const QString& name, const QString& markup, int language) const {
    // awaitSpeech runs before the timer starts, so its wait is not counted as tts time.
    if (c_.awaitSpeech) {
        c_.awaitSpeech();
    }
    return timed(c_.waits ? &c_.waits->tts : nullptr, [&] {
        const QString path = tempFile(name + QStringLiteral(".wav"));
        // A path outside memory is spoken by ttswav into the temp folder. A path in memory stores
        // ttsbytes' WAV in files_, and empty markup there stores nothing.
        if (!files_.inMemory(path)) {
            return ttswav(c_.voice, s_, c_.folders.temp(), name, markup, language);
        }
        if (markup.isEmpty()) {
            return Status::success();
        }
        const Result<QByteArray> wav = ttsbytes(c_.voice, s_, markup, language);
        return wav ? files_.write(path, *wav) : Status(Failure{wav.error()});
    });
}

bool Assembly::tts(const QString& name, const QString& markup, int language, const QString& text) {
    const Status spoken = speak(name, markup, language);
    if (!spoken) {
        report(QStringLiteral("Cannot speak the ") + text + QStringLiteral(" of ") + shownWord() +
               QStringLiteral(": ") + spoken.error());
    }
    return spoken.ok();
}

QString Assembly::shownWord() const {
    // A word of 50 characters shows as its first 40 and an ellipsis, in quotes.
    constexpr qsizetype kShown = 40;
    const QString word =
        job_.word.size() > kShown ? job_.word.left(kShown) + QChar(0x2026) : job_.word;
    return QLatin1Char('"') + word + QLatin1Char('"');
}

// Round trip of one part; a part that fails is reported and left out.
bool Assembly::piece(const QString& in, const QString& out, bool mp3Input, int barEncoded,
                     int barDecoded) {
    // The bar reaches barEncoded midway, and barDecoded only on success.
    const Status done = roundtrip(c_.encoder, s_, c_.folders, files_, in, out, mp3Input, c_.waits,
                                  [this, barEncoded] { bar(barEncoded); });
    if (!done) {
        report(done.error());
        return false;
    }
    bar(barDecoded);
    return true;
}

bool Assembly::recording(const QString& path, const QString& stage, bool whole) {
    // A path that present() rejects is not reported; the caller falls back to speaking the text.
    if (!present(path)) {
        return false;
    }
    const Status checked = encoder::checkRecording(path);
    if (!checked) {
        // The failure is reported under the part's stage, and stage_ is then restored.
        const QString current = std::exchange(stage_, stage);
        report(checked.error());
        stage_ = current;
    } else if (const std::optional<encoder::RecordingDamage> damage =
                   whole ? encoder::recordingDamage(path) : std::nullopt) {
        // A damaged recording that passes the check is still used, after a warning; damage is
        // measured only when whole is set.
        c_.prompts.message(path + QStringLiteral(" is damaged: %1 of %2 seconds used")
                                      .arg(damage->heard, 0, 'f', 2)
                                      .arg(damage->promised, 0, 'f', 2),
                           stage, Prompts::Icon::Warning);
    }
    return checked.ok();
}

Status Assembly::wordSource() {
    // A usable recording wins. An empty word without one leaves wordAudio_ empty, which wordToWav
    // then fails.
    if (recording(job_.wordsound, kWordStage)) {
        wordAudio_ = job_.wordsound;
    } else if (!job_.word.trimmed().isEmpty()) {
        const QString text = substituteWord(job_.word, s_);
        const QString markup = s_.ECTTS ? maketxt(text, s_) : englishMarkup(text, s_);
        if (const Status spoken = speak(QFileInfo(w_).completeBaseName(), markup, kLanguageEnglish);
            !spoken) {
            return Failure{QStringLiteral("Cannot speak the word ") + shownWord() +
                           QStringLiteral(": ") + spoken.error()};
        }
        wordAudio_ = w_;
    }
    bar(5);
    return Status::success();
}

void Assembly::meaningSource() {
    stage_ = kMeaningStage;
    if (recording(job_.meansound, kMeaningStage)) {
        meanAudio_ = job_.meansound;
        return;
    }
    // Chinese markup needs the meaning's Chinese text and a Chinese voice; MeanAll, with a meaning
    // present, replaces it with the whole meaning through maketxt.
    const QString m = substituteMeaning(job_.mean.trimmed(), s_);
    QString markup;
    const QString chinese = chinesemean(m);
    if (!chinese.isEmpty() && s_.VOICEC != QLatin1String(kNoChineseVoice)) {
        markup = chineseMarkup(chinese, s_);
    }
    if (s_.MeanAll && !m.isEmpty()) {
        markup = maketxt(m, s_);
    }
    if (!markup.isEmpty() &&
        tts(QStringLiteral("~meantmp"), markup, kLanguageChinese, QStringLiteral("meaning"))) {
        meanAudio_ = tempFile(QStringLiteral("~meantmp.wav"));
    }
}

void Assembly::exampleSource() {
    stage_ = kExampleStage;
    const QString example = QStringLiteral("example");
    const QString translation = QStringLiteral("example's translation");
    const QString& sample = job_.sample;
    // whole holds only without start and end times, since a clip uses only part of the file.
    const bool recorded =
        recording(job_.samplesound, kExampleStage, job_.starttime == 0 && job_.endtime == 0);
    if (!recorded && !sample.trimmed().isEmpty()) {
        bool spoken = false;
        if (s_.ECTTS) {
            const ExampleParts split = splitExample(sample);
            // The English part becomes the example and the Chinese part its translation; unless
            // partsOnly_ is set, the translation is spoken and round-tripped in place here.
            if (!split.chinese.isEmpty()) {
                spoken = tts(QStringLiteral("~sampletmp"), maketxt(split.english, s_),
                             kLanguageChinese, example);
                const QString cn = tempFile(QStringLiteral("~samplecn.wav"));
                // The parts alone leave the translation to the text.
                if (!partsOnly_ &&
                    tts(QStringLiteral("~samplecn"), maketxt(split.chinese, s_), kLanguageChinese,
                        translation) &&
                    piece(cn, cn, false, 12, 12)) {
                    translationAudio_ = cn;
                }
            } else {
                spoken = tts(QStringLiteral("~sampletmp"), maketxt(sample, s_), kLanguageEnglish,
                             example);
            }
            // Set whenever ECTTS spoke the example, so translationSource does not speak the
            // translation again.
            translationDone_ = true;
        } else {
            spoken = tts(QStringLiteral("~sampletmp"), englishMarkup(sample, s_), kLanguageEnglish,
                         example);
        }
        if (spoken) {
            exampleAudio_ = tempFile(QStringLiteral("~sampletmp.wav"));
        }
        bar(12);
    } else if (recorded && (job_.starttime != 0 || job_.endtime != 0)) {
        // A start or end time cuts the recording with clip().
        exampleAudio_ = clip();
    } else if (recorded) {
        exampleAudio_ = job_.samplesound;
    }
}

void Assembly::translationSource() {
    // A recorded translation wins over speaking the example's Chinese text.
    if (!s_.ReadSampleCN || translationDone_) {
        return;
    }
    stage_ = kExampleStage;
    const QString cn = tempFile(QStringLiteral("~samplecn.wav"));
    if (recording(job_.samplesoundcn, kExampleStage)) {
        if (piece(job_.samplesoundcn, cn, endsMp3(job_.samplesoundcn), 20, 20)) {
            translationAudio_ = cn;
        }
    } else if (s_.VOICEC != QLatin1String(kNoChineseVoice)) {
        const QString t = chinesesample(job_.sample);
        if (!t.isEmpty() &&
            tts(QStringLiteral("~samplecn"), chineseMarkup(t, s_), kLanguageChinese,
                QStringLiteral("example's translation")) &&
            piece(cn, cn, false, 20, 20)) {
            translationAudio_ = cn;
        }
    }
}

// Asked at the word's turn, so that an earlier word's "always" counts.
bool Assembly::askForceMp3(const QString& path) {
    if (!c_.atTurn) {
        // Without atTurn, the question is asked at once.
        return askForceMp3Now(path);
    }
    bool yes = false;
    c_.atTurn([&] { yes = askForceMp3Now(path); });
    return yes;
}

bool Assembly::askForceMp3Now(const QString& path) {
    if (c_.ForceMp3Always) {
        return true;
    }
    if (!c_.prompts.askYesNo(
            path +
                QStringLiteral(" 文件格式不是标准Wav格式，请问是否强制按MP3文件格式进行处理？\r\n"),
            QStringLiteral("语音文件格式错误"))) {
        // A no keeps the file as WAV; the second question comes only after a yes.
        return false;
    }
    if (c_.prompts.askYesNo(QStringLiteral("下次均采用相同处理方式？"), QString())) {
        c_.ForceMp3Always = true;
    }
    return true;
}

Status Assembly::wordToWav() {
    stage_ = kWordStage;
    if (wordAudio_.isEmpty()) {
        return Failure{QStringLiteral("The word has neither a voice file nor a text to speak")};
    }
    bool mp3 = endsMp3(wordAudio_);
    // Only a file that endsMp3 rejects and whose header lacks WAVE raises the question.
    if (!mp3 && c_.merger.readwavhead(wordAudio_).waveId != QByteArray("WAVE")) {
        mp3 = askForceMp3(wordAudio_);
    }
    // Unlike the other parts, a failed round trip here fails the word.
    if (const Status done = roundtrip(c_.encoder, s_, c_.folders, files_, wordAudio_, w_, mp3,
                                      c_.waits, [this] { bar(25); });
        !done) {
        return done;
    }
    bar(30);
    return Status::success();
}

void Assembly::meaningToWav() {
    stage_ = kMeaningStage;
    const QString out = tempFile(QStringLiteral("~meantmp.wav"));
    // A failed round trip leaves meanWav_ empty, and the word goes on without its meaning.
    if (!meanAudio_.isEmpty() && piece(meanAudio_, out, endsMp3(meanAudio_), 35, 40)) {
        meanWav_ = out;
    }
}

void Assembly::exampleToWav() {
    stage_ = kExampleStage;
    if (!s_.Sample) {
        // An example that is not heard gets no audio, so no translation marker
        // puts a timed line for it into the lyrics.
        if (!translationAudio_.isEmpty()) {
            files_.remove(translationAudio_);
        }
        return;
    }
    const QString out = tempFile(QStringLiteral("~sampletmp.wav"));
    // With no example audio, or after a failed round trip, the translation is not joined.
    if (exampleAudio_.isEmpty() || !piece(exampleAudio_, out, endsMp3(exampleAudio_), 45, 50)) {
        return;
    }
    exampleWav_ = out;
    if (!translationAudio_.isEmpty()) {
        joinTranslation();
    }
}

bool makewav(WordJob& job, const Settings& settings, MakeWavContext& context) {
    // A fresh Assembly for each word, so no state carries over between words.
    return Assembly(job, settings, context).run();
}

WordParts makeparts(WordJob& job, const Settings& settings, MakeWavContext& context) {
    return Assembly(job, settings, context).parts();
}
