// The deck's notes, ids and package, read back as an importer reads them.
#include "lexiphon/ankideck/ankideck.h"
#include "tests/ankideck/apkgreader.h"
#include "tests/support/testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace ankideck;

// GUIDs and media names fold case, surrounding spaces and repeated inner spaces, so "ice  cream"
// maps to the same note as "ice cream".
TEST(AnkiIds, FollowTheWordNotItsSpellingOfCaseOrSpaces) {
    const QString guid = noteGuid(QStringLiteral("apple"));
    // One to ten characters from the base91 alphabet.
    static const QRegularExpression base91(
        QStringLiteral(R"(^[A-Za-z0-9!#$%&()*+,\-./:;<=>?@\[\]^_`{|}~]{1,10}$)"));
    EXPECT_TRUE(base91.match(guid).hasMatch()) << guid.toStdString();
    for (const char* same : {"Apple", " apple ", "APPLE"}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(noteGuid(QString::fromUtf8(same)), guid);
        EXPECT_EQ(mediaName(QString::fromUtf8(same), QStringLiteral("word")),
                  mediaName(QStringLiteral("apple"), QStringLiteral("word")));
    }
    EXPECT_EQ(noteGuid(QStringLiteral("ice  cream")), noteGuid(QStringLiteral("ice cream")));
    // Different words and kinds never share a GUID or a media file.
    QSet<QString> guids;
    QSet<QString> names;
    // The words include non-ASCII and a slash, yet each media name must still match the ASCII
    // pattern below.
    const QStringList words{"apple", "apples", "pear", "ice cream", "苹果", "a/b"};
    for (const QString& word : words) {
        guids.insert(noteGuid(word));
        for (const QString& kind : {QStringLiteral("word"), QStringLiteral("example")}) {
            const QString name = mediaName(word, kind);
            static const QRegularExpression ascii(
                QStringLiteral("^lexiphon-[0-9a-f]{16}-(word|example)\\.mp3$"));
            EXPECT_TRUE(ascii.match(name).hasMatch()) << name.toStdString();
            names.insert(name);
        }
    }
    // Six distinct GUIDs and twelve distinct names: each word crossed with each kind is unique.
    EXPECT_EQ(guids.size(), words.size());
    EXPECT_EQ(names.size(), 2 * words.size());
}

TEST(AnkiIds, TheNoteTypeAndDeckIdsAreStableAndApart) {
    EXPECT_EQ(deckId(QStringLiteral("Lexiphon")), deckId(QStringLiteral("Lexiphon")));
    EXPECT_NE(deckId(QStringLiteral("Lexiphon")), deckId(QStringLiteral("Lexiphon 2")));
    // Covers the note type id and the deck ids, including the deck of an empty name.
    for (const qint64 id : {noteTypeId(), deckId(QStringLiteral("Lexiphon")), deckId(QString())}) {
        // Clear of the default deck and exact in JSON numbers.
        EXPECT_GE(id, 1'000'000'000'000LL);
        EXPECT_LT(id, 2'000'000'000'000LL);
    }
}

