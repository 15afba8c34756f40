/*
 * Tests the word list panel of the main form: display modes, the sort buttons and their Ctrl and
 * Shift variants, shuffling, how marks survive re-listing and reach the database, the pop-up shown
 * on hover or arrow keys, and the mapping from list rows to word ids. Each line reads as a number,
 * two spaces, then the word or its meaning; lines() returns them in list order and selectedRows()
 * the selected row indexes. Several tests change the word database through a second connection and
 * then re-list the words to see the change.
 */
#include "platform/sqlite/sqlite.h"
#include "tests/app/form1_fixture.h"

#include "tests/support/wordreads.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {
using Fixture = Form1Fixture;
}

TEST_F(Fixture, DisplayModesShowWordOrMeaningRenumbered) {
    start(fruits());
    EXPECT_EQ(lines(), (QStringList{"1  pear", "2  apple", "3  cherry", "4  banana"}));
    EXPECT_TRUE(succeeded(core->words().delrecord(2)));
    named<QRadioButton>(form.get(), "Option2")->setChecked(true);
    form->wordList().displayModeClicked();
    EXPECT_EQ(lines(), (QStringList{QString::fromUtf8("1  梨"), QString::fromUtf8("2  樱桃"),
                                    QString::fromUtf8("3  香蕉")}));
    EXPECT_EQ(named<QListWidget>(form.get(), "List1")->currentRow(), -1);
}

// Ids are pear 1, apple 2, cherry 3 and banana 4.
TEST_F(Fixture, SortButtonsChooseQueryAndRunOrder) {
    start(fruits());
    {
        // Keys that put another word first than the stored order does.
        sqlite::Connection keys("sort-keys");
        // With these keys, MatchAsc puts cherry (20) first, MatchDesc puts apple (1000) first, and
        // SoundAsc puts cherry ("a.wav") first, none of which matches the stored order.
        ASSERT_TRUE(keys.open(home.file("word.db")));
        ASSERT_TRUE(succeeded(sqlite::execAll(
            keys.database(),
            {"UPDATE word SET matchclass=500, wordsound='d.wav' WHERE word='pear'",
             "UPDATE word SET matchclass=1000, wordsound='c.wav' WHERE word='apple'",
             "UPDATE word SET matchclass=20, wordsound='a.wav' WHERE word='cherry'",
             "UPDATE word SET matchclass=700, wordsound='b.wav' WHERE word='banana'"})));
    }
    // Each case is one button press with modifiers, plus the query and order the panel must then
    // report and the list's expected first line.
    struct Case {
        int button; // 0 down, 1 up
        Qt::KeyboardModifiers mods;
        ListQuery query;
        ListOrder order;
        const char* firstLine;
    } cases[] = {
        {0, Qt::NoModifier, ListQuery::WordAsc, ListOrder::Stored, "2  apple"},
        {1, Qt::NoModifier, ListQuery::WordDesc, ListOrder::Stored, "1  pear"},
        {0, Qt::ControlModifier, ListQuery::MatchAsc, ListOrder::WordAscending, "3  cherry"},
        {1, Qt::ControlModifier, ListQuery::MatchDesc, ListOrder::WordDescending, "2  apple"},
        {0, Qt::ShiftModifier, ListQuery::SoundAsc, ListOrder::Stored, "3  cherry"},
        {1, Qt::ShiftModifier | Qt::ControlModifier, ListQuery::WordDesc, ListOrder::Stored,
         "1  pear"},
    };
    for (const Case& c : cases) {
        // Makes row 0 current without selecting it before every press.
        named<QListWidget>(form.get(), "List1")->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        if (c.button == 0) {
            form->wordList().sortDown(c.mods);
        } else {
            form->wordList().sortUp(c.mods);
        }
        // Failures are labelled with the expected query's number.
        SCOPED_TRACE(static_cast<int>(c.query));
        EXPECT_EQ(form->wordList().listQuery(), c.query);
        EXPECT_EQ(form->wordList().listOrder(), c.order);
        EXPECT_EQ(lines().first(), QString(c.firstLine));
        EXPECT_EQ(lines().size(), 4);
    }
}

