/*
 * Holds the program's shared state: the loaded settings, the word, sample and memory-aid
 * databases, and a voice, speaker, encoder and generator that are made on first use. startup must
 * come first: it loads the settings, checks the audio prerequisites when asked, opens the optional
 * sample.db and the required word.db, then the memory-aid database and the work folders. The voice
 * takes the preview output handed to the constructor, and the speaker and generator are built on
 * that voice. The generator's running state is the speaker's busy test. shutdown stores the
 * settings, deletes the program files through the generator if one exists, and saves the marks.
 */
#include "lexiphon/app/appcore.h"

#include "lexiphon/app/startup.h"
#include "lexiphon/settings/settingsstore.h"
#include "lexiphon/settings/settingvalues.h"
#include "lexiphon/settings/voices.h"
#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/prompts/crossthreadprompts.h"
#include "platform/prompts/prompts.h"
#include "platform/speech/soundoutput.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"
#include "platform/sqlite/sqlite.h"

#include <QSqlQuery>
#include <mutex>

// previews_ is held here only until voice() first moves it into the Voice.
AppCore::AppCore(Registry& registry, Prompts& prompts, QString programFolder, Front front,
                 std::unique_ptr<speech::SoundOutput> previews)
    : registry_(registry), prompts_(prompts), programFolder_(std::move(programFolder)),
      front_(front), store_(std::make_unique<SettingsStore>(registry)),
      previews_(std::move(previews)) {}

AppCore::~AppCore() = default;

QString AppCore::tempFolder() const {
    return folders::tempFolder(programFolder_);
}

QString AppCore::defaultOutputFolder() const {
    return settings_.OutputDir.trimmed().isEmpty() ? folders::defaultOutputFolder(programFolder_)
                                                   : settings_.OutputDir.trimmed();
}

// OutputDir is empty when the default folder is meant, and defaultOutputFolder reads it that way.
// For example, choosing the default folder while OutputDir is "D:/out" stores "". settings_
// changes only after the store succeeds, so it never disagrees with what is stored.
Status AppCore::keepOutputFolder(const QString& folder) {
    // The default folder is not kept: it follows the program folder.
    const QString chosen = folder.trimmed() == folders::defaultOutputFolder(programFolder_)
                               ? QString()
                               : folder.trimmed();
    if (chosen == settings_.OutputDir) {
        return Status::success();
    }
    const Status stored = store_->writereg(QStringLiteral("OutputDir"), chosen);
    if (stored) {
        settings_.OutputDir = chosen;
    }
    return stored;
}

// Returns false when the prerequisites fail or word.db cannot be opened; the caller must not go
// on. Installed voices are merged in only for Needs::Audio.
bool AppCore::startup(Needs needs) {
    settings_ = store_->load();
    if (needs == Needs::Audio) {
        if (!checkPrerequisites(programFolder_, settings_.Encoder, prompts_)) {
            return false;
        }
        settings_ = withInstalledVoices(settings_);
    }
    // The example database is optional; without it the example features stay
    // off. A sample.db that is there but cannot be used is said in the window
    // (a command that needs it says so itself).
    if (!openSampleDb() && front_ == Front::Window && !samples_.openFailure().isEmpty()) {
        prompts_.message(QStringLiteral("例句库不能使用，例句功能已关闭：\n") +
                             samples_.openFailure() + QStringLiteral("\n该文件未被改动。"),
                         QStringLiteral("例句库"), Prompts::Icon::Warning);
    }
    const QString wordPath = folders::joinPath(programFolder_, QStringLiteral("word.db"));
    if (const Status opened = words_.open(wordPath); !opened) {
        const QString ending =
            front_ == Front::Window ? QStringLiteral("，程序将退出。") : QStringLiteral("。");
        prompts_.message("无法打开单词数据库 " + wordPath + "：" + opened.error() +
                             "\n该文件未被改动" + ending,
                         "Error", Prompts::Icon::Critical);
        return false;
    }
    // The result is not checked here; callers ask memAidReady before using it.
    memAids_.open(folders::joinPath(programFolder_, QStringLiteral("MemAid.db")));
    makeWorkFolders(programFolder_);
    return true;
}

