/*
 * Sets up and tears down the main window. The constructor builds the controls and wires their
 * signals. startup fades the window in, checks prerequisites, loads settings into the controls,
 * opens the example, word and memory-aid databases and fills the list. shutdown stores the kept
 * choices, removes temporary files and saves list marks. Check boxes keep settings_ current as
 * they toggle, and some of them also write their flag to the store at once.
 */
#include "lexiphon/wordstore/ui/form1.h"

#include "lexiphon/generation/generationrun.h"
#include "lexiphon/settings/settingsstore.h"
#include "lexiphon/wordstore/startup.h"
#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "platform/speech/voice.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

Form1::Form1(Registry& registry, Prompts& prompts, QWidget* parent)
    : QWidget(parent), registry_(registry), prompts_(prompts),
      store_(std::make_unique<SettingsStore>(registry)) {
    buildControls();
    connect(Timer1, &QTimer::timeout, this, &Form1::fadeTick);
    connect(Command11, &QPushButton::clicked, this, &Form1::chooseOutputFolder);
    connect(Command13, &QPushButton::clicked, this, &QWidget::close);
    connect(Command6, &QPushButton::clicked, this, &Form1::loadClicked);
    connect(Command1, &QPushButton::clicked, this, &Form1::doClicked);
    // Text whose leading integer is below 1 is replaced by "1"; setText fires this handler again,
    // and the count is stored on that second pass.
    connect(Text8, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A count below 1 is corrected as soon as the box changes.
        if (leadingInteger(text) < 1 && text != QLatin1String("1")) {
            Text8->setText(QStringLiteral("1"));
            return;
        }
        settings_.MergeNum = leadingInteger(text);
    });
    connectSettingBoxes();
    connectListView();
    connectDetails();
}

Form1::~Form1() = default;

void Form1::storeFlag(const char* name, bool on) {
    store_->writeFlag(QLatin1String(name), on);
}

void Form1::connectSettingBoxes() {
    // Boxes that store their setting the moment they are clicked.
    const QList<QPair<QCheckBox*, const char*>> stored = {
        {Check5, "FuzzySearch"}, {Check7, "LoadAccurate"}, {Check8, "ReadSampleCN"},
        {Check6, "AutoSearch"},  {Check9, "DispMouse"},    {Check10, "DispMouseDelay"}};
    for (const auto& [boxWidget, name] : stored) {
        // The name is copied out of the structured binding so that the lambda captures a plain
        // pointer, since lambdas cannot capture structured bindings before C++20.
        const char* valueName = name;
        connect(boxWidget, &QCheckBox::toggled, this,
                [this, valueName](bool on) { storeFlag(valueName, on); });
    }
    // Every box is mirrored into the settings at once, so a run sees a change
    // made while it works.
    const QList<QPair<QCheckBox*, bool Settings::*>> mirrored = {
        {Check1, &Settings::Spell},        {Check2, &Settings::Sample},
        {Check3, &Settings::Mean},         {Check4, &Settings::WLC},
        {Check11, &Settings::MemAid},      {Check12, &Settings::MemRoot},
        {Check5, &Settings::FuzzySearch},  {Check7, &Settings::LoadAccurate},
        {Check8, &Settings::ReadSampleCN}, {Check6, &Settings::AutoSearch},
        {Check9, &Settings::DispMouse},    {Check10, &Settings::DispMouseDelay}};
    for (const auto& [boxWidget, field] : mirrored) {
        bool Settings::*member = field;
        connect(boxWidget, &QCheckBox::toggled, this,
                [this, member](bool on) { settings_.*member = on; });
    }
    // Turning DispMouse off disables its delay box and hides Frame8; turning it on only re-enables
    // the box.
    connect(Check9, &QCheckBox::toggled, this, [this](bool on) {
        Check10->setEnabled(on);
        if (!on) {
            Frame8->hide();
        }
    });
}

void Form1::fadeTick() {
    // Opacity rises by 20 a tick and snaps to 255 once past 235: from startup's 150 it goes 170,
    // 190, 210, 230, 250, then 255, and the timer stops.
    alphalevel_ = alphalevel_ > 235 ? 255 : alphalevel_ + 20;
    setWindowOpacity(alphalevel_ / 255.0);
    if (alphalevel_ >= 255) {
        Timer1->stop();
    }
}

int Form1::dispMode() const {
    // Option2 wins over Option3, and with neither checked the mode is 1.
    if (Option2->isChecked()) {
        return 2;
    }
    return Option3->isChecked() ? 3 : 1;
}

void Form1::loadSettingsIntoControls() {
    // The setChecked calls below fire toggled only for boxes whose state changes, and those
    // handlers write the same values back into settings_ and the store.
    settings_ = store_->load();
    const Settings& s = settings_;
    Check1->setChecked(s.Spell);
    Check2->setChecked(s.Sample);
    Check11->setChecked(s.MemAid);
    Check12->setChecked(s.MemRoot);
    Text8->setText(QString::number(s.MergeNum));
    Check5->setChecked(s.FuzzySearch);
    Check7->setChecked(s.LoadAccurate);
    Check8->setChecked(s.ReadSampleCN);
    Check6->setChecked(s.AutoSearch);
    Check3->setChecked(s.Mean);
    Check10->setChecked(s.DispMouseDelay);
    Check9->setChecked(s.DispMouse);
    // At most one option is checked; a stored DispMode outside 1 to 3 leaves all three unchecked,
    // and dispMode then reads 1.
    Option1->setChecked(s.DispMode == 1);
    Option2->setChecked(s.DispMode == 2);
    Option3->setChecked(s.DispMode == 3);
    Check4->setChecked(s.WLC);
}

