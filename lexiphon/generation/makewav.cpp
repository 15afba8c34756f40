#include "lexiphon/generation/makewav.h"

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

namespace {

// A voice file counts when the path is not empty, does not end with a
// separator and names an existing file.
bool present(const QString& path) {
    return !path.isEmpty() && !path.endsWith(QLatin1Char('/')) &&
           !path.endsWith(QLatin1Char('\\')) && QFileInfo(path).isFile();
}

// The extension test is exact: ".MP3" is read as a WAV.
bool endsMp3(const QString& path) {
    return path.endsWith(QStringLiteral(".mp3"), Qt::CaseSensitive);
}

const QString kWordStage = QStringLiteral("wordsound to wav");
const QString kMeaningStage = QStringLiteral("meansound to wav");
const QString kExampleStage = QStringLiteral("samplesound to wav");

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A copy of a work file, not synced to the disk (QFile::copy syncs).
Status copyScratch(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    auto failed = [&](const QString& why) {
        return Failure{QStringLiteral("Cannot copy ") + from + QStringLiteral(" to ") + to +
                       QStringLiteral(": ") + why};
    };
    if (!in.open(QIODevice::ReadOnly)) {
        return failed(in.errorString());
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        return failed(out.errorString());
    }
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        const Status written =
            chunk.isEmpty() ? Status(Failure{in.errorString()}) : folders::writeAll(out, chunk);
        if (!written) {
            out.close();
            QFile::remove(to);
            return failed(written.error());
        }
    }
    return Status::success();
}

