// The example chooser over a sample.db and audio files made by the test; the
// sound device is replaced by a player that notes what it was asked to play.
#include "lexiphon/app/ui/form3.h"
#include "lexiphon/app/ui/form6.h"
#include "tests/app/form1_fixture.h"
#include "tests/examples/samplefixture.h"
#include "tests/support/notingplayer.h"
#include "tests/support/wordreads.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

// Creates the parent folders first, since section('/', 0, -2) drops the last part of the path
// (".../root/l/a1.mp3" gives ".../root/l"). It then writes three bytes so the file exists and is
// not empty. A failed open ends the helper through ASSERT_TRUE before anything is written.
void touch(const QString& path) {
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID3");
}

// A double-click as the mouse gives it: press, release, double-click, release.
void doubleClick(QWidget* target, QPoint at = {4, 4}) {
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // Both release events report no held buttons, while the press and the double-click report
        // the left button, as a real click sequence would. The global point comes from
        // mapToGlobal, so handlers reading either position agree.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
}

// Both key events are sent synchronously with "\r" as their text, so whatever Enter sets off has
// already run when the helper returns.
void pressEnter(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Collects the chooser's List1 texts in row order, so comparing the result checks the order of the
// rows as well as their contents.
QStringList listed(QWidget* chooser) {
    QStringList out;
    const auto* list = named<QListWidget>(chooser, "List1");
    for (int i = 0; i < list->count(); ++i) {
        out << list->item(i)->text();
    }
    return out;
}

// Both car sentences hold the words red and car, but only kRedCar holds them side by side as "red
// car"; the phrase tests depend on that difference.
const QString kApple = QString::fromUtf8("He ate an apple today.");
const QString kApples = QString::fromUtf8("The green apples fell.");
const QString kRedCar = QString::fromUtf8("Look at the big red car.");
const QString kCarRed = QString::fromUtf8("The car is red.");

class Chooser : public Form1Fixture {
  protected:
    // Words apple and pear; apple has three Longman examples (the middle one
    // without its file) and two extended ones (the second without its file).
    void startWithExamples(bool withNce = true) {
        SampleRows rows;
        rows.maindir = home.file("root");
        // The pear row must stay out of the apple list, while the "Apple" row is listed, so
        // matching the word ignores case. A relative path such as "l\\a1.mp3" is expected back as
        // home.file("root/l/a1.mp3"): it is placed under maindir and its backslash becomes a
        // slash.
        rows.longman = {{"apple", "An apple a day.", "l\\a1.mp3"},
                        {"pear", "A ripe pear.", "l\\p.mp3"},
                        {"apple", "Apple pie again.", "l\\a2.mp3"},
                        {"Apple", "The apple tree.", "l\\a3.mp3"}};
        if (withNce) {
            // Each row gives a sentence, its audio file, then a start and an end in seconds.
            // kApple plays from 1.5 to 2.5, and kRedCar's end of 0 means it plays to the end of
            // its file.
            rows.nce = {{kApple, home.file("n/1.mp3"), 1.5, 2.5, 1},
                        {kRedCar, home.file("n/2.mp3"), 5, 0, 1},
                        {kApples, home.file("n/3.mp3"), 3, 4, 1},
                        {kCarRed, home.file("n/4.mp3"), 7, 8, 1}};
        }
        ASSERT_TRUE(succeeded(writeSampleDb(home.file("sample.db"), rows)));
        // Only these four files are made, so "Apple pie again." (a2.mp3), kApples (n/3.mp3) and
        // kCarRed (n/4.mp3) have no audio on disk.
        for (const char* file : {"root/l/a1.mp3", "root/l/a3.mp3", "n/1.mp3", "n/2.mp3"}) {
            touch(home.file(file));
        }
        start({{"apple", QString::fromUtf8("苹果")}, {"pear", QString::fromUtf8("梨")}});
        // The player is swapped in after start() and ownership passes into setClipPlayer. The
        // fixture keeps only the raw pointer, so player is usable only while form holds it.
        auto noting = std::make_unique<NotingClipPlayer>();
        player = noting.get();
        form->setClipPlayer(std::move(noting));
    }

    // Command10 asks for the Extended chooser for the current word. The result is null when
    // nothing opened, so callers check it before use.
    Form3* openExtended() {
        named<QPushButton>(form.get(), "Command10")->click();
        return form->chooser();
    }

    // Lets the closed chooser go, as the event loop would.
    void settle() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Text3 is a QTextEdit and the other example boxes are QLineEdit, so a text edit is looked for
    // first and a line edit is used otherwise.
    QString box(const char* name) const {
        if (auto* edit = form->findChild<QTextEdit*>(name)) {
            return edit->toPlainText();
        }
        return named<QLineEdit>(form.get(), name)->text();
    }
    // The four example boxes, in the order setExampleBoxes fills them: the sentence, its audio
    // file, then Text9 and Text10.
    QStringList exampleBoxes() const {
        return {box("Text3"), box("Text6"), box("Text9"), box("Text10")};
    }
    // Expects four entries, in the order exampleBoxes returns them.
    void setExampleBoxes(const QStringList& texts) {
        named<QTextEdit>(form.get(), "Text3")->setPlainText(texts.at(0));
        named<QLineEdit>(form.get(), "Text6")->setText(texts.at(1));
        named<QLineEdit>(form.get(), "Text9")->setText(texts.at(2));
        named<QLineEdit>(form.get(), "Text10")->setText(texts.at(3));
    }

    // Not owned by the fixture, and null until startWithExamples runs, so tests that call start()
    // directly must not use it.
    NotingClipPlayer* player = nullptr;
};

// The extended search controls: hidden in Longman mode and shown in Extended mode, as the first
// two tests check.
const char* const kSearchControls[] = {"Text2",  "Command3", "Command4",
                                       "Check1", "Check2",   "Check3"};

} // namespace

