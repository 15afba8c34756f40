/*
 * Example chooser window, built from hand-placed controls, that lists sentences from the sample
 * database in one of two modes. showlongman hides the search row and lists Longman lines;
 * showextended and newSearch list extended lines for a word or a typed phrase. lines_ runs
 * parallel to List1's rows, so a selected row maps to its FoundExample for the audio path and the
 * clip's start and end. play starts the audio, and Timer1 polls the player to stop a clip at its
 * end. choose emits the chosen example and closes, and closeEvent stops the audio and enables the
 * main window again.
 */
#include "lexiphon/app/ui/form3.h"
#include "platform/widgets/textfit.h"

#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/controls.h"
#include "lexiphon/app/ui/form4.h"
#include "lexiphon/app/ui/settingboxes.h"
#include "platform/media/clipplayer.h"
#include "platform/prompts/prompts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using namespace controls;
using examples::ChooserMode;
using examples::FoundExample;

namespace {

constexpr int kMargin = 8;
// The search row above the list in extended mode.
constexpr int kSearchRow = 40;
// The audio row below the list.
constexpr int kAudioRow = 40;
// The list is this much narrower than the window, half on either side.
constexpr int kListInsetTwips = 130;

} // namespace

// The form is 12060 x 7650 twips (15 twips per pixel) and resizable.
Form3::Form3(AppCore& core, QWidget* mainWindow, media::ClipPlayer* player)
    : core_(core), mainWindow_(mainWindow), player_(player) {
    setObjectName("Form3");
    setWindowTitle(QStringLiteral("longman真人语音例句选择"));
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    placement::closeOnEscape(this);
    // Sizes come from twips at 15 per pixel, so 12060 twips give 804 px. The title bar's pixels
    // are taken off the height.
    resize(placement::px(12060), placement::px(7650) - placement::kTitleBarPixels);
    // The order matters: the controls must exist before they are connected and placed.
    // placeControls reads the widths that the builders gave Command1, Command2 and Label1.
    buildControls();
    connectControls();
    placeControls();
    textfit::fitTexts(this);
}

Form3::~Form3() {
    // The player is shared, not owned. It is only stopped, so no audio outlives the chooser.
    if (player_) {
        player_->stop();
    }
}

void Form3::buildControls() {
    // The search row gets fixed positions here. The audio row's controls start at 0 and are moved
    // by placeControls.
    Text2 = line(this, "Text2", kMargin, 8, 250);
    Text2->setFixedHeight(26);
    QFont searchFont(QStringLiteral("Times New Roman"));
    searchFont.setPointSize(12);
    Text2->setFont(searchFont);
    Command3 = button(this, "NewSearch", "Command3", 264, 8, 80, 26);
    Command4 = button(this, "Set", "Command4", 348, 8, 44, 26);
    Check1 = check(this, "Fuzzy Search", "Check1", 402, 12, 104);
    Check2 = check(this, "KeyWord Match", "Check2", 510, 12, 118);
    Check3 = check(this, "Fuzzy Search for Phrase ", "Check3", 632, 12, 168);
    const Settings& s = core_.settings();
    Check1->setChecked(s.FuzzySearch);
    // "KeyWord Match" is enabled only while "Fuzzy Search" is checked; the toggled handler keeps
    // this rule.
    Check2->setEnabled(s.FuzzySearch);
    Check2->setChecked(s.KeyWordMatch);
    Check3->setChecked(s.PhraseAutoFuzzy);

    List1 = new QListWidget(this);
    List1->setObjectName("List1");
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont listFont(QStringLiteral("MS Sans Serif"));
    listFont.setPointSizeF(9.75);
    List1->setFont(listFont);

    Label1 = label(this, QStringLiteral("语音文件"), kMargin, 0, 56);
    Label1->setObjectName("Label1");
    Text1 = line(this, "Text1", 0, 0, 0);
    Text1->setReadOnly(true);
    Command2 = button(this, "T", "Command2", 0, 0, 28, 26);
    Command1 = button(this, QStringLiteral("选择"), "Command1", 0, 0, 72, 26);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Timer1 is not started here. play starts it only for a clip with a nonzero end time.
    Timer1->setInterval(200);
}

