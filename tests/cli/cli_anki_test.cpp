// "export-anki": the deck of the run's words read back as Anki reads it.
#include "lexiphon/ankideck/ankideck.h"
#include "platform/encoder/encoder.h"
#include "platform/sqlite/sqlite.h"
#include "platform/textcodec/textcodec.h"
#include "platform/wav/wavhead.h"
#include "tests/ankideck/apkgreader.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A mixed example, no example, a recorded word (from the voice index) and an
// example clipped out of a lesson recording.
const char* const kWordList =
    "apple=n. 苹果--I eat an apple every morning. 我每天早上吃一个苹果。\n"
    "tree=n. 树\n"
    "milk=n. 牛奶\n"
    "river=n. 河--The river is wide.\n";

// milk.wav is written with this length and indexed as milk's word recording. The exported sound is
// checked against it to show the recording was used.
constexpr double kMilkSeconds = 1.3;  // the recording of milk
// The setup gives river starttime 0.5 and endtime 1.75 on the 3-second lesson, and 1.75 - 0.5 =
// 1.25.
constexpr double kClipSeconds = 1.25; // river's example: 0.5 .. 1.75 of the lesson

// Seconds of an MP3 as the decoder gives them back; -1 when it does not decode.
double mp3Seconds(const QByteArray& mp3, const QString& scratch) {
    // Every call overwrites the same two scratch files. Calls must not overlap, and the files hold
    // the last decoded sound.
    const QString in = scratch + "/sound.mp3";
    const QString out = scratch + "/sound.wav";
    writeFileContents(in, mp3);
    encoder::InProcessEncoder decoder;
    // A decode failure returns -1, so the callers' "greater than 0.1" and "near" checks fail
    // instead of passing by accident.
    if (!decoder.decode(in, out).ok()) {
        return -1;
    }
    const std::optional<WavHead> head = readHead(out);
    // Length is data bytes divided by bytes per second. For example, 40000 bytes at 32000 bytes
    // per second gives 1.25 s. A zero rate or empty data returns -1, which also avoids dividing by
    // zero.
    return head && head->byteRate > 0 && head->dataSize > 0
               ? static_cast<double>(head->dataSize) / head->byteRate
               : -1;
}

// Each test gets its own home containing the letters, two WAV recordings, a voice index for milk,
// a memory-aid database for tree, and the four imported words with river's example pointing into
// the lesson.
class CliAnki : public ::testing::Test {
  protected:
    void SetUp() override {
        home_.addLetters();
        QDir().mkpath(home_.file("rec"));
        writeTestWav(home_.file("rec/milk.wav"), kMilkSeconds);
        writeTestWav(home_.file("rec/lesson.wav"), 3.0);
        ASSERT_TRUE(textcodec::writeTextFile(
            home_.file("word.idx"), "[word]\r\nmilk=" + home_.file("rec/milk.wav") + "\r\n"));
        // IDX is set before the import, so the import takes milk's wordsound from the index. The
        // check on milk's row below confirms this.
        ASSERT_EQ(runCli({"set", "IDX", home_.file("word.idx")}).code, 0);
        {
            // These rows give tree its memorization and root. The "<grows>" text checks that the
            // deck escapes it as HTML.
            sqlite::Connection maker("anki-memaid");
            ASSERT_TRUE(succeeded(maker.open(home_.file("MemAid.db"))));
            ASSERT_TRUE(succeeded(sqlite::execAll(
                maker.database(),
                {"CREATE TABLE MemWord (word TEXT, Memorization TEXT, RootNo INTEGER)",
                 "CREATE TABLE MemRoot (Rootno INTEGER, Root TEXT, RootChinese TEXT)",
                 "INSERT INTO MemWord VALUES ('tree', 'tr+ee <grows>', 5)",
                 "INSERT INTO MemRoot VALUES (5, 'tre', '树木')"})));
        }
        ASSERT_TRUE(textcodec::writeTextFile(home_.file("words.txt"), kWordList));
        const CliRun imported = runCli({"import", home_.file("words.txt")});
        ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
        // The imported list cannot carry a clip, so river's samplesound and times are written
        // straight into word.db.
        sqlite::Connection db("anki-edit");
        ASSERT_TRUE(succeeded(db.open(home_.file("word.db"))));
        ASSERT_TRUE(succeeded(sqlite::exec(
            db.database(),
            "UPDATE word SET samplesound=?, starttime=0.5, endtime=1.75 WHERE word='river'",
            {home_.file("rec/lesson.wav")})));
        Result<QSqlQuery> milk =
            sqlite::query(db.database(), "SELECT wordsound FROM word WHERE word='milk'");
        ASSERT_TRUE(milk && milk->next());
        ASSERT_EQ(milk->value(0).toString(), home_.file("rec/milk.wav")) << "from the index";
    }