TEST_F(Chooser, LongmanModeListsEveryExampleAndGivesTheChosenOneToTheWord) {
    startWithExamples();
    // A QTextEdit takes mouse events on its viewport, so the double-click is sent there and not to
    // the widget itself.
    doubleClick(named<QTextEdit>(form.get(), "Text3")->viewport());
    Form3* chooser = form->chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    // The main window stays disabled while the chooser is open and is enabled again only once the
    // chooser has closed.
    EXPECT_FALSE(form->isEnabled());
    EXPECT_EQ(chooser->windowTitle(), QString::fromUtf8("apple -- longman真人语音例句选择"));
    EXPECT_EQ(chooser->size(), QSize(804, 480));
    // All three apple rows are listed in their stored order, including the one whose audio file is
    // missing.
    EXPECT_EQ(listed(chooser),
              (QStringList{"An apple a day.", "Apple pie again.", "The apple tree."}));
    for (const char* name : kSearchControls) {
        EXPECT_FALSE(named<QWidget>(chooser, name)->isVisible()) << name;
    }
    // With the search controls hidden, the list sits at y 8.
    EXPECT_EQ(named<QListWidget>(chooser, "List1")->y(), 8);

    auto* list = named<QListWidget>(chooser, "List1");
    // Row 1 is "Apple pie again.", whose a2.mp3 was never made, so the chooser's audio box stays
    // empty.
    list->setCurrentRow(1);
    EXPECT_EQ(named<QLineEdit>(chooser, "Text1")->text(), "");
    list->setCurrentRow(0);
    const QString audio = home.file("root/l/a1.mp3");
    EXPECT_EQ(named<QLineEdit>(chooser, "Text1")->text(), audio);
    named<QPushButton>(chooser, "Command2")->click();
    // A Longman clip starts at 0 and has no end, so the end timer is not started.
    EXPECT_EQ(player->played, (QList<NotingClipPlayer::Played>{{audio, 0}}));
    EXPECT_FALSE(chooser->findChild<QTimer*>("Timer1")->isActive());

    // Command1 takes the selected row. The chooser is deleted later, so settle() must run before
    // form->chooser() reports null.
    named<QPushButton>(chooser, "Command1")->click();
    settle();
    EXPECT_EQ(form->chooser(), nullptr);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(exampleBoxes(), (QStringList{"An apple a day.", audio, "", ""}));
    // An edit like any other: Modify stores it.
    EXPECT_TRUE(form->details().modified());
    // Command8 stores the details. Record 1 is apple, and it now holds the chosen sentence and its
    // audio path.
    named<QPushButton>(form.get(), "Command8")->click();
    EXPECT_EQ(readRecord(core->words(), 1)->sample, "An apple a day.");
    EXPECT_EQ(readRecord(core->words(), 1)->samplesound, audio);
}

// One way of asking for the chooser. withDb chooses between a sample.db and none, and opens and
// mode give the expected outcome.
struct OpeningCase {
    const char* name;
    bool withDb;
    // How the user asks: "Text3", "Command10", "double-click" or "Enter".
    const char* how;
    bool opens;
    examples::ChooserMode mode;
};

// Prints only the name, so failure messages show the case label instead of the struct's bytes.
void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.name;
}