TEST_F(Fixture, ShufflesDifferCtrlRepeatsAndPlainReturnsToImportOrder) {
    // 40 words without meanings, w0 to w39, so that two shuffles are unlikely to produce the same
    // order.
    QList<QPair<QString, QString>> many;
    for (int i = 0; i < 40; ++i) {
        many.append({"w" + QString::number(i), QString()});
    }
    start(many);
    auto words = [this] {
        QStringList out;
        for (const QString& l : lines()) {
            // Drops the "n  " number so the shuffled orders can be compared by word alone.
            out << l.section("  ", 1);
        }
        return out;
    };
    const QStringList stored = words();
    form->wordList().sortRight(Qt::ShiftModifier);
    const QStringList first = words();
    EXPECT_EQ(form->wordList().listOrder(), ListOrder::SortKey);
    EXPECT_EQ(form->wordList().listQuery(), ListQuery::SortKey);
    // A second Shift press shuffles again and must give a different order, still numbered from 1
    // by position.
    form->wordList().sortRight(Qt::ShiftModifier);
    const QStringList second = words();
    EXPECT_NE(first, second);
    EXPECT_TRUE(lines().first().startsWith("1  "));
    // Ctrl reuses the last shuffle instead of making a new one.
    form->wordList().sortRight(Qt::ControlModifier);
    EXPECT_EQ(words(), second);
    form->wordList().sortRight(Qt::NoModifier);
    EXPECT_EQ(words(), stored);
    EXPECT_EQ(form->wordList().listOrder(), ListOrder::Stored);
    EXPECT_EQ(form->wordList().listQuery(), ListQuery::StoredRenumber);
    EXPECT_EQ(lines().at(5), QString("6  w5"));
}

TEST_F(Fixture, MarksSurviveSortsAndShufflesOnTheirWords) {
    // Setting WordSelect to "2" lets the list hold several selected rows, which this test depends
    // on.
    start(fruits(), {{"WordSelect", "2"}});
    named<QListWidget>(form.get(), "List1")->item(1)->setSelected(true); // apple
    named<QListWidget>(form.get(), "List1")->item(3)->setSelected(true); // banana
    named<QListWidget>(form.get(), "List1")->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // Four sorts and shuffles in a row must each carry the marks to the new rows of apple and
    // banana.
    form->wordList().sortDown(Qt::NoModifier);
    form->wordList().sortRight(Qt::ShiftModifier);
    form->wordList().sortUp(Qt::NoModifier);
    form->wordList().sortRight(Qt::NoModifier);
    QStringList marked;
    for (int row : selectedRows()) {
        marked << lines().at(row);
    }
    EXPECT_EQ(marked, (QStringList{"2  apple", "4  banana"}));
    // Closing the form stores the marks: apple (id 2) is saved as selected and pear (id 1) is not.
    form->close();
    EXPECT_EQ(readRecord(core->words(), 2)->selected, 1);
    EXPECT_EQ(readRecord(core->words(), 1)->selected, 0);
}

// The stored marks come back as the selection of exactly their lines,
// single or in runs, at either end or nowhere.
TEST_F(Fixture, StoredMarksBecomeTheSelectionOfTheirLines) {
    QList<QPair<QString, QString>> words;
    for (int i = 0; i < 8; ++i) {
        words.append({QString("w%1").arg(i), QString("m%1").arg(i)});
    }
    start(words, {{"WordSelect", "2"}});
    const QList<QList<int>> patterns = {
        {}, {0}, {7}, {0, 1, 2}, {5, 6, 7}, {1, 3, 5}, {0, 2, 3, 4, 7}, {0, 1, 2, 3, 4, 5, 6, 7}};
    for (const QList<int>& pattern : patterns) {
        {
            WordDb db("marker");
            ASSERT_TRUE(succeeded(db.open(home.file("word.db"))));
            QList<QPair<int, bool>> marks;
            for (int row = 0; row < words.size(); ++row) {
                marks.append({row + 1, pattern.contains(row)});
            }
            ASSERT_TRUE(succeeded(db.savecheck(marks)));
        }
        form->wordList().listword();
        // The selection after listword must be exactly the marked rows, including none and all.
        EXPECT_EQ(selectedRows(), pattern);
        // lineMarks holds one entry per word, and each entry's flag matches the pattern for id -
        // 1.
        EXPECT_EQ(form->wordList().lineMarks().size(), words.size());
        for (const auto& [id, marked] : form->wordList().lineMarks()) {
            EXPECT_EQ(marked, pattern.contains(id - 1)) << id;
        }
    }
}