bool Form1::startup() {
    alphalevel_ = 150;
    setWindowOpacity(alphalevel_ / 255.0);
    Timer1->start();

    // These flags are set before anything can fail. listguard is released just before the first
    // row is clicked, and tracking is switched on only after that.
    listsql = listQueryText(ListQuery::Stored);
    listQuery = ListQuery::Stored;
    listguard = true;
    worddb_.setNextid(1);
    tracking = false;
    modified = false;
    fadelevel = 255;
    ListOrderMode = 0;
    popupindex = -1;
    shownindex = 0;

    programFolder_ = folders::programFolder();
    // On missing prerequisites startup stops before settings or databases are touched;
    // checkPrerequisites has already shown the message.
    if (!checkPrerequisites(programFolder_, prompts_)) {
        return false;
    }
    loadSettingsIntoControls();

    // The example database is optional; without it the example buttons stay off.
    sampleDbReady = sampledb_.open(programFolder_, settings_);
    for (QWidget* w : {static_cast<QWidget*>(Command10), static_cast<QWidget*>(Command19),
                       static_cast<QWidget*>(Command17)}) {
        w->setEnabled(sampleDbReady);
    }

    QString error;
    const QString wordPath = folders::joinPath(programFolder_, "word.db");
    if (!worddb_.open(wordPath, &error)) {
        prompts_.message("无法打开单词数据库 " + wordPath + "：" + error +
                             "\n该文件未被改动，程序将退出。",
                         "Error", Prompts::Icon::Critical);
        return false;
    }
    // Without a usable MemAid.db the two memory-aid boxes are disabled, and the program runs on
    // without them.
    if (!memaid_.open(folders::joinPath(programFolder_, "MemAid.db"))) {
        Check11->setEnabled(false);
        Check12->setEnabled(false);
    }
    listword();
    Text7->setText(folders::joinPath(programFolder_, "output"));
    makeWorkFolders(programFolder_);
    createGenerator();

    listguard = false;
    // The first row becomes current without changing the selection, and listClick is called
    // directly to show it.
    if (List1->count() > 0) {
        List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        listClick();
    }
    tracking = true;
    // Cleared again so that changes made by startup itself do not count as modifications.
    modified = false;
    return true;
}

void Form1::listword() {
    // The caller's guard is saved and restored, so startup, which already holds listguard, still
    // holds it after the refill.
    const bool guard = listguard;
    listguard = true;
    fillList(worddb_.listword(ListQuery::Stored));
    listQuery = ListQuery::Stored;
    listsql = listQueryText(listQuery);
    listguard = guard;
}

QList<QPair<int, bool>> Form1::lineMarks() const {
    QList<QPair<int, bool>> marks;
    marks.reserve(List1->count());
    for (int i = 0; i < List1->count(); ++i) {
        const QListWidgetItem* item = List1->item(i);
        // Each line's number, as lineNumber reads it from the item text, paired with whether the
        // row is selected; savecheck stores these as marks.
        marks.append({lineNumber(item->text()), item->isSelected()});
    }
    return marks;
}

void Form1::savecheck() {
    // Nothing is saved for an empty list, or when WordSelect is 1 unless keepmarks is set.
    if (List1->count() == 0 || (settings_.WordSelect == 1 && !keepmarks)) {
        return;
    }
    worddb_.savecheck(lineMarks());
}

void Form1::chooseOutputFolder() {
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), Text7->text());
    if (!dir.isEmpty()) {
        Text7->setText(dir);
    }
}

void Form1::shutdown() {
    // shutDown_ makes the steps run once, even when shutdown is reached again.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    // The eight choices kept at exit, in this order.
    storeFlag("Spell", Check1->isChecked());
    storeFlag("MemAid", Check11->isChecked());
    storeFlag("MemRoot", Check12->isChecked());
    storeFlag("Sample", Check2->isChecked());
    storeFlag("Mean", Check3->isChecked());
    storeFlag("WLC", Check4->isChecked());
    store_->writereg("MergeNum", Text8->text());
    store_->writereg("DispMode", QString::number(dispMode()));
    // From here a failure ends the program without the later steps.
    for (int i = 0; i < List3->count(); ++i) {
        QFile::remove(List3->item(i)->text());
    }
    QFile::remove(folders::joinPath(folders::joinPath(programFolder_, "tmp"), "~word2.~tmp"));
    if (generator_) {
        generator_->deleteProgramFiles();
    }
    // Marks are written only when the word database is open, since startup can return before it
    // opens the database.
    if (worddb_.isOpen()) {
        savecheck();
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    shutdown();
    event->accept();
    // exitRequested is emitted only after shutdown has stored the settings and marks.
    emit exitRequested();
}