class ChooserOpening : public Chooser, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(ChooserOpening, OpensForTheCurrentWordOnlyWithTheExampleDatabase) {
    const OpeningCase& c = GetParam();
    if (c.withDb) {
        startWithExamples();
    } else {
        start(fruits());
    }
    auto* list = named<QListWidget>(form.get(), "List1");
    // Row 1 is made current first, so the chooser must follow the selected word and not the first
    // one.
    list->setCurrentRow(1);
    const QString how = c.how;
    if (how == "Text3") {
        doubleClick(named<QTextEdit>(form.get(), "Text3")->viewport());
    } else if (how == "Command10") {
        EXPECT_EQ(named<QPushButton>(form.get(), "Command10")->isEnabled(), c.withDb);
        named<QPushButton>(form.get(), "Command10")->click();
    } else if (how == "double-click") {
        // The double-click lands at the centre of row 1's rectangle, inside the list's viewport.
        doubleClick(list->viewport(), list->visualItemRect(list->item(1)).center());
    } else {
        pressEnter(list);
    }
    Form3* chooser = form->chooser();
    // Stops here when the chooser's presence differs from the case, because the checks below need
    // a live chooser.
    ASSERT_EQ(chooser != nullptr, c.opens);
    EXPECT_EQ(form->isEnabled(), !c.opens);
    if (chooser) {
        EXPECT_EQ(chooser->mode(), c.mode);
        // The title starts with the word shown in the main window's Text1, followed by " -- ".
        EXPECT_TRUE(chooser->windowTitle().startsWith(box("Text1") + " -- "));
        chooser->close();
        settle();
        EXPECT_TRUE(form->isEnabled());
    }
    // No case shows a message. Without a sample.db nothing opens and nothing is said, unlike the
    // empty-table test below, which does prompt.
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// Only the double-click on the example box gives Longman mode; the dots button, a list
// double-click and Enter all give Extended. Without the database, none of the four ways opens
// anything.
INSTANTIATE_TEST_SUITE_P(
    Ways, ChooserOpening,
    ::testing::Values(
        OpeningCase{"ExampleBoxDoubleClick", true, "Text3", true, examples::ChooserMode::Longman},
        OpeningCase{"DotsButton", true, "Command10", true, examples::ChooserMode::Extended},
        OpeningCase{"ListDoubleClick", true, "double-click", true, examples::ChooserMode::Extended},
        OpeningCase{"ListEnter", true, "Enter", true, examples::ChooserMode::Extended},
        OpeningCase{"NoDbExampleBox", false, "Text3", false, examples::ChooserMode::Longman},
        OpeningCase{"NoDbDotsButton", false, "Command10", false, examples::ChooserMode::Extended},
        OpeningCase{"NoDbListDoubleClick", false, "double-click", false,
                    examples::ChooserMode::Extended},
        OpeningCase{"NoDbListEnter", false, "Enter", false, examples::ChooserMode::Extended}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Chooser, WithoutRowsItSaysSoAndStaysClosed) {
    // The database has Longman rows but no extended ones, and the word becomes plum, which no
    // Longman row has.
    startWithExamples(false);
    named<QTextEdit>(form.get(), "Text3")->setPlainText("kept");
    named<QLineEdit>(form.get(), "Text1")->setText("plum");
    doubleClick(named<QTextEdit>(form.get(), "Text3")->viewport());
    EXPECT_EQ(form->chooser(), nullptr);
    openExtended();
    EXPECT_EQ(form->chooser(), nullptr);
    EXPECT_TRUE(form->isEnabled());
    // Each of the two attempts gives exactly one prompt, both under the same title, and the
    // example box keeps its text.
    ASSERT_EQ(prompts.records().size(), 2);
    EXPECT_EQ(prompts.messages(),
              (QStringList{QString::fromUtf8("无longman例句"), QString::fromUtf8("无扩展例句")}));
    for (const auto& r : prompts.records()) {
        EXPECT_EQ(r.title, QString::fromUtf8("没有"));
    }
    EXPECT_EQ(box("Text3"), "kept");
}

TEST_F(Chooser, ExtendedModeShowsAnEmptyListWhenNoSentenceFits) {
    startWithExamples();
    // zebra matches no sentence, yet the chooser opens with an empty list. So the Extended prompt
    // in the previous test comes from the table being empty, not from a search that found nothing.
    named<QLineEdit>(form.get(), "Text1")->setText("zebra");
    Form3* chooser = openExtended();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowTitle(), QString::fromUtf8("zebra -- 扩展真人语音例句选择"));
    EXPECT_TRUE(listed(chooser).isEmpty());
    // The search box starts out holding the word.
    EXPECT_EQ(named<QLineEdit>(chooser, "Text2")->text(), "zebra");
    for (const char* name : kSearchControls) {
        EXPECT_TRUE(named<QWidget>(chooser, name)->isVisible()) << name;
    }
    EXPECT_FALSE(form->isEnabled());
}

TEST_F(Chooser, AChosenLineWithoutItsFileGivesTheSentenceAlone) {
    startWithExamples();
    Form3* chooser = openExtended();
    ASSERT_NE(chooser, nullptr);
    // For apple, only kApple and kApples are listed; the two car sentences are left out.
    ASSERT_EQ(listed(chooser), (QStringList{kApple, kApples}));
    named<QListWidget>(chooser, "List1")->setCurrentRow(1);
    // kApples' n/3.mp3 was never made, so choosing it gives the sentence alone and the other three
    // boxes are cleared.
    EXPECT_EQ(named<QLineEdit>(chooser, "Text1")->text(), "");
    named<QPushButton>(chooser, "Command1")->click();
    settle();
    EXPECT_EQ(exampleBoxes(), (QStringList{kApples, "", "", ""}));
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(Chooser, ChoosingWithoutALineEmptiesTheExampleAndClosingKeepsIt) {
    startWithExamples();
    const QStringList before{"Old one.", home.file("n/1.mp3"), "1", "2"};
    setExampleBoxes(before);
    // Tracking resumes after the boxes are filled, so modified() below reports only changes made
    // by the chooser.
    form->details().resumeTracking();

    Form3* chooser = openExtended();
    ASSERT_NE(chooser, nullptr);
    named<QListWidget>(chooser, "List1")->setCurrentRow(0);
    // A row is selected, but the window is closed without choosing, so nothing is taken.
    chooser->close();
    settle();
    EXPECT_EQ(form->chooser(), nullptr);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(exampleBoxes(), before);
    EXPECT_FALSE(form->details().modified());

    chooser = openExtended();
    ASSERT_NE(chooser, nullptr);
    // A fresh chooser with no current row: choosing clears all four boxes.
    named<QPushButton>(chooser, "Command1")->click();
    settle();
    EXPECT_EQ(exampleBoxes(), (QStringList{"", "", "", ""}));
    EXPECT_TRUE(form->isEnabled());
}

// Resized, the list keeps the window's width less 130 twips.
TEST_F(Chooser, TheListFollowsTheWindowWidth) {
    startWithExamples();
    Form3* chooser = openExtended();
    ASSERT_NE(chooser, nullptr);
    for (int width : {804, 640, 1000}) {
        chooser->resize(width, 500);
        // 130 / 15 is integer division and gives 8, so widths 804, 640 and 1000 give lists 796,
        // 632 and 992 wide.
        EXPECT_EQ(named<QListWidget>(chooser, "List1")->width(), width - 130 / 15) << width;
    }
    chooser->close();
    settle();
}

// The lesson filter is a window of its own: closing the window that opened it
// (the chooser's "Set", the settings' "课文选择") leaves it open.
TEST_F(Chooser, TheLessonFilterOutlivesTheWindowThatOpenedIt) {
    startWithExamples();
    // Looks for a visible top-level window named Form4 and returns it through a QPointer, which
    // becomes null once that window is deleted.
    const auto lessonFilter = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("Form4") && w->isVisible()) {
                return QPointer<QWidget>(w);
            }
        }
        return QPointer<QWidget>();
    };
    Form3* chooser = openExtended();
    ASSERT_NE(chooser, nullptr);
    named<QPushButton>(chooser, "Command4")->click();
    QPointer<QWidget> filter = lessonFilter();
    ASSERT_TRUE(filter);
    chooser->close();
    settle();
    // The filter outlives the deferred deletion of the chooser and is still enabled, although the
    // window that opened it is gone.
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->isVisible());
    EXPECT_TRUE(filter->isEnabled());
    filter->close();
    settle();
    // The QPointer is null here, so closing the filter itself led to its deletion once settle()
    // had run.
    EXPECT_FALSE(filter);

    // Command2 shows the settings dialog, whose Command10 opens the same filter.
    named<QPushButton>(form.get(), "Command2")->click();
    QWidget* settings = &form->settingsDialog();
    named<QPushButton>(settings, "Command10")->click();
    filter = lessonFilter();
    ASSERT_TRUE(filter);
    settings->close();
    settle();
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->isVisible());
    filter->close();
    settle();
}