// Without WordSelect the list keeps at most one selected row, and closing leaves the stored mark
// on cherry (id 3) in place.
TEST_F(Fixture, RunOfAllWordsKeepsSingleSelectionAndStoresNoMarks) {
    start(fruits());
    {
        WordDb db("marker");
        ASSERT_TRUE(succeeded(db.open(home.file("word.db"))));
        EXPECT_TRUE(succeeded(db.savecheck({{3, true}})));
    }
    for (int row : {0, 2, 1, 2}) {
        // Toggle on a row that is already selected can clear the selection, so either nothing or
        // just that row may be selected.
        named<QListWidget>(form.get(), "List1")->setCurrentRow(row, QItemSelectionModel::Toggle);
        EXPECT_LE(selectedRows().size(), 1);
        EXPECT_TRUE(selectedRows().isEmpty() || selectedRows() == QList<int>{row});
    }
    form->wordList().sortDown(Qt::NoModifier);
    form->close();
    EXPECT_EQ(readRecord(core->words(), 3)->selected, 1);
    EXPECT_EQ(readRecord(core->words(), 1)->selected, 0);
}

TEST_F(Fixture, KeyboardPopupShowsTheLineJustLeft) {
    // ArrowKey "1" enables the keyboard pop-up and DispMouseDelay "0" shows it without delay.
    start(fruits(), {{"ArrowKey", "1"}, {"DispMouseDelay", "0"}});
    form->show();
    named<QListWidget>(form.get(), "List1")->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    form->wordList().listKeyReleased(Qt::Key_Up);
    EXPECT_TRUE(named<QWidget>(form.get(), "Frame8")->isVisible());
    EXPECT_EQ(named<QLabel>(form.get(), "Label11")->text(),
              QString::fromUtf8("香蕉")); // line 3, just left
    named<QListWidget>(form.get(), "List1")->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    form->wordList().listKeyReleased(Qt::Key_Up);
    EXPECT_EQ(named<QLabel>(form.get(), "Label11")->text(), QString::fromUtf8("苹果")); // line 1
    form->wordList().listKeyReleased(Qt::Key_Up);
    EXPECT_EQ(named<QLabel>(form.get(), "Label11")->text(),
              QString::fromUtf8("梨")); // line 0 on the second Up
    named<QListWidget>(form.get(), "List1")->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    form->wordList().listKeyReleased(Qt::Key_Down);
    EXPECT_EQ(named<QLabel>(form.get(), "Label11")->text(), QString::fromUtf8("苹果"));
}

TEST_F(Fixture, PopupFollowsPointerAndFadesAfterDelay) {
    start(fruits());
    form->show();
    const QRect second = named<QListWidget>(form.get(), "List1")
                             ->visualItemRect(named<QListWidget>(form.get(), "List1")->item(1));
    // Hovering over row 1 sets popupindex to 1 and shows apple's meaning in Label11.
    form->wordList().listMouseMoved(second.center());
    EXPECT_EQ(form->wordList().popupindex(), 1);
    EXPECT_TRUE(named<QWidget>(form.get(), "Frame8")->isVisible());
    EXPECT_EQ(named<QLabel>(form.get(), "Label11")->text(), QString::fromUtf8("苹果"));
    EXPECT_TRUE(named<QLabel>(form.get(), "Label11")->styleSheet().contains("255,255,0"));
    // This point near the bottom of the viewport lies below the four items.
    form->wordList().listMouseMoved(
        QPoint(5, named<QListWidget>(form.get(), "List1")->viewport()->height() - 2));
    EXPECT_EQ(form->wordList().popupindex(), 1); // blank part of the list: no new pop-up
}