// Stripping drops tags and decodes entities once, so "&amp;lt;" stays "&lt;". The checksum is the
// first 8 hex digits of SHA-1 of the stripped UTF-8, read as an integer.
TEST(AnkiFields, TextChecksumAndSortFieldAsAnkiComputesThem) {
    struct Case {
        const char* html;
        const char* stripped;
    };
    const Case cases[] = {
        {"apple", "apple"},
        {"<b>apple</b>", "apple"},
        {"fish &amp; chips", "fish & chips"},
        {"a &lt;b&gt; &quot;c&quot;", "a <b> \"c\""},
        {"&amp;lt;", "&lt;"},
        {"caf&#233; &#x4e2d;", "café 中"},
        {"one<br>two", "onetwo"},
        {"[sound:lexiphon-1-word.mp3]", "lexiphon-1-word.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        const QString stripped = QString::fromUtf8(c.stripped);
        EXPECT_EQ(stripHtml(QString::fromUtf8(c.html)), stripped);
        const QByteArray sha1 =
            QCryptographicHash::hash(stripped.toUtf8(), QCryptographicHash::Sha1).toHex();
        EXPECT_EQ(fieldChecksum(QString::fromUtf8(c.html)), sha1.left(8).toLongLong(nullptr, 16));
    }
    // The first 8 hex digits of SHA-1("apple") = d0be2dc4.
    EXPECT_EQ(fieldChecksum(QStringLiteral("apple")), 3502124484LL);
    // fieldText escapes <, >, & and the double quote, and turns each CRLF or LF into one <br>, so
    // "\r\nc\nd" gives "<br>c<br>d".
    EXPECT_EQ(fieldText(QStringLiteral("<a> & \"b\"\r\nc\nd")),
              QStringLiteral("&lt;a&gt; &amp; &quot;b&quot;<br>c<br>d"));
    EXPECT_EQ(soundTag(QStringLiteral("x.mp3")), QStringLiteral("[sound:x.mp3]"));
}

class AnkiPackage : public ::testing::Test {
  protected:
    // Two media sources with known bytes. The apple note fills every field; the bare note has only
    // an HTML Word, which tests the sort field and a note with one card.
    void SetUp() override {
        writeFileContents(home_.file("a.mp3"), QByteArray("word sound"));
        writeFileContents(home_.file("b.mp3"), QByteArray("example sound"));
        // Each note starts as kFieldCount empty strings, indexed by the field enum.
        QStringList apple(kFieldCount);
        apple[Word] = QStringLiteral("apple");
        apple[Meaning] = fieldText(QStringLiteral("n. 苹果"));
        apple[Example] = QStringLiteral("I eat an apple.");
        apple[Translation] = QStringLiteral("我吃苹果。");
        apple[WordAudio] = soundTag(QStringLiteral("lexiphon-a-word.mp3"));
        apple[ExampleAudio] = soundTag(QStringLiteral("lexiphon-a-example.mp3"));
        QStringList bare(kFieldCount);
        bare[Word] = QStringLiteral("<i>tree</i>");
        deck_.notes = {{noteGuid("apple"), apple}, {noteGuid("tree"), bare}};
        // The order of deck.media sets the numbered entries "0" and "1", and the failure test
        // replaces media[1].
        deck_.media = {{QStringLiteral("lexiphon-a-word.mp3"), home_.file("a.mp3")},
                       {QStringLiteral("lexiphon-a-example.mp3"), home_.file("b.mp3")}};
    }

    // Hidden temporary files named .~lexiphon-*; a write, even a failing one, must leave none.
    QStringList leftovers(const QString& folder) const {
        return QDir(folder).entryList({QStringLiteral(".~lexiphon-*")}, QDir::Files | QDir::Hidden);
    }

    TestHome home_;
    Deck deck_;
};

TEST_F(AnkiPackage, ReadsBackAsTheLegacyCollectionWithItsMedia) {
    const QString path = home_.file("deck.apkg");
    ASSERT_TRUE(succeeded(writePackage(deck_, path)));
    const ApkgContents read = readApkg(path, home_.path());
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    // The collection comes first, then the media map, then one numbered file per media entry.
    EXPECT_EQ(read.entryNames, (QStringList{"collection.anki2", "media", "0", "1"}));
    EXPECT_EQ(read.ver, 11);
    for (const char* table :
         {"col", "notes", "cards", "revlog", "graves", "ix_notes_usn", "ix_cards_usn",
          "ix_revlog_usn", "ix_cards_nid", "ix_cards_sched", "ix_revlog_cid", "ix_notes_csum"}) {
        EXPECT_TRUE(read.tables.contains(QLatin1String(table))) << table;
    }
    EXPECT_EQ(read.media,
              (QJsonObject{{"0", "lexiphon-a-word.mp3"}, {"1", "lexiphon-a-example.mp3"}}));
    EXPECT_EQ(read.mediaFile("lexiphon-a-word.mp3"), QByteArray("word sound"));
    EXPECT_EQ(read.mediaFile("lexiphon-a-example.mp3"), QByteArray("example sound"));

    // The note type: its fields in order, two cards, the deck it belongs to.
    const QJsonObject model = read.models.value(QString::number(noteTypeId())).toObject();
    ASSERT_FALSE(model.isEmpty());
    EXPECT_EQ(model.value("id").toInteger(), noteTypeId());
    QStringList names;
    for (const QJsonValue& f : model.value("flds").toArray()) {
        names << f.toObject().value("name").toString();
    }
    EXPECT_EQ(names, fieldNames());
    const QJsonArray templates = model.value("tmpls").toArray();
    ASSERT_EQ(templates.size(), 2);
    EXPECT_TRUE(templates[0].toObject().value("qfmt").toString().contains("{{WordAudio}}"));
    EXPECT_TRUE(templates[1].toObject().value("qfmt").toString().contains("{{Meaning}}"));
    const qint64 did = deckId(QStringLiteral("Lexiphon"));
    EXPECT_EQ(read.decks.value(QString::number(did)).toObject().value("name").toString(),
              QStringLiteral("Lexiphon"));
    EXPECT_TRUE(read.decks.contains("1")) << "the default deck";

    ASSERT_EQ(read.notes.size(), 2);
    EXPECT_EQ(read.notes[0].guid, noteGuid("apple"));
    EXPECT_EQ(read.notes[0].mid, noteTypeId());
    EXPECT_EQ(read.notes[0].fields, deck_.notes[0].fields);
    // The sort field is the stripped Word, so "<i>tree</i>" sorts and checksums as "tree".
    EXPECT_EQ(read.notes[0].sfld, QStringLiteral("apple"));
    EXPECT_EQ(read.notes[0].csum, 3502124484LL);
    EXPECT_EQ(read.notes[1].sfld, QStringLiteral("tree"));
    EXPECT_EQ(read.notes[1].csum, fieldChecksum(QStringLiteral("tree")));
    // Two cards for a note with a meaning, one without; new, in the deck's order.
    ASSERT_EQ(read.cards.size(), 3);
    EXPECT_EQ(read.cards[0].nid, read.notes[0].id);
    EXPECT_EQ(read.cards[0].ord, 0);
    EXPECT_EQ(read.cards[1].ord, 1);
    EXPECT_EQ(read.cards[2].nid, read.notes[1].id);
    // The bare note's single card comes after the apple note's cards, at due position 2.
    EXPECT_EQ(read.cards[2].due, 2);
    for (const ApkgCard& card : read.cards) {
        EXPECT_EQ(card.did, did);
    }
    EXPECT_TRUE(leftovers(home_.path()).isEmpty());
}

// Character 0x1f separates fields in a stored note, so a field holding it would split into extra
// fields on reading.
TEST_F(AnkiPackage, NoFieldHoldsTheFieldSeparatorOrAControlCharacter) {
    // A meaning from the word list, through fieldText, and a field given as it is.
    const QString meaning = QStringLiteral("n.") + QChar(0x1f) + QStringLiteral("apple") +
                            QChar(0) + QChar(1) + QChar(0x7f) + QStringLiteral("\tred\nfruit");
    // fieldText drops 0x1f, NUL, 0x01 and DEL, keeps the tab and turns the newline into <br>.
    EXPECT_EQ(fieldText(meaning), QStringLiteral("n.apple\tred<br>fruit"));
    deck_.notes[0].fields[Meaning] = fieldText(meaning);
    // Given without fieldText, the separator must still be removed when the package is written.
    deck_.notes[1].fields[Example] = QStringLiteral("a") + QChar(0x1f) + QStringLiteral("b");
    const QString path = home_.file("deck.apkg");
    ASSERT_TRUE(succeeded(writePackage(deck_, path)));
    const ApkgContents read = readApkg(path, home_.path());
    ASSERT_EQ(read.notes.size(), 2);
    // The count stays kFieldCount, so no field was split.
    EXPECT_EQ(read.notes[0].fields.size(), kFieldCount);
    EXPECT_EQ(read.notes[0].fields[Meaning], QStringLiteral("n.apple\tred<br>fruit"));
    EXPECT_EQ(read.notes[1].fields.size(), kFieldCount);
    EXPECT_EQ(read.notes[1].fields[Example], QStringLiteral("ab"));
}

// Each failure must leave the earlier package untouched and no temporary files behind, whether the
// media source or the target folder is missing.
TEST_F(AnkiPackage, AFailedWriteLeavesNoFileAndKeepsTheOldPackage) {
    const QString path = home_.file("deck.apkg");
    ASSERT_TRUE(succeeded(writePackage(deck_, path)));
    const QByteArray before = fileContents(path);
    struct Case {
        const char* name;
        QString target;
        QString mediaPath;
        const char* reason;
    };
    const Case cases[] = {
        {"a media file that is gone", path, home_.file("gone.mp3"), "gone.mp3"},
        {"a folder that does not exist", home_.file("nowhere/deck.apkg"), home_.file("a.mp3"),
         "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deck deck = deck_;
        // Replaces the example sound's source; in the second case it is a real file, so only the
        // missing folder fails.
        deck.media[1].path = c.mediaPath;
        const Status written = writePackage(deck, c.target);
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error().contains(QLatin1String(c.reason)))
            << written.error().toStdString();
        EXPECT_EQ(fileContents(path), before);
        EXPECT_TRUE(leftovers(home_.path()).isEmpty());
    }
    // A failed write does not create the missing target folder.
    EXPECT_FALSE(QFileInfo::exists(home_.file("nowhere")));
}

} // namespace
