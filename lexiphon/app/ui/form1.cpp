#include "lexiphon/app/ui/form1.h"

#include "lexiphon/settings/settingsstore.h"
#include "platform/prompts/prompts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

Form1::Form1(AppCore& core, QWidget* parent) : QWidget(parent), core_(core) {
    buildControls();
    connect(Timer1, &QTimer::timeout, this, &Form1::fadeTick);
    connect(Command11, &QPushButton::clicked, this, &Form1::chooseOutputFolder);
    connect(Command13, &QPushButton::clicked, this, &QWidget::close);
    connect(Command6, &QPushButton::clicked, this, &Form1::loadClicked);
    connect(Command1, &QPushButton::clicked, this, &Form1::doClicked);
    connect(Text8, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A count below 1 is corrected as soon as the box changes.
        if (leadingInteger(text) < 1 && text != QLatin1String("1")) {
            Text8->setText(QStringLiteral("1"));
            return;
        }
        core_.settings().MergeNum = leadingInteger(text);
    });
    connectSettingBoxes();
    connectListView();
    connectDetails();
}

Form1::~Form1() = default;

void Form1::storeFlag(const char* name, bool on) {
    core_.store().writeFlag(QLatin1String(name), on);
}

void Form1::connectSettingBoxes() {
    // Boxes that store their setting the moment they are clicked.
    const QList<QPair<QCheckBox*, const char*>> stored = {
        {Check5, "FuzzySearch"}, {Check7, "LoadAccurate"}, {Check8, "ReadSampleCN"},
        {Check6, "AutoSearch"},  {Check9, "DispMouse"},    {Check10, "DispMouseDelay"}};
    for (const auto& [boxWidget, name] : stored) {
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
                [this, member](bool on) { core_.settings().*member = on; });
    }
    connect(Check9, &QCheckBox::toggled, this, [this](bool on) {
        Check10->setEnabled(on);
        if (!on) {
            Frame8->hide();
        }
    });
}

void Form1::fadeTick() {
    alphalevel_ = alphalevel_ > 235 ? 255 : alphalevel_ + 20;
    setWindowOpacity(alphalevel_ / 255.0);
    if (alphalevel_ >= 255) {
        Timer1->stop();
    }
}

int Form1::dispMode() const {
    if (Option2->isChecked()) {
        return 2;
    }
    return Option3->isChecked() ? 3 : 1;
}

void Form1::loadSettingsIntoControls() {
    const Settings& s = core_.settings();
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
    Option1->setChecked(s.DispMode == 1);
    Option2->setChecked(s.DispMode == 2);
    Option3->setChecked(s.DispMode == 3);
    Check4->setChecked(s.WLC);
}

bool Form1::startup() {
    alphalevel_ = 150;
    setWindowOpacity(alphalevel_ / 255.0);
    Timer1->start();

    listQuery = ListQuery::Stored;
    listguard = true;
    core_.words().setNextid(1);
    tracking = false;
    modified = false;
    fadelevel = 255;
    ListOrderMode = 0;
    popupindex = -1;
    shownindex = 0;

    if (!core_.startup()) {
        return false;
    }
    loadSettingsIntoControls();
    // Without the example database the example buttons stay off.
    for (QWidget* w : {static_cast<QWidget*>(Command10), static_cast<QWidget*>(Command19),
                       static_cast<QWidget*>(Command17)}) {
        w->setEnabled(core_.sampleDbReady());
    }
    if (!core_.memAidReady()) {
        Check11->setEnabled(false);
        Check12->setEnabled(false);
    }
    listword();
    Text7->setText(core_.defaultOutputFolder());
    // The run driver and its voice are made at startup, as the voices are resolved then.
    core_.generator();

    listguard = false;
    if (List1->count() > 0) {
        List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        listClick();
    }
    tracking = true;
    modified = false;
    return true;
}

void Form1::listword() {
    const bool guard = listguard;
    listguard = true;
    fillList(core_.words().listword(ListQuery::Stored));
    listQuery = ListQuery::Stored;
    listguard = guard;
}

QList<QPair<int, bool>> Form1::lineMarks() const {
    QList<QPair<int, bool>> marks;
    marks.reserve(List1->count());
    for (int i = 0; i < List1->count(); ++i) {
        const QListWidgetItem* item = List1->item(i);
        marks.append({lineNumber(item->text()), item->isSelected()});
    }
    return marks;
}

void Form1::savecheck() {
    if (List1->count() == 0 || (core_.settings().WordSelect == 1 && !keepmarks)) {
        return;
    }
    core_.words().savecheck(lineMarks());
}

void Form1::chooseOutputFolder() {
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), Text7->text());
    if (!dir.isEmpty()) {
        Text7->setText(dir);
    }
}

void Form1::shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    core_.settings().DispMode = dispMode();
    const bool keepsMarks = List1->count() > 0 && (core_.settings().WordSelect != 1 || keepmarks);
    core_.shutdown(keepsMarks ? lineMarks() : QList<QPair<int, bool>>());
}

void Form1::closeEvent(QCloseEvent* event) {
    shutdown();
    event->accept();
    emit exitRequested();
}
