// The example database commands: what the example manager does with its
// window, on the command line (lexiphon-cli sample-db ...).
#include "cli/clicontext.h"
#include "cli/progress.h"
#include "phrasebox/examplefile.h"
#include "phrasebox/folderimport.h"
#include "phrasebox/samplestore.h"

#include <functional>
#include <memory>

namespace cli {

namespace {

// How many missing sound files or bad lines are named; the rest are counted.
constexpr int kNamed = 5;

// Declared first because the tables below name these functions before their definitions.
int sampleDbCommand(Context& ctx, const QStringList& args);
int createCommand(Context& ctx, const QStringList& args);
int addLessonCommand(Context& ctx, const QStringList& args);
int addLessonsCommand(Context& ctx, const QStringList& args);
int importExamplesCommand(Context& ctx, const QStringList& args);
int removeLessonCommand(Context& ctx, const QStringList& args);
int renameLessonCommand(Context& ctx, const QStringList& args);
int setRootCommand(Context& ctx, const QStringList& args);

// The single top-level entry of this file: its runner hands the first argument to kSubcommands,
// and sampleDbCommands gives this table to the caller.
const Command kCommands[] = {
    {"sample-db",
     "create | add-lesson [--name N] AUDIO LRC | add-lessons DIR | "
     "import-examples [--root DIR] [--check-files] FILE | remove-lesson ID | "
     "rename-lesson ID NAME | set-root DIR",
     "Builds the example database sample.db (the example manager without its window): "
     "lessons from a recording (MP3 or WAV) with its LRC file, every NAME.mp3 + NAME.lrc of a "
     "folder, dictionary examples from a TSV/CSV file (headword, sentence, sound file under "
     "the root folder). sample-db SUBCOMMAND --help tells more.",
     sampleDbCommand},
};

// Each name is the full "sample-db X" text: sampleDbCommand matches "sample-db " plus the first
// argument against it, and sub looks entries up by it, so a name changed here must change in every
// sub call too.
const Command kSubcommands[] = {
    {"sample-db create", "",
     "Creates sample.db in the program folder, or brings an existing "
     "one to the current tables (its rows stay), and lists what it holds.",
     createCommand},
    {"sample-db add-lesson", "[--name N] AUDIO LRC",
     "Adds a lesson: one sentence per text line of the LRC file, from its time to the next "
     "time tag; a Chinese line of the same time becomes the sentence's translation.",
     addLessonCommand},
    {"sample-db add-lessons", "DIR",
     "Adds every NAME.mp3 (or NAME.wav) + NAME.lrc of the folder as a lesson, numbered after "
     "the existing ones and named by the LRC's [ti:] or the file name.",
     addLessonsCommand},
    {"sample-db import-examples", "[--root DIR] [--check-files] FILE",
     "Imports dictionary examples: headword, sentence, sound file (relative to the root "
     "folder), tab- or comma-separated. --root stores DIR as the root folder first. Missing "
     "sound files are reported; --check-files leaves their rows out.",
     importExamplesCommand},
    {"sample-db remove-lesson", "ID", "Deletes a lesson and its sentences.", removeLessonCommand},
    {"sample-db rename-lesson", "ID NAME",
     "Gives a lesson a new name (leading and trailing spaces dropped; an empty name is refused).",
     renameLessonCommand},
    {"sample-db set-root", "DIR", "Stores the root folder of the dictionary examples' sound files.",
     setRootCommand},
};

// Looks a subcommand up by its full name; each caller passes a name spelled as in kSubcommands,
// e.g. sub("sample-db set-root"), so the end after the loop is marked unreachable.
const Command& sub(const char* name) {
    for (const Command& c : kSubcommands) {
        if (QLatin1String(c.name) == QLatin1String(name)) {
            return c;
        }
    }
    Q_UNREACHABLE();
}

// Opens (creating when missing) sample.db of the program folder; false, said
// why (naming the file), when it cannot be.
bool openStore(Context& ctx, phrasebox::SampleStore& store, const char* command) {
    // The same pathIn call gives the path that create prints, so both name one file.
    const QString path = phrasebox::SampleStore::pathIn(ctx.core.programFolder());
    // The store's error goes out through fail with the command's name, and the caller then returns
    // Failure.
    if (Status opened = store.open(path); !opened) {
        fail(ctx, command, opened.error());
        return false;
    }
    return true;
}

using StoreWork = std::function<int(phrasebox::SampleStore& store, const QStringList& positional)>;

// A subcommand with `positional` arguments and no options of its own: parsed
// (usable, when given, refuses arguments as a usage error before anything is
// opened), then the work on the opened store.
int onStore(Context& ctx, const QStringList& args, const char* command, int positional,
            const StoreWork& work, const std::function<bool(const QStringList&)>& usable = {}) {
    // Minimum and maximum positional counts are both `positional`; a code from parseCommand (help
    // or a usage error) ends the subcommand before anything else runs.
    QCommandLineParser p;
    if (auto code = parseCommand(ctx, p, sub(command), args, positional, positional)) {
        return *code;
    }
    // Runs after parsing so usable sees the positional list; a refusal prints the usage line and
    // returns Usage without opening sample.db, e.g. a lesson ID that parseId does not accept.
    if (usable && !usable(p.positionalArguments())) {
        ctx.io.err << "Usage: lexiphon-cli " << command << ' ' << sub(command).arguments
                   << Qt::endl;
        return Usage;
    }
    // The store lives only for this call and is opened only after every argument check has passed.
    phrasebox::SampleStore store;
    if (!openStore(ctx, store, command)) {
        return Failure;
    }
    return work(store, p.positionalArguments());
}

// What was left out of a lesson, one warning a line.
void reportLesson(Context& ctx, const char* command, const phrasebox::LessonDraft& d) {
    // Sentences whose start lies after the recording's end, each shown with its own time and the
    // recording's length in LRC form.
    for (const phrasebox::LrcSentence& s : d.pastEnd) {
        warn(ctx, command,
             QStringLiteral("line %1 [%2] starts after the end of the recording (%3), left "
                            "out: %4")
                 .arg(s.line)
                 .arg(phrasebox::lrcTime(s.start),
                      phrasebox::lrcTime(phrasebox::recordingMs(d.seconds)), s.text));
    }
    // Chinese lines that found no English line of the same time to translate.
    for (const phrasebox::LrcLeftOut& l : d.leftOut) {
        warn(ctx, command,
             QStringLiteral("line %1 [%2] is Chinese without an English line of its time, left "
                            "out: %3")
                 .arg(l.line)
                 .arg(phrasebox::lrcTime(l.time), l.text));
    }
    // The limit in the message is kLongestRecording divided by 3,600,000, milliseconds turned into
    // whole hours; the ": text" suffix is added only when the line had text.
    for (const phrasebox::LrcBadTime& b : d.badTimes) {
        warn(ctx, command,
             QStringLiteral("line %1 [%2] is beyond the length of any recording (%3 hours), left "
                            "out%4")
                 .arg(b.line)
                 .arg(b.tag)
                 .arg(phrasebox::kLongestRecording / 3'600'000)
                 .arg(b.text.isEmpty() ? QString() : QStringLiteral(": ") + b.text));
    }
}

// One stdout line per added lesson, with the name flattened by oneLine before it is quoted.
void printAdded(Context& ctx, const phrasebox::AddedLesson& a) {
    ctx.io.out << QStringLiteral("added lesson %1 \"%2\": %3 sentences")
                      .arg(a.id)
                      .arg(CliPrompts::oneLine(a.draft.name))
                      .arg(a.draft.sentences.size())
               << Qt::endl;
}

// "a, b, c and 4 more"
QString named(const QStringList& items) {
    // With kNamed 5, seven items give "a, b, c, d, e and 2 more"; five or fewer are all listed,
    // and an empty list gives an empty string.
    QString text = items.mid(0, kNamed).join(QStringLiteral(", "));
    if (items.size() > kNamed) {
        text += QStringLiteral(" and %1 more").arg(items.size() - kNamed);
    }
    return text;
}

int createCommand(Context& ctx, const QStringList& args) {
    const char* command = "sample-db create";
    // No positional arguments: opening the store creates sample.db or brings it to the current
    // tables, so the work only counts what it holds.
    return onStore(ctx, args, command, 0, [&](phrasebox::SampleStore& store, const QStringList&) {
        const Result<QList<phrasebox::LessonInfo>> lessons = store.lessons();
        if (!lessons) {
            return fail(ctx, command, lessons.error());
        }
        // Sums each lesson's sentence count for the total printed below.
        int sentences = 0;
        for (const phrasebox::LessonInfo& l : *lessons) {
            sentences += l.sentences;
        }
        ctx.io.out << QStringLiteral("%1: %2 lessons, %3 lesson sentences")
                          .arg(phrasebox::SampleStore::pathIn(ctx.core.programFolder()))
                          .arg(lessons->size())
                          .arg(sentences)
                   << Qt::endl;
        // int() because the lambda's return type is deduced from its first return (fail's result),
        // and every return of a lambda must have that same type.
        return int(Success);
    });
}

// Has its own --name option, so it parses itself instead of going through onStore, which takes
// only subcommands without options; exactly two positional arguments, audio then LRC.
int addLessonCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption name("name", "Lesson name (default: [ti:] or the file name).", "N");
    p.addOption(name);
    if (auto code = parseCommand(ctx, p, sub("sample-db add-lesson"), args, 2, 2)) {
        return *code;
    }
    phrasebox::SampleStore store;
    if (!openStore(ctx, store, "sample-db add-lesson")) {
        return Failure;
    }
    const QStringList files = p.positionalArguments();
    const Result<phrasebox::AddedLesson> added =
        phrasebox::addLesson(store, files[0], files[1], p.value(name).trimmed());
    if (!added) {
        return fail(ctx, "sample-db add-lesson", added.error());
    }
    // The summary line comes first, then one warning per sentence left out of the stored lesson.
    printAdded(ctx, *added);
    reportLesson(ctx, "sample-db add-lesson", added->draft);
    return Success;
}

// A progress bar over the lessons of a folder, made once their number is known.
phrasebox::FolderProgress folderProgress(Context& ctx) {
    // The bar sits in a shared optional so every copy of the returned callback draws on one bar,
    // made at the first call once total is known.
    auto bar = std::make_shared<std::optional<ProgressBar>>();
    return [&ctx, bar](int at, int total, const QString& lrc) {
        if (!*bar) {
            bar->emplace(ctx.io, total);
        }
        (*bar)->show(at, lrc.section(QLatin1Char('/'), -1));
        // An empty path ends the bar's line after that count has been drawn.
        if (lrc.isEmpty()) {
            (*bar)->finish();
        }
        return true;
    };
}

// Prints added lessons with their warnings, then unpaired files, then failures; the command fails
// when any lesson failed or none was added, e.g. 2 failures and 3 added give "2 of 5 lessons could
// not be added".
int reportFolder(Context& ctx, const phrasebox::FolderImport& done, const QString& folder) {
    const char* command = "sample-db add-lessons";
    for (const phrasebox::AddedLesson& a : done.added) {
        printAdded(ctx, a);
        reportLesson(ctx, command, a.draft);
    }
    for (const QString& file : done.unpaired) {
        warn(ctx, command, QStringLiteral("no recording or LRC file to pair with ") + file);
    }
    for (const phrasebox::FailedLesson& f : done.failed) {
        // Each failure names its LRC file, with the reason flattened to one line by oneLine.
        ctx.io.err << "lexiphon-cli: " << command << ": " << f.lrc << ": "
                   << CliPrompts::oneLine(f.reason) << Qt::endl;
    }
    // Failures are checked first, so a folder where every pair failed reports the failure count
    // rather than the "no NAME.mp3" message.
    if (!done.failed.isEmpty()) {
        return fail(ctx, command,
                    QStringLiteral("%1 of %2 lessons could not be added")
                        .arg(done.failed.size())
                        .arg(done.failed.size() + done.added.size()));
    }
    if (done.added.isEmpty()) {
        return fail(ctx, command,
                    QStringLiteral("no NAME.mp3 or NAME.wav with its NAME.lrc in ") + folder);
    }
    return Success;
}

int addLessonsCommand(Context& ctx, const QStringList& args) {
    const char* command = "sample-db add-lessons";
    return onStore(
        ctx, args, command, 1, [&](phrasebox::SampleStore& store, const QStringList& positional) {
            return reportFolder(
                ctx, phrasebox::addLessonFolder(store, positional.first(), folderProgress(ctx)),
                positional.first());
        });
}

void reportImport(Context& ctx, const phrasebox::ExampleImport& done, const QString& root,
                  bool checkFiles) {
    const char* command = "sample-db import-examples";
    // The total and the duplicate note share one line, e.g. "stored 40 examples (3 already
    // stored)".
    ctx.io.out << QStringLiteral("stored %1 examples").arg(done.stored);
    if (done.duplicates > 0) {
        ctx.io.out << QStringLiteral(" (%1 already stored)").arg(done.duplicates);
    }
    ctx.io.out << Qt::endl;
    // Going by its message, no stored root folder means the sound files were not checked.
    if (!done.rootSet) {
        warn(ctx, command,
             QStringLiteral("no root folder is set: the sound files were not checked (--root "
                            "DIR or sample-db set-root DIR)"));
    }
    // Missing files are counted, up to five are named by named, and they are marked left out or
    // stored anyway depending on --check-files.
    if (!done.missing.isEmpty()) {
        warn(ctx, command,
             QStringLiteral("%1 sound files missing under %2 (%3): %4")
                 .arg(done.missing.size())
                 .arg(root,
                      checkFiles ? QStringLiteral("left out") : QStringLiteral("stored anyway"),
                      named(done.missing)));
    }
}

// Order matters: the file is read and its bad lines warned of before sample.db is opened, and
// --root is stored before maindir is read, so the import uses the new root.
int importExamplesCommand(Context& ctx, const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption rootOption("root", "Root folder of the sound files (stored).", "DIR");
    const QCommandLineOption check("check-files", "Leave out rows whose sound file is missing.");
    p.addOptions({rootOption, check});
    const char* command = "sample-db import-examples";
    if (auto code = parseCommand(ctx, p, sub(command), args, 1, 1)) {
        return *code;
    }
    const Result<phrasebox::ExampleFile> file =
        phrasebox::readExampleFile(p.positionalArguments().first());
    if (!file) {
        return fail(ctx, command, file.error());
    }
    // Bad lines become "line N" items so named shows the first five and counts the rest.
    QStringList bad;
    for (const phrasebox::BadLine& b : file->bad) {
        bad << QStringLiteral("line %1").arg(b.line);
    }
    if (!bad.isEmpty()) {
        warn(ctx, command,
             QStringLiteral("%1 lines without headword, sentence and sound file, left out: %2")
                 .arg(bad.size())
                 .arg(named(bad)));
    }
    phrasebox::SampleStore store;
    if (!openStore(ctx, store, command)) {
        return Failure;
    }
    // --root is stored right away and stays stored even if the import below fails.
    if (p.isSet(rootOption)) {
        if (Status s = store.setRoot(p.value(rootOption)); !s) {
            return fail(ctx, command, s.error());
        }
    }
    const Result<QString> root = store.maindir();
    if (!root) {
        return fail(ctx, command, root.error());
    }
    // Counts rows of the file, not its lines; the bar is closed before any result is printed, so
    // the report starts on a line of its own.
    ProgressBar bar(ctx.io, static_cast<int>(file->rows.size()));
    const Result<phrasebox::ExampleImport> done = phrasebox::importExamples(
        store.database(), file->rows, *root, p.isSet(check), [&bar](int at, int) {
            bar.show(at, QString());
            return true;
        });
    bar.finish();
    if (!done) {
        return fail(ctx, command, done.error());
    }
    reportImport(ctx, *done, *root, p.isSet(check));
    // An empty file still prints its report ("stored 0 examples") before the command fails.
    if (file->rows.isEmpty()) {
        return fail(ctx, command,
                    QStringLiteral("no example in ") + p.positionalArguments().first());
    }
    return Success;
}

int removeLessonCommand(Context& ctx, const QStringList& args) {
    const char* command = "sample-db remove-lesson";
    // id is filled by the usable check, which onStore runs before opening the store, so the work
    // reads the parsed value.
    int id = 0;
    return onStore(
        ctx, args, command, 1,
        [&](phrasebox::SampleStore& store, const QStringList&) {
            // A failed delete goes out through fail; nothing is printed to stdout.
            if (Status s = store.deleteLesson(id); !s) {
                return fail(ctx, command, s.error());
            }
            ctx.io.out << QStringLiteral("removed lesson %1").arg(id) << Qt::endl;
            return int(Success);
        },
        [&id](const QStringList& positional) { return parseId(positional.first(), &id); });
}

int renameLessonCommand(Context& ctx, const QStringList& args) {
    const char* command = "sample-db rename-lesson";
    // Filled by parseId in the usable check before the store is opened, as in remove-lesson.
    int id = 0;
    return onStore(
        ctx, args, command, 2,
        [&](phrasebox::SampleStore& store, const QStringList& positional) {
            // The name is passed as typed; only the printed copy is trimmed and flattened to one
            // line.
            if (Status s = store.renameLesson(id, positional[1]); !s) {
                return fail(ctx, command, s.error());
            }
            ctx.io.out << QStringLiteral("renamed lesson %1 \"%2\"")
                              .arg(id)
                              .arg(CliPrompts::oneLine(positional[1].trimmed()))
                       << Qt::endl;
            return int(Success);
        },
        [&id](const QStringList& positional) { return parseId(positional.first(), &id); });
}

int setRootCommand(Context& ctx, const QStringList& args) {
    const char* command = "sample-db set-root";
    return onStore(
        ctx, args, command, 1, [&](phrasebox::SampleStore& store, const QStringList& positional) {
            if (Status s = store.setRoot(positional.first()); !s) {
                return fail(ctx, command, s.error());
            }
            // Prints the root as the store reads it back after storing it.
            ctx.io.out << QStringLiteral("root folder: ") << *store.maindir() << Qt::endl;
            return int(Success);
        });
}

// Matches "sample-db " plus the first argument and hands on the rest; --help or -h prints usage
// and summary to stdout with Success, and anything else, an empty list included, prints usage to
// stderr and returns Usage.
int sampleDbCommand(Context& ctx, const QStringList& args) {
    const QString name = QStringLiteral("sample-db ") + args.value(0);
    for (const Command& c : kSubcommands) {
        if (name == QLatin1String(c.name)) {
            return c.run(ctx, args.mid(1));
        }
    }
    if (args.value(0) == QLatin1String("--help") || args.value(0) == QLatin1String("-h")) {
        ctx.io.out << "Usage: lexiphon-cli sample-db " << kCommands[0].arguments << "\n\n"
                   << kCommands[0].summary << Qt::endl;
        return Success;
    }
    ctx.io.err << "Usage: lexiphon-cli sample-db " << kCommands[0].arguments << Qt::endl;
    return Usage;
}

} // namespace

// The table is a namespace-scope array, so the span stays valid after the call.
std::span<const Command> sampleDbCommands() {
    return kCommands;
}

} // namespace cli