TEST_F(Chooser, PlayingAClipStartsAtItsStartAndStopsAtItsEnd) {
    startWithExamples();
    Form3* chooser = openExtended();
    ASSERT_NE(chooser, nullptr);
    // Timer1 checks the playing position every 200 ms, so playback can stop at the row's end.
    auto* timer = chooser->findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 200);
    named<QListWidget>(chooser, "List1")->setCurrentRow(0);
    named<QPushButton>(chooser, "Command2")->click();
    EXPECT_EQ(player->played, (QList<NotingClipPlayer::Played>{{home.file("n/1.mp3"), 1.5}}));
    EXPECT_TRUE(timer->isActive());
    // at is the position the noting player reports, and endTick is called directly instead of
    // waiting for the timer. At 2.4, before kApple's end of 2.5, playing goes on; at 2.5 it stops
    // exactly once.
    player->at = 2.4;
    chooser->endTick();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(player->stops, 0);
    player->at = 2.5;
    chooser->endTick();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(player->stops, 1);

    // An end of 0 plays to the end of the file.
    named<QLineEdit>(chooser, "Text2")->setText("red car");
    // newSearch runs the search box's text. kRedCar comes first and has an end of 0, so it plays
    // from 5 and no timer starts.
    chooser->newSearch();
    ASSERT_EQ(listed(chooser).first(), kRedCar);
    named<QListWidget>(chooser, "List1")->setCurrentRow(0);
    named<QPushButton>(chooser, "Command2")->click();
    EXPECT_EQ(player->played.last(), (NotingClipPlayer::Played{home.file("n/2.mp3"), 5}));
    EXPECT_FALSE(timer->isActive());
}

