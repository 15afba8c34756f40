#include "lexiphon/generation/generator.h"

#include "lexiphon/generation/runbuilders.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <utility>

namespace {

// Group files that a killed run left under its temporary names: the process
// that would have renamed them is gone. Those of a living run stay.
void removeLeftoverGroups(const QString& folder) {
    const QStringList names = QDir(folder).entryList(
        {QStringLiteral(".~lexiphon-*.mp3"), QStringLiteral(".~lexiphon-*.lrc"),
         QStringLiteral(".~lexiphon-*.srt"), QStringLiteral(".~lexiphon-*.vtt"),
         QStringLiteral(".~lexiphon-*.m3u8")},
        QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid =
            name.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
        if (ok && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            QFile::remove(folders::joinPath(folder, name));
        }
    }
}

// Work folders (tmp/run-XXXXXX) of runs that were killed. Called with the
// run lock held: a run makes its folder only while it holds the lock, so no
// folder there belongs to a run still going.
void removeLeftoverWorkFolders(const QString& temp) {
    const QStringList names = QDir(temp).entryList(
        {QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        QDir(folders::joinPath(temp, name)).removeRecursively();
    }
}

// Why a small file cannot be written in the folder, in the system's words
// (a full disk, no permission): QLockFile does not say.
QString writeProblem(const QString& folder) {
    QTemporaryFile probe(folders::joinPath(folder, QStringLiteral(".~probe-XXXXXX")));
    if (!probe.open()) {
        return probe.errorString();
    }
    if (const Status written = folders::writeAll(probe, QByteArray(512, ' ')); !written) {
        return written.error();
    }
    return QStringLiteral("the lock file could not be written");
}

// The program folder's run lock, held by one run (or export) at a time. A
// lock left by a killed process is taken over; holding it, the work folders
// that killed runs left are removed.
struct RunLock {
    std::shared_ptr<QLockFile> lock; // null when not taken
    bool busy = false;               // another run holds it
    QString failure;                 // why the lock file could not be made
};

RunLock takeRunLock(const RunFolders& folders) {
    QDir().mkpath(folders.temp());
    auto lock = std::make_shared<QLockFile>(folders.tempFile(QStringLiteral("run.lock")));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError) {
            // Not another run: the lock file itself could not be made.
            return {nullptr, false,
                    QStringLiteral("Cannot make the run lock ") + lock->fileName() +
                        QStringLiteral(": ") + writeProblem(folders.temp())};
        }
        return {nullptr, true, {}};
    }
    removeLeftoverWorkFolders(folders.temp());
    return {lock, false, {}};
}

} // namespace

Generator::Generator(Prompts& prompts, encoder::Encoder& encoder, const speech::Voice& voice,
                     RunFolders folders)
    : prompts_(prompts), encoder_(encoder), voice_(voice), folders_(std::move(folders)),
      merger_(prompts), sampleCache_(folders_) {}

Generator::~Generator() = default;

std::optional<RunPlan> Generator::begin(const GenerationRequest& request) {
    return makePlan(request);
}

std::optional<RunPlan> Generator::makePlan(const GenerationRequest& request) {
    if (request.listLines <= 0 || running_) {
        return std::nullopt;
    }
    auto fail = [this](const QString& description) {
        prompts_.message(failureText(description), QStringLiteral("Error in Doing"),
                         Prompts::Icon::Critical);
        return std::nullopt;
    };
    RunLock taken = takeRunLock(folders_);
    if (!taken.lock) {
        if (!taken.busy) {
            return fail(taken.failure);
        }
        prompts_.message(QStringLiteral("另一个 MP3 生成正在使用此程序文件夹（") +
                             folders_.program() + QStringLiteral("），请等它结束后再生成。"),
                         QStringLiteral("Do!"), Prompts::Icon::Warning);
        return std::nullopt;
    }
    const QString folder = request.outputFolder;
    if (!folders::folderexists(folder) && !QDir().mkdir(folder)) {
        return fail(QStringLiteral("Cannot make the output folder ") + folder);
    }
    removeLeftoverGroups(folder);
    Result<RunPlan> plan = planWords(request, folder, std::move(taken.lock));
    if (!plan) {
        return fail(plan.error());
    }
    running_ = true;
    return std::move(*plan);
}

Result<RunPlan> Generator::planWords(const GenerationRequest& request, const QString& outputFolder,
                                     std::shared_ptr<QLockFile> lock) {
    const Result<QList<WordRecord>> rows = request.rows();
    if (!rows) {
        return Failure{rows.error()};
    }
    RunPlan plan{{},   request.settings, outputFolder,        request.listLines, request.builders,
                 lock, request.cancel,   request.awaitPreview};
    // Order 5 reads the meaning first, with the word's count and pause.
    if (plan.settings.readingOrder() == ReadingOrder::MeaningFirst) {
        std::swap(plan.settings.WordTimes, plan.settings.MeanTimes);
        std::swap(plan.settings.WordSpaceTime, plan.settings.MeanSpaceTime);
    }
    for (const WordRecord& row : *rows) {
        WordJob job;
        fillwordjob(job, row, plan.settings, request.memAids);
        plan.jobs.append(std::move(job));
    }
    return plan;
}

Result<RunPlan> Generator::beginSounds(const GenerationRequest& request) {
    if (running_) {
        return Failure{QStringLiteral("a run of this program is going; try again when it ends")};
    }
    RunLock taken = takeRunLock(folders_);
    if (!taken.lock) {
        return Failure{taken.busy
                           ? QStringLiteral("another run is using the program folder ") +
                                 folders_.program() + QStringLiteral("; try again when it ends")
                           : taken.failure};
    }
    return planWords(request, QString(), std::move(taken.lock));
}

GenerationSummary Generator::execute(RunPlan plan, GenerationObserver& observer) {
    GenerationSummary summary = runGeneration(*this, plan, observer);
    running_ = false;
    return summary;
}

SoundsSummary Generator::makeSounds(RunPlan plan, const QString& folder,
                                    GenerationObserver& observer) {
    running_ = true;
    SoundsSummary summary = runSounds(*this, plan, folder, observer);
    running_ = false;
    return summary;
}

GenerationSummary Generator::run(const GenerationRequest& request, GenerationObserver& observer) {
    std::optional<RunPlan> plan = begin(request);
    if (!plan) {
        return {};
    }
    return execute(std::move(*plan), observer);
}

void Generator::deleteProgramFiles() {
    sampleCache_.clear();
}