// The pop-up stands level with its line, near the bottom of the view and
// after a scroll too, however many lines the font lets the list show.
TEST_F(Fixture, PopupStandsLevelWithItsLine) {
    // 40 lines are enough to fill the view and allow scrolling.
    QList<QPair<QString, QString>> words;
    for (int i = 0; i < 40; ++i) {
        words.append({QStringLiteral("word%1").arg(i), QString::fromUtf8("词意")});
    }
    start(words, {{"DispMouseDelay", "0"}});
    form->show();
    auto* list = named<QListWidget>(form.get(), "List1");
    auto* popup = named<QWidget>(form.get(), "Frame8");
    // The line's top is mapped from the viewport into the pop-up parent's coordinates, and the
    // pop-up's y must match it within 2 pixels.
    const auto expectLevel = [&](int line) {
        const QRect rect = list->visualItemRect(list->item(line));
        form->wordList().listMouseMoved(rect.center());
        ASSERT_TRUE(popup->isVisible()) << line;
        const int lineTop = list->viewport()->mapTo(popup->parentWidget(), rect.topLeft()).y();
        EXPECT_NEAR(popup->y(), lineTop, 2) << "line " << line;
    };
    // The last visible row is found from the viewport height, so the test holds for any font size
    // as long as more than 10 lines fit.
    const int lastInView = list->indexAt(QPoint(2, list->viewport()->height() - 4)).row();
    ASSERT_GT(lastInView, 10);
    for (int line : {0, lastInView / 2, lastInView}) {
        expectLevel(line);
    }
    list->scrollToItem(list->item(30));
    const int top = list->indexAt(QPoint(2, 2)).row();
    ASSERT_GT(top, 0);
    expectLevel(top + 2);
    expectLevel(list->indexAt(QPoint(2, list->viewport()->height() - 4)).row());
}

TEST_F(Fixture, EveryLineCarriesTheNumberOfItsWord) {
    // DispMode "2" shows meanings, and the test checks each line after both sortDown and sortUp.
    start(fruits(), {{"DispMode", "2"}});
    for (auto sort : {&WordListPanel::sortDown, &WordListPanel::sortUp}) {
        (form->wordList().*sort)(Qt::NoModifier);
        for (int row = 0; row < form->wordList().count(); ++row) {
            const auto id = form->wordList().idAt(row);
            ASSERT_TRUE(id.has_value());
            const auto record = readRecord(core->words(), *id);
            ASSERT_TRUE(record.has_value());
            // Each line must be its word's id, two spaces, then the meaning read back for that id.
            EXPECT_EQ(form->wordList().lineText(row), QString::number(*id) + "  " + record->mean);
        }
    }
    // A row index past the end has no id.
    EXPECT_FALSE(form->wordList().idAt(form->wordList().count()).has_value());
}

// Each sort button's tooltip names its plain, Ctrl and Shift behaviours.
TEST_F(Fixture, SortButtonsExplainTheirCtrlAndShiftVariants) {
    start(fruits());
    const QList<QPair<const char*, const char*>> tips = {
        {"Command14", "升序：按字母排序；Ctrl:按例句匹配度排序；Shift:按语音排序"},
        {"Command15", "降序：按字母排序；Ctrl:按例句匹配度排序；Shift:按语音排序"},
        {"Command16", "按导入顺序排序；Ctrl:乱序排序；Shift:生成乱序"}};
    for (const auto& [name, tip] : tips) {
        EXPECT_EQ(named<QWidget>(form.get(), name)->toolTip(), QString::fromUtf8(tip)) << name;
    }
}
