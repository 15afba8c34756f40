#include "lexiphon/app/addword.h"

#include "lexiphon/examplesearch/examplesearch.h"
#include "lexiphon/examples/matchscore.h"
#include "lexiphon/examples/sampledb.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/importlist.h"
#include "lexiphon/wordstore/worddb.h"
#include "voiceindex/voiceindex.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// The recording the index file names for the word, when that file exists.
QString indexedVoice(const QString& indexPath, const QString& section, const QString& word) {
    if (indexPath.isEmpty() || !QFileInfo(indexPath).isFile()) {
        return {};
    }
    bool readable = false;
    const VoiceIndex index = VoiceIndex::load(indexPath, &readable);
    if (!readable) {
        return {};
    }
    const QString path = findvoice(index, section, word);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// A translation recording is kept only when it is a WAV or MP3 that exists.
QString keptTranslation(const QString& path) {
    const QString upper = path.toUpper();
    const bool audio =
        upper.endsWith(QLatin1String(".WAV")) || upper.endsWith(QLatin1String(".MP3"));
    return audio && QFileInfo(path).isFile() ? path : QString();
}

// As the detail view shows a time: every digit, no exponent.
QString timeText(double seconds) {
    return QString::number(seconds, 'f', QLocale::FloatingPointShortest);
}

// No example typed: the extended sentences first, then Longman's.
void findExample(SampleDb& samples, const Settings& s, AddedWord& added) {
    WordRecord& r = added.record;
    if (s.UseExtSample) {
        bool hadRows = false;
        const std::optional<examples::FoundExample> found =
            examples::addnce(samples, r.word, examples::matchOptions(s), s.CheckFile, &hadRows);
        if (hadRows) {
            r.samplesound.clear();
        }
        if (found) {
            r.sample = found->sentence;
            r.samplesound = found->file;
            // The times come with the sentence whenever its file may be used:
            // with CheckFile off also for a row that names no file.
            if (!s.CheckFile || !found->file.isEmpty()) {
                added.startText = timeText(found->starttime);
                added.endText = timeText(found->endtime);
            }
            r.matchclass = found->degree;
        }
    }
    if (r.sample.isEmpty() && s.UseLongmanSample) {
        if (const auto longman = examples::longmanExample(samples, r.word, true)) {
            r.sample = longman->sentence;
            if (!longman->file.isEmpty()) {
                r.samplesound = longman->file;
            }
            r.matchclass = 1000;
        }
    }
}

} // namespace

Result<std::optional<AddedWord>> addWord(WordDb& words, SampleDb& samples, const Settings& settings,
                                         const TypedWord& typed) {
    const QString word = typed.word.trimmed();
    if (word.isEmpty()) {
        return std::optional<AddedWord>();
    }
    AddedWord added;
    WordRecord& r = added.record;
    r.word = cleanword(word);
    r.mean = typed.mean;
    r.samplesound = indexedVoice(settings.IDXSample, QStringLiteral("sample"), r.word);
    r.sample = typed.sample;
    r.matchclass = typed.sample.isEmpty() ? 0 : 1000;
    if (typed.sample.isEmpty() && samples.SampleDBReady()) {
        findExample(samples, settings, added);
    }
    r.wordsound = indexedVoice(settings.IDX, QStringLiteral("word"), r.word);
    r.meansound = indexedVoice(settings.IDXCN, QStringLiteral("mean"), r.word);
    r.samplesoundcn = keptTranslation(typed.samplesoundcn);
    r.starttime = added.startText.toDouble();
    r.endtime = added.endText.toDouble();
    r.selected = 1;
    const Result<int> id = words.append(r, true);
    if (!id) {
        return Failure{id.error()};
    }
    r.id = *id;
    return std::optional<AddedWord>(std::move(added));
}
