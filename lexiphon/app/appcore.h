#pragma once

#include "lexiphon/examples/sampledb.h"
#include "lexiphon/generation/generator.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/memaid.h"
#include "lexiphon/wordstore/worddb.h"
#include "platform/speech/soundoutput.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class CrossThreadPrompts;
class Prompts;
class Registry;
class SettingsStore;
namespace encoder {
class Encoder;
}
namespace speech {
class Speaker;
class Voice;
} // namespace speech

// The services of one program run, built once by each main() and passed down:
// the program folder, the registry and settings, the word, memory-aid and
// example databases, the speech voice, the encoder and the run driver. The
// startup and exit steps live here, so the window and the command line run
// the same ones.
class AppCore {
  public:
    // Who the core serves; only the wording of a fatal startup message differs.
    enum class Front { Window, CommandLine };

    // previews: where spoken previews go (the sound device in the windows);
    // null renders them silently.
    AppCore(Registry& registry, Prompts& prompts, QString programFolder, Front front,
            std::unique_ptr<speech::SoundOutput> previews = nullptr);
    ~AppCore();
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    const QString& programFolder() const { return programFolder_; }
    QString tempFolder() const;
    // The output folder the user chose (OutputDir), else the default one.
    QString defaultOutputFolder() const;
    // Keeps the output folder of a run for the next start (OutputDir); the
    // default folder is kept as no choice.
    [[nodiscard]] Status keepOutputFolder(const QString& folder);
    Registry& registry() { return registry_; }
    Prompts& prompts() { return prompts_; }
    SettingsStore& store() { return *store_; }
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    WordDb& words() { return words_; }
    MemAidDb& memAids() { return memAids_; }
    SampleDb& samples() { return samples_; }
    bool sampleDbReady() const { return samples_.SampleDBReady(); }
    bool memAidReady() const { return memAids_.memaidready(); }

    // What a front end is about to do: build audio, or only read and change the list.
    enum class Needs { Audio, WordList };
    // The startup sequence: the settings read, the letter recordings present (and
    // lame when the Encoder setting chooses the program; both only for Audio),
    // the voices of the settings resolved against the installed ones (Audio),
    // sample.db (optional; in the window, one that is there but no usable
    // example database is reported), word.db (created when missing; a file that cannot
    // be opened stops the program and is left untouched), MemAid.db
    // (optional), then tmp/ and output/. False when the program must end;
    // the reason has been shown.
    bool startup(Needs needs = Needs::Audio);
    // A sample.db that appeared since startup (made by the example manager)
    // is opened now: true when it was. An open one has its lesson filter read
    // again, so that lessons added meanwhile are searched.
    bool openNewSampleDb();
    // Opens sample.db when the program folder holds one; its root folder
    // becomes the live maindir.
    bool openSampleDb();
    // Numbers new words after the highest stored one (a list not renumbered
    // by a listing, as on the command line); fails when the numbers cannot
    // be read.
    [[nodiscard]] Status continueNumbering();

    // The run driver with its voice and encoder, made on first use.
    Generator& generator();
    // Whether a run is going; makes nothing.
    bool runInProgress() const;
    // Deletes the decoded copies of example sources the runs kept (a run
    // going at the time makes them anew).
    void forgetExampleCopies();
    speech::Voice& voice();
    // Speaks the previews of the windows through voice() without holding up
    // the window.
    speech::Speaker& speaker();
    // The words of a run in the given run order, by WordSelect at run time.
    RowSource runRows(ListOrder order);
    // A run request over the core's databases and a copy of the settings.
    GenerationRequest runRequest(ListOrder order, const QString& outputFolder, int listLines);

    // Shows a failed write: what was not done, then why.
    void reportFailure(const QString& what, const Status& failure);
    // Shows a failed read of the word list; what is on screen stays.
    void reportReadFailure(const QString& reason);

    // The exit sequence: the exit choices of the settings stored, the work
    // files of the runs deleted, then the marks stored (none given: kept).
    // Fails when the marks could not be stored.
    Status shutdown(const QList<QPair<int, bool>>& marks);

  private:
    Registry& registry_;
    Prompts& prompts_;
    const QString programFolder_;
    const Front front_;
    std::unique_ptr<SettingsStore> store_;
    Settings settings_;
    WordDb words_;
    MemAidDb memAids_;
    SampleDb samples_;
    std::unique_ptr<speech::SoundOutput> previews_;
    std::unique_ptr<encoder::Encoder> encoder_;
    // The run's prompts: a run on a worker thread asks on the core's thread.
    std::unique_ptr<CrossThreadPrompts> runPrompts_;
    std::unique_ptr<speech::Voice> voice_;
    std::unique_ptr<speech::Speaker> speaker_;
    std::unique_ptr<Generator> generator_;
};