void Form3::connectControls() {
    connect(Command3, &QPushButton::clicked, this, &Form3::newSearch);
    connect(Text2, &QLineEdit::returnPressed, this, &Form3::newSearch);
    connect(Command4, &QPushButton::clicked, this, &Form3::setLessons);
    connect(Command2, &QPushButton::clicked, this, &Form3::play);
    connect(Command1, &QPushButton::clicked, this, &Form3::choose);
    connect(Timer1, &QTimer::timeout, this, &Form3::endTick);
    connect(List1, &QListWidget::itemSelectionChanged, this, &Form3::lineSelected);
    connect(List1, &QListWidget::itemDoubleClicked, this, &Form3::choose);
    // Check1 writes no setting here: its state goes out through fuzzySearchToggled. Check2 and
    // Check3 mirror their settings directly.
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) {
        Check2->setEnabled(on);
        emit fuzzySearchToggled(on);
    });
    mirrorSetting(Check2, core_, &Settings::KeyWordMatch, "KeyWordMatch");
    mirrorSetting(Check3, core_, &Settings::PhraseAutoFuzzy, "PhraseAutoFuzzy");
}

// The list fills the window between the search row (extended mode only) and
// the audio row; the audio path box takes the width the buttons leave.
void Form3::placeControls() {
    // In Longman mode the search row is hidden, so the list starts at the margin.
    const int top = Text2->isHidden() ? kMargin : kSearchRow;
    const int inset = placement::px(kListInsetTwips);
    List1->setGeometry(inset / 2, top, width() - inset, height() - kAudioRow - top);
    const int row = height() - kAudioRow + 7;
    // Example with the built widths in an 804 px window: choose = 804 - 8 - 72 = 724, play = 724 -
    // 6 - 28 = 690, box = 8 + 56 + 4 = 68, so Text1 is 690 - 8 - 68 = 614 px wide.
    const int choose = width() - kMargin - Command1->width();
    const int play = choose - 6 - Command2->width();
    Label1->move(kMargin, row + 3);
    Command1->move(choose, row);
    Command2->move(play, row);
    const int box = kMargin + Label1->width() + 4;
    Text1->setGeometry(box, row + 2, play - 8 - box, Text1->height());
}

void Form3::resizeEvent(QResizeEvent* event) {
    placeControls();
    QWidget::resizeEvent(event);
}

bool Form3::showlongman(const QString& word) {
    if (!core_.sampleDbReady()) {
        return false;
    }
    mode_ = ChooserMode::Longman;
    const examples::ChooserLines found = examples::longmanLines(core_.samples(), word);
    // With no Longman rows the user is told, and false is returned with nothing shown.
    if (!found.hadRows) {
        core_.prompts().message(QStringLiteral("无longman例句"), QStringLiteral("没有"));
        return false;
    }
    fill(found.lines);
    for (QWidget* search :
         std::initializer_list<QWidget*>{Text2, Command3, Command4, Check1, Check2, Check3}) {
        search->hide();
    }
    placeControls();
    present(word + QStringLiteral(" -- longman真人语音例句选择"));
    return true;
}

bool Form3::showextended(const QString& word) {
    if (!core_.sampleDbReady()) {
        return false;
    }
    // The search box is prefilled with the word, so "NewSearch" can repeat or edit it.
    Text2->setText(word);
    if (!listExtended(word, false)) {
        return false;
    }
    present(word + QStringLiteral(" -- 扩展真人语音例句选择"));
    return true;
}

void Form3::newSearch() {
    const QString text = examples::trimSpaces(Text2->text());
    // isVisible tells a first search apart from one inside a shown chooser. matchOptions gets
    // chooserShown true only for the later searches. present, which centres the chooser and
    // disables the main window, runs only when the chooser is not shown yet.
    const bool shown = isVisible();
    if (listExtended(text, shown) && !shown) {
        present(text + QStringLiteral(" -- 扩展真人语音例句选择"));
    }
}