struct PhraseCase {
    // fuzzy and phraseFuzzy give the states Check1 and Check3 are left in, and listed is what a
    // search for "red car" must show.
    const char* name;
    bool fuzzy;
    bool phraseFuzzy;
    QStringList listed;
};

void PrintTo(const PhraseCase& c, std::ostream* os) {
    *os << c.name;
}

class ChooserPhrase : public Chooser, public ::testing::WithParamInterface<PhraseCase> {};

TEST_P(ChooserPhrase, EnterInTheSearchBoxListsWhatTheFuzzyBoxesLetThrough) {
    const PhraseCase& c = GetParam();
    startWithExamples();
    Form3* chooser = openExtended();
    ASSERT_NE(chooser, nullptr);
    // Check1 and Check3 both start checked, so a single click turns each one off. Check2 is
    // enabled only while Check1 is checked.
    auto* fuzzy = named<QCheckBox>(chooser, "Check1");
    auto* keyWord = named<QCheckBox>(chooser, "Check2");
    auto* phrase = named<QCheckBox>(chooser, "Check3");
    EXPECT_EQ(phrase->text(), "Fuzzy Search for Phrase ");
    ASSERT_TRUE(fuzzy->isChecked());
    ASSERT_TRUE(phrase->isChecked());
    if (!c.fuzzy) {
        fuzzy->click();
    }
    if (!c.phraseFuzzy) {
        phrase->click();
    }
    EXPECT_EQ(keyWord->isEnabled(), c.fuzzy);
    // The boxes are stored at once; "Fuzzy Search" through the main window's box.
    EXPECT_EQ(named<QCheckBox>(form.get(), "Check5")->isChecked(), c.fuzzy);
    const QString key = "Software\\Sonrel\\Lexiphon";
    // A box left checked writes nothing to this key, while an unchecked box stores "0".
    EXPECT_EQ(registry.readText(key, "FuzzySearch").value_or("absent"), c.fuzzy ? "absent" : "0");
    EXPECT_EQ(registry.readText(key, "PhraseAutoFuzzy").value_or("absent"),
              c.phraseFuzzy ? "absent" : "0");

    auto* search = named<QLineEdit>(chooser, "Text2");
    // The leading and trailing spaces do not stop the match, and the box keeps the text exactly as
    // typed.
    search->setText("  red car ");
    pressEnter(search);
    EXPECT_EQ(listed(chooser), c.listed);
    EXPECT_EQ(search->text(), "  red car ");
    // The title keeps the word the chooser was opened for, not the searched text.
    EXPECT_EQ(chooser->windowTitle(), QString::fromUtf8("apple -- 扩展真人语音例句选择"));
}

// Only BothOff narrows the search to the exact phrase, which leaves kCarRed out; either box
// checked lets kCarRed through.
INSTANTIATE_TEST_SUITE_P(Boxes, ChooserPhrase,
                         ::testing::Values(PhraseCase{"BothOn", true, true, {kRedCar, kCarRed}},
                                           PhraseCase{"FuzzyOnly", true, false, {kRedCar, kCarRed}},
                                           PhraseCase{
                                               "PhraseOnly", false, true, {kRedCar, kCarRed}},
                                           PhraseCase{"BothOff", false, false, {kRedCar}}),
                         [](const auto& p) { return std::string(p.param.name); });