    // The code argument puts args before the output path, keeps the run in last_ for output
    // checks, and reads the package back even when the exit code is not 0.
    ApkgContents exported(const QStringList& args, const QString& path, int code = 0) {
        const CliRun r = runCli(QStringList{"export-anki"} + args + QStringList{path});
        EXPECT_EQ(r.code, code) << r.err.toStdString();
        last_ = r;
        return readApkg(path, home_.path());
    }

    static QStringList guids(const ApkgContents& deck) {
        QStringList out;
        for (const ApkgNote& note : deck.notes) {
            out << note.guid;
        }
        return out;
    }
    // Sorting makes comparisons independent of the order of the media map.
    static QStringList mediaNames(const ApkgContents& deck) {
        QStringList out;
        for (const QJsonValue& name : deck.media) {
            out << name.toString();
        }
        out.sort();
        return out;
    }

    TestHome home_;
    CliRun last_;
};

TEST_F(CliAnki, ExportsEveryWordWithItsFieldsAndSoundsAndAgainWithTheSameIds) {
    const QString path = home_.file("words.apkg");
    const ApkgContents deck = exported({}, path);
    ASSERT_TRUE(deck.error.isEmpty()) << deck.error.toStdString();
    // The run's order: an import sorts the list by word.
    EXPECT_EQ(textcodec::splitLines(last_.out),
              QStringList{"exported 4 notes (6 sounds) to " + path});

    using namespace ankideck;
    // Builds the expected "[sound:...]" tag for a word's media file of the given kind.
    auto sound = [](const QString& word, const char* kind) {
        return soundTag(mediaName(word, QLatin1String(kind)));
    };
    // Field order is word, meaning, example, translation, memory aid, word audio, example audio.
    // Notes come sorted by word. There are six sounds: four word sounds plus the example sounds of
    // apple and river.
    const QList<QStringList> expected = {
        {"apple", "n. 苹果", "I eat an apple every morning.", "我每天早上吃一个苹果。", "",
         sound("apple", "word"), sound("apple", "example")},
        {"milk", "n. 牛奶", "", "", "", sound("milk", "word"), ""},
        {"river", "n. 河", "The river is wide.", "", "", sound("river", "word"),
         sound("river", "example")},
        {"tree", "n. 树", "", "", "【助记】tr+ee &lt;grows&gt;<br>【词根】(tre)树木",
         sound("tree", "word"), ""},
    };
    ASSERT_EQ(deck.notes.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i][0].toStdString());
        EXPECT_EQ(deck.notes[i].fields, expected[i]);
        EXPECT_EQ(deck.notes[i].guid, noteGuid(expected[i][0]));
        EXPECT_EQ(deck.notes[i].mid, noteTypeId());
        EXPECT_EQ(deck.notes[i].sfld, expected[i][0]);
    }
    // Every sound tag names a file of the media map, and every file decodes.
    EXPECT_EQ(deck.media.size(), 6);
    QSet<QString> tagged;
    for (const ApkgNote& note : deck.notes) {
        for (const int field : {WordAudio, ExampleAudio}) {
            const QString tag = note.fields.value(field);
            if (!tag.isEmpty()) {
                // Strips the seven characters of "[sound:" and the closing "]". For example,
                // "[sound:x.mp3]" (13 characters) gives mid(7, 5) = "x.mp3".
                tagged.insert(tag.mid(7, tag.size() - 8));
            }
        }
    }
    const QStringList names = mediaNames(deck);
    // Comparing the sets both ways means no tag lacks its file and no media file goes untagged.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), tagged);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // Decoding every media file to more than 0.1 s shows each is real audio, not an empty or
        // broken MP3.
        EXPECT_GT(mp3Seconds(deck.mediaFile(name), home_.path()), 0.1);
    }
    // The recording, not the voice; the lesson's stretch, not all of it. Each
    // MP3 pass (the run's round trip, then the deck's file) adds up to a frame
    // of silence.
    EXPECT_NEAR(mp3Seconds(deck.mediaFile(mediaName("milk", "word")), home_.path()), kMilkSeconds,
                0.2);
    EXPECT_NEAR(mp3Seconds(deck.mediaFile(mediaName("river", "example")), home_.path()),
                kClipSeconds, 0.2);
    const qint64 did = deckId(QStringLiteral("Lexiphon"));
    EXPECT_TRUE(deck.decks.contains(QString::number(did)));
    // Four notes and eight cards: each note gets two cards.
    EXPECT_EQ(deck.cards.size(), 8);

    // Again, into another file: the ids an import matches by stay the same.
    const QString again = home_.file("again.apkg");
    // A second export to a different file must give the same note guids, note type and deck keys,
    // and media names. Those ids are what a re-import matches on.
    const ApkgContents second = exported({}, again);
    ASSERT_TRUE(second.error.isEmpty()) << second.error.toStdString();
    EXPECT_EQ(guids(second), guids(deck));
    EXPECT_EQ(second.models.keys(), deck.models.keys());
    EXPECT_EQ(second.decks.keys(), deck.decks.keys());
    EXPECT_EQ(mediaNames(second), mediaNames(deck));

    // Another deck name is another deck, with the same notes.
    const ApkgContents named = exported({"--deck", "Week 1"}, home_.file("week.apkg"));
    const qint64 week = deckId(QStringLiteral("Week 1"));
    EXPECT_EQ(named.decks.value(QString::number(week)).toObject().value("name").toString(),
              QStringLiteral("Week 1"));
    EXPECT_FALSE(named.decks.contains(QString::number(did)));
    EXPECT_EQ(guids(named), guids(deck));
    // After three exports, no hidden ".~lexiphon-*" work file is left in the home folder.
    EXPECT_TRUE(
        QDir(home_.path()).entryList({".~lexiphon-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(CliAnki, TheWordsFollowTheRunsSelection) {
    ASSERT_EQ(runCli({"set", "WordSelect", "2"}).code, 0);
    ASSERT_EQ(runCli({"mark", "2", "4"}).code, 0); // tree and river, as the list numbers them
    const ApkgContents deck = exported({}, home_.file("marked.apkg"));
    // The two marked words come out in word order, river before tree, whatever their list numbers.
    EXPECT_EQ(guids(deck), (QStringList{ankideck::noteGuid("river"), ankideck::noteGuid("tree")}));
}

TEST_F(CliAnki, ADamagedLessonRecordingLeavesItsSoundOutAndFails) {
    // The lesson ends before the example's stretch does.
    QFile lesson(home_.file("rec/lesson.wav"));
    // Keeps the WAV header and 32000 data bytes. The lesson now ends before 1.75 s, so river's
    // example stretch cannot be cut.
    ASSERT_TRUE(lesson.resize(WavHead::kSize + 32000));
    const QString path = home_.file("words.apkg");
    // Exit 1 is expected, yet the package is still written and readable, minus the one sound.
    const ApkgContents deck = exported({}, path, 1);
    ASSERT_TRUE(deck.error.isEmpty()) << "the deck is still written: " << deck.error.toStdString();
    const QStringList out = textcodec::splitLines(last_.out);
    ASSERT_EQ(out.size(), 2) << last_.out.toStdString();
    EXPECT_EQ(out[0], "exported 4 notes (5 sounds) to " + path);
    EXPECT_EQ(out[1], "1 sounds missing: their notes were exported without them");
    EXPECT_TRUE(last_.err.contains("lexiphon-cli: export-anki: river: no example sound: "))
        << last_.err.toStdString();
    ASSERT_EQ(deck.notes.size(), 4);
    // Index 2 is river because notes are sorted by word: apple, milk, river, tree.
    ASSERT_EQ(deck.notes[2].sfld, QStringLiteral("river"));
    EXPECT_EQ(deck.notes[2].fields.value(ankideck::ExampleAudio), QString());
    EXPECT_EQ(deck.notes[2].fields.value(ankideck::WordAudio),
              ankideck::soundTag(ankideck::mediaName("river", "word")));
    // Five media files: only river's example sound is missing, and its word sound is still there.
    EXPECT_EQ(deck.media.size(), 5);
}

TEST_F(CliAnki, NothingToExportFailsAndWritesNothing) {
    // Each setup leaves the export with no words: WordSelect 2 with nothing marked, or a cleared
    // list. The run must fail before the output file is created.
    const struct {
        const char* name;
        QStringList setup;
        const char* reason;
    } cases[] = {
        {"no word chosen", {"set", "WordSelect", "2"}, "WordSelect 2 chooses none of the words"},
        {"an empty list", {"--yes", "clear"}, "the word list is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runCli(c.setup).code, 0);
        const QString path = home_.file("none.apkg");
        const CliRun r = runCli({"export-anki", path});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("nothing to export: ") + c.reason))
            << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(CliAnki, AFolderThatCannotTakeTheFileFailsAndLeavesNoFile) {
    // The parent folder does not exist. The export must not create it, let alone the file.
    const QString missing = home_.file("nowhere/words.apkg");
    CliRun r = runCli({"export-anki", missing});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("does not exist")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home_.file("nowhere")));

    // If file modes are not enforced, a read-only folder would accept the file and the check below
    // would mean nothing.
    if (!fileModesCanHold()) {
        GTEST_SKIP() << "running as root without the right to drop capabilities: a read-only "
                        "folder stays writable";
    }
    const QString folder = home_.file("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The owner keeps read and enter rights but loses write, so no file can be created inside.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    r = runCli({"export-anki", folder + "/words.apkg"}, fileModesHold());
    // Write permission is restored right after the run, before any check can stop the test, so the
    // folder can be handled normally afterwards.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("cannot write in the folder " + folder + ": "))
        << r.err.toStdString();
    // Hidden entries are listed too, so leftover temporary files would also fail the check.
    EXPECT_TRUE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