// Empties the lists, then lists the sentences that fit; false when the
// lessons searched hold no sentence at all.
bool Form3::listExtended(const QString& text, bool chooserShown) {
    // The mode and an empty list are set before searching. When no rows are found, the list stays
    // empty and no old line can be chosen.
    mode_ = ChooserMode::Extended;
    fill({});
    const examples::ChooserLines found = examples::extendedLines(
        core_.samples(), text, examples::matchOptions(core_.settings(), false, chooserShown));
    if (!found.hadRows) {
        core_.prompts().message(QStringLiteral("无扩展例句"), QStringLiteral("没有"));
        return false;
    }
    fill(found.lines);
    return true;
}

void Form3::fill(const QList<FoundExample>& lines) {
    List1->clear();
    // lines_ is replaced together with List1's items, so row i of the list is lines_[i]. The path
    // box is cleared because the selection is gone.
    lines_ = lines;
    for (const FoundExample& l : lines_) {
        List1->addItem(l.sentence);
    }
    Text1->clear();
}

void Form3::present(const QString& caption) {
    setWindowTitle(caption);
    // The chooser is centred on its screen's free area before it is shown. The main window is
    // disabled until closeEvent enables it again.
    move(screen()->availableGeometry().center() - rect().center());
    show();
    if (mainWindow_) {
        mainWindow_->setEnabled(false);
    }
}

int Form3::selectedRow() const {
    const QList<QListWidgetItem*> items = List1->selectedItems();
    // -1 when nothing is selected. With single selection, the first selected item is the only one.
    return items.isEmpty() ? -1 : List1->row(items.first());
}

const FoundExample* Form3::selectedLine() const {
    const int row = selectedRow();
    // A row outside lines_ gives null, so callers must handle no line.
    return row >= 0 && row < lines_.size() ? &lines_.at(row) : nullptr;
}

void Form3::lineSelected() {
    Text1->clear();
    if (const FoundExample* line = selectedLine()) {
        Text1->setText(examples::lineAudioPath(*line));
    }
}

void Form3::setLessons() {
    openLessonFilter(core_.samples(), core_.prompts());
}

void Form3::play() {
    if (!player_) {
        return;
    }
    // The timer is stopped first, so an earlier clip's end check cannot stop the new playback.
    Timer1->stop();
    const QString path = Text1->text();
    // An empty path box only stops whatever is playing.
    if (path.isEmpty()) {
        player_->stop();
        return;
    }
    if (controls::tellUnheard(core_.prompts(), player_->unavailable())) {
        return;
    }
    const FoundExample* line = selectedLine();
    // Only an extended line plays as a clip from its start time; a Longman line plays from 0. An
    // end time of 0 plays to the end with no timer.
    const bool clip = mode_ == ChooserMode::Extended && line;
    player_->play(path, clip ? line->starttime : 0);
    if (clip && line->endtime != 0) {
        clipEnd_ = line->endtime;
        Timer1->start();
    }
}

void Form3::endTick() {
    // Polled every 200 ms, so a clip can run up to about 200 ms past its end time.
    if (!player_ || player_->position() < clipEnd_) {
        return;
    }
    player_->stop();
    Timer1->stop();
}

void Form3::choose() {
    // The example is emitted before close. Close deletes the form (WA_DeleteOnClose), so no member
    // may be used after it.
    emit chosen(examples::chosenExample(mode_, selectedLine(), Text1->text()));
    close();
}

void Form3::closeEvent(QCloseEvent* event) {
    // Both choose's close and the window's close box pass here. The audio stops and the main
    // window is enabled again.
    Timer1->stop();
    if (player_) {
        player_->stop();
    }
    if (mainWindow_) {
        mainWindow_->setEnabled(true);
    }
    QWidget::closeEvent(event);
}