// Returns true only when sample.db was opened by this call. An already open database just gets its
// book filter rebuilt and returns false.
bool AppCore::openNewSampleDb() {
    if (samples_.SampleDBReady()) {
        samples_.buildBookFilter();
        return false;
    }
    return openSampleDb();
}

bool AppCore::openSampleDb() {
    if (!samples_.open(programFolder_)) {
        return false;
    }
    settings_.maindir = samples_.maindir();
    return true;
}

// max(id) is NULL on an empty table, so numbering starts at 1. A negative maximum is clamped, also
// giving 1; a maximum of 41 gives 42.
Status AppCore::continueNumbering() {
    // Only the numbers are read: a command that needs no other column still runs.
    Result<QSqlQuery> highest =
        sqlite::query(words_.database(), QStringLiteral("SELECT max(id) FROM word"));
    if (!highest) {
        return Failure{highest.error()};
    }
    const bool any = highest->next() && !highest->value(0).isNull();
    words_.setNextid(any ? qMax(highest->value(0).toInt(), 0) + 1 : 1);
    return Status::success();
}

speech::Voice& AppCore::voice() {
    // Made once. previews_ is moved in here, so later calls reuse this voice.
    if (!voice_) {
        voice_ = std::make_unique<speech::Voice>(speech::readUserDefaults(registry_),
                                                 std::move(previews_));
    }
    return *voice_;
}

speech::Speaker& AppCore::speaker() {
    if (!speaker_) {
        speaker_ = std::make_unique<speech::Speaker>(voice());
        speaker_->setBusy([this] { return runInProgress(); });
    }
    return *speaker_;
}

Generator& AppCore::generator() {
    if (!generator_) {
        // The encoder follows settings_.Encoder as it is at the first call; a later change to that
        // setting does not rebuild it. The encoder and the run prompts must exist before the
        // Generator, which is given references to them.
        encoder_ = encoder::makeEncoder(settings_.Encoder, programFolder_);
        runPrompts_ = std::make_unique<CrossThreadPrompts>(prompts_);
        generator_ = std::make_unique<Generator>(*runPrompts_, *encoder_, voice(),
                                                 RunFolders(programFolder_));
    }
    return *generator_;
}

bool AppCore::runInProgress() const {
    return generator_ && generator_->running();
}

void AppCore::forgetExampleCopies() {
    // Without a generator there is no cache to clear. The cache is cleared under its own mutex.
    if (!generator_) {
        return;
    }
    SampleCache& cache = generator_->sampleCache();
    const std::lock_guard<std::mutex> hold(cache.lock());
    cache.clear();
}

RowSource AppCore::runRows(ListOrder order) {
    // The filter is read from settings_ each time the callable runs, not when it is made.
    return [this, order] { return words_.runRows(settings_.wordFilter(), order); };
}

GenerationRequest AppCore::runRequest(ListOrder order, const QString& outputFolder, int listLines) {
    // The memory-aid database is passed only when it is ready, otherwise null.
    GenerationRequest request{runRows(order), memAidReady() ? &memAids_ : nullptr, settings_,
                              outputFolder, listLines};
    // A speaker made after this point finds the run going and renders nothing.
    if (speech::Speaker* speaker = speaker_.get()) {
        request.awaitPreview = [speaker] { speaker->waitForRendering(); };
    }
    return request;
}

void AppCore::reportFailure(const QString& what, const Status& failure) {
    prompts_.message(what + failure.error(), QStringLiteral("Error"), Prompts::Icon::Warning);
}

void AppCore::reportReadFailure(const QString& reason) {
    reportFailure(QStringLiteral("无法读取单词表："), Failure{reason});
}

Status AppCore::shutdown(const QList<QPair<int, bool>>& marks) {
    // Settings that cannot be stored are reported; the exit goes on.
    if (const Status stored = storeExitValues(*store_, settings_); !stored) {
        reportFailure(QStringLiteral("设置未能保存："), stored);
    }
    // From here a failure ends the program without the later steps.
    if (generator_) {
        generator_->deleteProgramFiles();
    }
    // Marks are saved only when word.db is open and there are marks to save.
    if (words_.isOpen() && !marks.isEmpty()) {
        return words_.savecheck(marks);
    }
    return Status::success();
}