template <typename F> auto timed(double* total, F&& work) {
    QElapsedTimer clock;
    clock.start();
    auto result = work();
    if (total) {
        *total += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
    return result;
}

class Assembly {
  public:
    Assembly(WordJob& job, const Settings& settings, MakeWavContext& context)
        : job_(job), s_(settings), c_(context), w_(wordWavPath(context.folders, job)),
          files_(context.files ? *context.files : onDisk_) {}

    bool run();
    WordParts parts();

  private:
    void abandon(const Status& failure = Status::success());
    // The steps that return a Status end the word when they fail.
    Status wordSource();
    void meaningSource();
    void exampleSource();
    void translationSource();
    Status wordToWav();
    void meaningToWav();
    void exampleToWav();
    Status orderFiveExchange();
    Status assemble();
    QString clip();
    // The decoded copy of the example's source, made when the cache has none.
    Result<QString> clipSource();
    void joinTranslation();
    void spell();
    void appendPart(const QString& part, int times, double pause);

    QString tempFile(const QString& name) const { return c_.folders.tempFile(name); }
    // A copy of a work file.
    Status copyWork(const QString& from, const QString& to) {
        if (!files_.inMemory(to)) {
            return copyScratch(from, to);
        }
        const std::optional<QByteArray> bytes = files_.read(from);
        if (!bytes) {
            return Failure{QStringLiteral("Cannot copy ") + from + QStringLiteral(" to ") + to};
        }
        return files_.write(to, *bytes);
    }
    Status speak(const QString& name, const QString& markup, int language) const;
    // speak, reporting a failure that names the text (the meaning, the
    // example ...) and the word.
    bool tts(const QString& name, const QString& markup, int language, const QString& text);
    // The word in quotes, cut short when it is long.
    QString shownWord() const;
    bool piece(const QString& in, const QString& out, bool mp3Input, int barEncoded,
               int barDecoded);
    bool askForceMp3(const QString& path);
    bool askForceMp3Now(const QString& path);
    // A voice file that is present and whose header can be right. One that
    // cannot is reported under the stage of its part, which is then spoken
    // as if the file were missing. One whose audio ends before its headers
    // say is used as far as it goes, with a warning under that stage; a
    // recording that examples are clipped from (whole false) is measured
    // against the clip instead.
    bool recording(const QString& path, const QString& stage, bool whole = true);
    // A merge that fails has been reported by the merger; the word goes on
    // without what it would have added.
    void append(const QString& target, const QString& source) {
        static_cast<void>(c_.merger.LinkWav(target, source));
    }
    void link(const QString& source) { append(w_, source); }
    void pause(double setting) { c_.merger.setPauseSeconds(pauseSeconds(setting)); }
    qint32 dataSize(const QString& path) const { return c_.merger.readwavhead(path).dataSize; }
    void bar(int value) const {
        if (c_.setWordProgress) {
            c_.setWordProgress(value);
        }
    }
    void finishSpeech() {
        if (!spoken_ && c_.speechDone) {
            c_.speechDone();
        }
        spoken_ = true;
    }
    bool cancelled() const { return c_.cancelled && c_.cancelled->load(); }
    void report(const QString& description) const {
        c_.prompts.message(failureText(description), QStringLiteral("Error in ") + stage_,
                           Prompts::Icon::Critical);
    }
    Status rename(const QString& from, const QString& to) {
        if (!files_.rename(tempFile(from), tempFile(to))) {
            return Failure{QStringLiteral("Cannot rename ") + from + QStringLiteral(" to ") + to};
        }
        return Status::success();
    }

    WordJob& job_;
    Settings s_;
    MakeWavContext& c_;
    const QString w_;
    WorkFiles onDisk_; // the work files when the context gives none
    WorkFiles& files_;
    QString stage_ = kWordStage;
    QString wordAudio_, meanAudio_, exampleAudio_, translationAudio_;
    QString meanWav_, exampleWav_;
    bool translationDone_ = false;
    bool spoken_ = false;    // the word has said everything it speaks
    bool partsOnly_ = false; // the word once and its example, nothing else
};

bool Assembly::run() {
    // A word that cannot be built must not leave an older file to pass for it.
    files_.remove(w_);
    // The steps that cannot fail.
    auto always = [](std::function<void()> work) {
        return std::function<Status()>([work = std::move(work)] {
            work();
            return Status::success();
        });
    };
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
    for (const auto& step : steps) {
        if (cancelled()) {
            // A cancelled run ends the word at its next step, without a message.
            abandon();
            return false;
        }
        if (const Status done = step(); !done) {
            abandon(done);
            return false;
        }
    }
    return true;
}

// The same steps up to the parts' WAVs; a word that cannot be made leaves its
// example to be made all the same.
WordParts Assembly::parts() {
    partsOnly_ = true;
    s_.Sample = true;
    const QString example = tempFile(QStringLiteral("~sampletmp.wav"));
    files_.remove(w_);
    files_.remove(example);
    WordParts made;
    made.hasExample = !job_.sample.trimmed().isEmpty() || !job_.samplesound.trimmed().isEmpty();
    Status word = wordSource();
    if (!cancelled()) {
        exampleSource();
    }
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
    if (!failure) {
        report(failure.error());
    }
    files_.remove(w_);
}

Status Assembly::speak(const QString& name, const QString& markup, int language) const {
    if (c_.awaitSpeech) {
        c_.awaitSpeech();
    }
    return timed(c_.waits ? &c_.waits->tts : nullptr, [&] {
        std::unique_lock<std::mutex> engine;
        if (c_.speechLock) {
            engine = std::unique_lock(*c_.speechLock);
        }
        const QString path = tempFile(name + QStringLiteral(".wav"));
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
    constexpr qsizetype kShown = 40;
    const QString word =
        job_.word.size() > kShown ? job_.word.left(kShown) + QChar(0x2026) : job_.word;
    return QLatin1Char('"') + word + QLatin1Char('"');
}

// Round trip of one part; a part that fails is reported and left out.
bool Assembly::piece(const QString& in, const QString& out, bool mp3Input, int barEncoded,
                     int barDecoded) {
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
    if (!present(path)) {
        return false;
    }
    const Status checked = encoder::checkRecording(path);
    if (!checked) {
        const QString current = std::exchange(stage_, stage);
        report(checked.error());
        stage_ = current;
    } else if (const std::optional<encoder::RecordingDamage> damage =
                   whole ? encoder::recordingDamage(path) : std::nullopt) {
        c_.prompts.message(path + QStringLiteral(" is damaged: %1 of %2 seconds used")
                                      .arg(damage->heard, 0, 'f', 2)
                                      .arg(damage->promised, 0, 'f', 2),
                           stage, Prompts::Icon::Warning);
    }
    return checked.ok();
}

Status Assembly::wordSource() {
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
    const bool recorded =
        recording(job_.samplesound, kExampleStage, job_.starttime == 0 && job_.endtime == 0);
    if (!recorded && !sample.trimmed().isEmpty()) {
        bool spoken = false;
        if (s_.ECTTS) {
            const ExampleParts split = splitExample(sample);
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
        exampleAudio_ = clip();
    } else if (recorded) {
        exampleAudio_ = job_.samplesound;
    }
}

void Assembly::translationSource() {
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
    if (!mp3 && c_.merger.readwavhead(wordAudio_).waveId != QByteArray("WAVE")) {
        mp3 = askForceMp3(wordAudio_);
    }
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
    if (exampleAudio_.isEmpty() || !piece(exampleAudio_, out, endsMp3(exampleAudio_), 45, 50)) {
        return;
    }
    exampleWav_ = out;
    if (!translationAudio_.isEmpty()) {
        joinTranslation();
    }
}

// In order 5 the meaning comes first: the word's file and the meaning's file
// exchange names, so that W starts with the meaning.
Status Assembly::orderFiveExchange() {
    if (s_.readingOrder() != ReadingOrder::MeaningFirst) {
        return Status::success();
    }
    if (meanWav_.isEmpty()) {
        // Without a meaning the word is built as in order 2 (word, spelling,
        // no meaning, example), with its own count and pause (the run has
        // exchanged them with the meaning's); the job records that order, so
        // that its lyrics follow what is heard.
        report(QStringLiteral("The word has no meaning audio to read first: ") + job_.word);
        std::swap(s_.WordTimes, s_.MeanTimes);
        std::swap(s_.WordSpaceTime, s_.MeanSpaceTime);
        s_.Sequence = static_cast<int>(ReadingOrder::MeaningThenExample);
        return Status::success();
    }
    const QString w = QFileInfo(w_).fileName();
    const QString transit = QStringLiteral("~chang~");
    const QString meaning = QStringLiteral("~meantmp.wav");
    // A transit file left by an interrupted exchange would block the renaming.
    files_.remove(tempFile(transit));
    const std::pair<QString, QString> moves[] = {{w, transit}, {meaning, w}, {transit, meaning}};
    for (const auto& [from, to] : moves) {
        if (const Status moved = rename(from, to); !moved) {
            return moved;
        }
    }
    return Status::success();
}

Status Assembly::assemble() {
    const ReadingOrder order = s_.readingOrder();
    const bool exampleThird = exampleShownThird(order);
    const bool meaningFirst = order == ReadingOrder::MeaningFirst;
    stage_ = QStringLiteral("Merge word");
    pause(s_.WordSpaceTime);
    link(QString());
    const QString word2 = tempFile(QStringLiteral("~word2.~tmp"));
    files_.remove(word2);
    if (const Status copied = copyWork(w_, word2); !copied) {
        return copied;
    }
    for (int i = 2; i <= s_.WordTimes; ++i) {
        link(word2);
    }
    bar(55);
    stage_ = QStringLiteral("merge letter");
    if (s_.Spell && !meaningFirst) {
        spell();
    }
    bar(60);
    stage_ = QStringLiteral("merge word2");
    if (order == ReadingOrder::WordAgainExampleThenMeaning ||
        order == ReadingOrder::WordAgainMeaningThenExample) {
        link(word2);
    }
    job_.line2pos = dataSize(w_);
    stage_ = QStringLiteral("merge sample");
    if (!exampleThird) {
        if (s_.Sample && !exampleWav_.isEmpty()) {
            appendPart(exampleWav_, s_.SampleTimes, s_.SampleSpaceTime);
        }
        job_.line3pos = dataSize(w_);
    }
    bar(65);
    stage_ = QStringLiteral("merge mean");
    if ((s_.Mean || meaningFirst) && !meanWav_.isEmpty()) {
        appendPart(meanWav_, s_.MeanTimes, s_.MeanSpaceTime);
    }
    if (s_.Spell && meaningFirst) {
        spell();
    }
    if (exampleThird) {
        job_.line3pos = dataSize(w_);
    }
    bar(75);
    stage_ = QStringLiteral("merge sample2");
    bar(80);
    if (exampleThird && s_.Sample && !exampleWav_.isEmpty()) {
        appendPart(exampleWav_, s_.SampleTimes, s_.SampleSpaceTime);
    }
    bar(85);
    job_.datalen = dataSize(w_);
    job_.builtOrder = order;
    if (exampleThird) {
        std::swap(job_.mean, job_.sample);
    }
    return Status::success();
}

void Assembly::appendPart(const QString& part, int times, double pauseSetting) {
    pause(pauseSetting);
    for (int i = 0; i < times; ++i) {
        link(part);
        link(QString());
    }
}

void Assembly::spell() {
    auto letter = [this](QChar c, int kind) { return c_.folders.letter(c, kind); };
    const QString& word = job_.word;
    const QString trimmed = word.trimmed();
    for (int t = 0; t < s_.LetterTimes; ++t) {
        for (qsizetype i = 0; i + 1 < word.size(); ++i) {
            if (isAsciiLetter(word.at(i))) {
                link(letter(word.at(i), 1));
            }
        }
        if (!trimmed.isEmpty() && isAsciiLetter(trimmed.back())) {
            link(letter(trimmed.back(), 2));
        }
        pause(s_.LetterSpaceTime);
        link(QString());
    }
}

// Cuts starttime..endtime out of a decoded copy of the example's source.
QString Assembly::clip() {
    const Result<QString> source = clipSource();
    // Reported once the cache is free again: the message may wait for the
    // word's turn, and an earlier word may need the cache first.
    if (!source) {
        report(source.error());
        return {};
    }
    const QString& copy = *source;
    WavHead h = c_.merger.readwavhead(copy);
    const double rate = h.byteRate;
    // A header that claims more than the file holds (or a file that is no WAV
    // at all) must not make the clip reach past the real data.
    const double available =
        std::min<double>(h.dataSize, static_cast<double>(QFileInfo(copy).size() - WavHead::kSize));
    const double end = job_.endtime == 0 ? available : std::trunc(job_.endtime * rate / 2) * 2;
    const double start = std::trunc(job_.starttime * rate / 2) * 2;
    if (end <= available && start >= 0 && start < end) {
        QByteArray data(static_cast<qint64>(end - start), '\0');
        QFile in(copy);
        if (in.open(QIODevice::ReadOnly) && in.seek(WavHead::kSize + static_cast<qint64>(start))) {
            in.read(data.data(), data.size());
        }
        h.setDataSize(static_cast<qint32>(data.size()));
        const QString out = tempFile(QStringLiteral("~sampletmp.wav"));
        if (const Status written = files_.write(out, h.toBytes() + data); !written) {
            report(written.error());
            return {};
        }
        return out;
    }
    c_.prompts.message(job_.word + QStringLiteral("的时间选区不正确"), QString(),
                       Prompts::Icon::Warning);
    return {};
}

Result<QString> Assembly::clipSource() {
    std::lock_guard lock(c_.sampleCache.lock());
    QString copy = c_.sampleCache.find(job_.samplesound);
    if (!copy.isEmpty()) {
        return copy;
    }
    copy = c_.sampleCache.nextCopyPath();
    QFile::remove(copy);
    if (endsMp3(job_.samplesound)) {
        const Status decoded = timed(c_.waits ? &c_.waits->lame : nullptr,
                                     [&] { return c_.encoder.decode(job_.samplesound, copy); });
        if (!decoded) {
            return Failure{decoded.error()};
        }
    } else if (const Status copied = copyScratch(job_.samplesound, copy); !copied) {
        return Failure{copied.error()};
    }
    c_.sampleCache.add(job_.samplesound, copy);
    return copy;
}

void Assembly::joinTranslation() {
    QString first = exampleWav_;
    QString second = translationAudio_;
    if (s_.CNSample) {
        std::swap(first, second);
    }
    pause(s_.MeancnSpacetime);
    append(first, QString());
    const ExampleParts split = splitExample(job_.sample);
    if (!split.chinese.isEmpty()) {
        const QString& en = split.english;
        const QString& cn = split.chinese;
        const QString marker = QString::fromUtf8(kSampleCnMarker);
        job_.sample = s_.CNSample ? cn + marker + en : en + marker + cn;
        const WavHead h = c_.merger.readwavhead(first);
        job_.samplecntime = h.byteRate > 0 ? static_cast<double>(h.dataSize) / h.byteRate : 0.0;
    }
    append(first, second);
    files_.remove(second);
    exampleWav_ = first;
}

} // namespace

QString SampleCache::find(const QString& source) const {
    for (const auto& pair : pairs_) {
        if (pair.first == source) {
            return pair.second;
        }
    }
    return {};
}

QString SampleCache::nextCopyPath() const {
    return folders_.tempFile(QStringLiteral("~stmp") + QString::number(pairs_.size()));
}

QStringList SampleCache::copies() const {
    QStringList out;
    for (const auto& pair : pairs_) {
        out.append(pair.second);
    }
    return out;
}

void SampleCache::clear() {
    for (const QString& copy : copies()) {
        QFile::remove(copy);
    }
    pairs_.clear();
}

QString failureText(const QString& description) {
    return description + QStringLiteral(" - Lexiphon");
}

int pauseSeconds(double setting) {
    // nearbyint follows the default rounding mode, which rounds half to even.
    // A pause box holds three characters, so no pause is longer than 999 s;
    // a larger value can only come from an edited store.
    const double rounded = std::nearbyint(setting);
    return rounded < 1 ? 1 : static_cast<int>(std::min(rounded, 999.0));
}

QString wordWavPath(const RunFolders& folders, const WordJob& job) {
    // Not the word itself: the speech engine writes beside it under a longer
    // name, and a word may already fill what a file name can hold.
    const QByteArray hash =
        QCryptographicHash::hash(job.word.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return folders.tempFile(QStringLiteral("~w%1-%2.wav").arg(job.id).arg(QLatin1String(hash)));
}

namespace {

// The round trip of a file in memory by an encoder that takes memory.
Status roundtripInMemory(encoder::Encoder& encoder, const QString& rate, WorkFiles& files,
                         const QString& in, const QString& out, bool mp3Input,
                         const std::function<void()>& afterEncode) {
    // A missing input is refused by the encoder as a file that is no audio.
    const QByteArray input = files.read(in).value_or(QByteArray());
    const Result<QByteArray> wav =
        encoder.roundtripData(rate, input, in, out, mp3Input, afterEncode);
    if (!wav) {
        if (in != out) {
            files.remove(out);
        }
        return Failure{wav.error()};
    }
    return files.write(out, *wav);
}

// The round trip by an encoder that reads only files: the input on disk
// meanwhile, the output taken back.
Status roundtripOnDisk(encoder::Encoder& encoder, const QString& rate, const RunFolders& folders,
                       WorkFiles& files, const QString& in, const QString& out, bool mp3Input,
                       const std::function<void()>& afterEncode) {
    if (const Status spilled = files.spill(in); !spilled) {
        return spilled;
    }
    Status done = encoder.roundtrip(rate, in, out, mp3Input,
                                    folders.tempFile(QStringLiteral("~tmp.mp3")), afterEncode);
    if (files.inMemory(in) && in != out) {
        QFile::remove(in);
    }
    files.adopt(out);
    return done;
}

} // namespace

Status roundtrip(encoder::Encoder& encoder, const Settings& s, const RunFolders& folders,
                 WorkFiles& files, const QString& in, const QString& out, bool mp3Input,
                 WaitTimes* waits, const std::function<void()>& afterEncode) {
    const QString rate = BitRateList().value(s.Mp3Rate, QStringLiteral("32"));
    return timed(waits ? &waits->lame : nullptr, [&]() -> Status {
        if (!files.inMemory(out) && !files.inMemory(in)) {
            return encoder.roundtrip(rate, in, out, mp3Input,
                                     folders.tempFile(QStringLiteral("~tmp.mp3")), afterEncode);
        }
        if (encoder.takesMemory()) {
            return roundtripInMemory(encoder, rate, files, in, out, mp3Input, afterEncode);
        }
        return roundtripOnDisk(encoder, rate, folders, files, in, out, mp3Input, afterEncode);
    });
}

bool makewav(WordJob& job, const Settings& settings, MakeWavContext& context) {
    return Assembly(job, settings, context).run();
}

WordParts makeparts(WordJob& job, const Settings& settings, MakeWavContext& context) {
    return Assembly(job, settings, context).parts();
}
