// Control layout of the main window: the form is 10095 x 7080 twips (15 twips
// per pixel) with a fixed border; positions are in pixels of the client area.
#include "lexiphon/app/ui/form1.h"
#include "lexiphon/app/ui/importpanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

namespace {

// Sets the geometry and returns the same pointer with its own type, so creation, placement and
// assignment fit in one expression.
template <typename W> W* place(W* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
    return w;
}

// With TabFocus, a mouse click does not move focus onto the button, so focus stays for example on
// List1, whose key releases the form filters.
QPushButton* button(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                    int h, const QString& tip = QString()) {
    auto* b = place(new QPushButton(text, parent), x, y, w, h);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QCheckBox* check(QWidget* parent, const QString& text, const char* name, int x, int y, int w) {
    auto* c = place(new QCheckBox(text, parent), x, y, w, 18);
    c->setObjectName(name);
    return c;
}

QLineEdit* line(QWidget* parent, const char* name, int x, int y, int w,
                const QString& tip = QString()) {
    auto* e = place(new QLineEdit(parent), x, y, w, 21);
    e->setObjectName(name);
    e->setToolTip(tip);
    return e;
}

// Rich text is not accepted, so pasted formatted text comes in as plain text.
QTextEdit* box(QWidget* parent, const char* name, int x, int y, int w, int h,
               const QString& tip = QString()) {
    auto* e = place(new QTextEdit(parent), x, y, w, h);
    e->setObjectName(name);
    e->setToolTip(tip);
    e->setAcceptRichText(false);
    return e;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w) {
    return place(new QLabel(text, parent), x, y, w, 20);
}

// Shared tooltip for the four voice boxes; eventFilter opens the picker on a double-click on any
// of them.
const QString kVoiceTip = QStringLiteral("双击选择语音文件");

} // namespace

// buildHidden runs last. The import panel and the pop-up frames are created after the other
// children, so Qt stacks them above them.
void Form1::buildControls() {
    setWindowTitle(QStringLiteral("Lexiphon  (ver 3.0)"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // 10095 / 15 = 673 pixels wide, and 7080 / 15 - 30 = 442 pixels high.
    setFixedSize(10095 / 15, 7080 / 15 - 30);
    buildLeftColumn();
    buildRightColumn();
    buildMiddle();
    buildBottomRow();
    buildHidden();
}

void Form1::buildLeftColumn() {
    List1 = place(new QListWidget(this), 8, 8, 230, 318);
    List1->setObjectName("List1");
    // In MultiSelection each click toggles a row's selection. fillList and savecheck use these
    // selections as the stored marks.
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    QFont listFont(QStringLiteral("Times New Roman"));
    listFont.setPointSizeF(10.5);
    listFont.setBold(true);
    List1->setFont(listFont);

    Frame1 = place(new QGroupBox(QStringLiteral("显示方式"), this), 8, 330, 230, 62);
    Option1 = place(new QRadioButton(QStringLiteral("单词"), Frame1), 10, 16, 60, 20);
    Option1->setObjectName("Option1");
    Option1->setChecked(true);
    Option2 = place(new QRadioButton(QStringLiteral("词意"), Frame1), 80, 16, 60, 20);
    Option2->setObjectName("Option2");
    Option3 = place(new QRadioButton(QStringLiteral("单词+词意"), Frame1), 150, 16, 80, 20);
    Option3->setObjectName("Option3");
    // Option3 is disabled and hidden, so only Option1 and Option2 can be chosen.
    Option3->setEnabled(false);
    Option3->hide();
    // Check9 allows the hover and keyboard pop-up, and Check10 makes it fade in.
    Check9 = check(Frame1, QStringLiteral("显示词意"), "Check9", 10, 38, 90);
    Check9->setChecked(true);
    Check10 = check(Frame1, QStringLiteral("词意缓出"), "Check10", 110, 38, 90);
    Check10->setChecked(true);
}

void Form1::buildRightColumn() {
    // lx is the label column, x the box column and w the box width.
    const int lx = 252, x = 290, w = 300;
    QFont detailFont(QStringLiteral("Times New Roman"));
    detailFont.setPointSize(12);
    label(this, QStringLiteral("单词"), lx, 8, 36);
    Text1 = line(this, "Text1", x, 8, w);
    label(this, QStringLiteral("语音"), lx, 32, 36);
    Text4 = line(this, "Text4", x, 32, w, kVoiceTip);
    label(this, QStringLiteral("词意"), lx, 56, 36);
    Text2 = box(this, "Text2", x, 56, w, 40);
    // Text13 is 56 pixels narrower than w, which leaves room for the two checkboxes at x + w - 52.
    Text13 = box(this, "Text13", x, 98, w - 56, 36);
    Check11 = check(this, QStringLiteral("助记"), "Check11", x + w - 52, 98, 52);
    Check11->setChecked(true);
    Check12 = check(this, QStringLiteral("词根"), "Check12", x + w - 52, 116, 52);
    Check12->setChecked(true);
    label(this, QStringLiteral("语音"), lx, 136, 36);
    Text5 = line(this, "Text5", x, 136, w, kVoiceTip);
    label(this, QStringLiteral("例句"), lx, 160, 36);
    Text3 = box(this, "Text3", x, 160, w - 30, 40, QStringLiteral("双击选择朗文例句"));
    Label17 = place(new QLabel(this), x + w - 28, 160, 28, 20);
    Label17->setObjectName("Label17");
    Label17->setToolTip(QStringLiteral("例句匹配度"));
    Label17->setAlignment(Qt::AlignCenter);
    Label17->setStyleSheet("color: grey;");
    for (QWidget* detail : std::initializer_list<QWidget*>{Text1, Text2, Text3}) {
        detail->setFont(detailFont);
    }
    label(this, QStringLiteral("语音"), lx, 202, 36);
    // Text6 is w - 100 = 200 wide. The time boxes sit at 494 and 544, each 46 wide.
    Text6 = line(this, "Text6", x, 202, w - 100, kVoiceTip);
    Text9 = line(this, "Text9", x + w - 96, 202, 46, QStringLiteral("例句时间：起始点"));
    Text10 = line(this, "Text10", x + w - 46, 202, 46, QStringLiteral("例句时间：结束点"));
    label(this, QStringLiteral("句意语音"), lx - 10, 226, 50);
    Text12 = line(this, "Text12", x, 226, w, kVoiceTip);

    // ex = 596 starts the button column to the right of the boxes.
    const int ex = x + w + 6;
    Command3 = button(this, "T", "Command3", ex, 8, 24, 22, QStringLiteral("朗读单词"));
    Command4 = button(this, "T", "Command4", ex, 56, 24, 22, QStringLiteral("朗读词意"));
    Command5 = button(this, "T", "Command5", ex, 160, 24, 22, QStringLiteral("朗读例句"));
    Command18 = button(this, "T", "Command18", ex, 226, 24, 22, QStringLiteral("朗读例句句意"));
    Command10 =
        button(this, "...", "Command10", ex + 28, 160, 30, 22, QStringLiteral("选择扩展例句"));
    Command19 = button(this, "M", "Command19", ex + 28, 184, 30, 22, QStringLiteral("例句管理"));
    // Both start disabled. importFile enables Command10 again once the example database reports
    // ready.
    Command10->setEnabled(false);
    Command19->setEnabled(false);
}

void Form1::buildMiddle() {
    Command7 = button(this, "Add New", "Command7", 252, 254, 80, 24);
    Command8 = button(this, "Modify", "Command8", 336, 254, 80, 24, "Ctrl+S");
    Check6 = check(this, QStringLiteral("导入时自动查找例句"), "Check6", 424, 252, 150);
    Check6->setChecked(true);
    Check7 = check(this, QStringLiteral("导入时精确匹配例句"), "Check7", 424, 270, 150);
    Check7->setChecked(true);
    Check8 = check(this, QStringLiteral("朗读中文句意"), "Check8", 578, 252, 94);
    Check5 = check(this, QStringLiteral("模糊查找例句"), "Check5", 578, 270, 94);
    Check5->setChecked(true);

    Frame2 = place(new QGroupBox("Setup", this), 252, 290, 236, 80);
    Check1 = check(Frame2, QStringLiteral("字母拼读"), "Check1", 8, 16, 80);
    Check2 = check(Frame2, QStringLiteral("例句朗读"), "Check2", 8, 36, 80);
    Check3 = check(Frame2, QStringLiteral("词意朗读"), "Check3", 92, 16, 80);
    Check4 = check(Frame2, QStringLiteral("词性朗读"), "Check4", 92, 36, 80);
    for (QCheckBox* c : {Check1, Check2, Check3, Check4}) {
        c->setChecked(true);
    }
    label(Frame2, QStringLiteral("合并单词数"), 8, 56, 70);
    // At most three characters are accepted; the default is 25.
    Text8 = line(Frame2, "Text8", 80, 56, 40);
    Text8->setMaxLength(3);
    Text8->setText("25");
    Command2 = button(Frame2, QStringLiteral("设置"), "Command2", 176, 20, 52, 50);

    // Label7, Label8 and the two bars in this frame are what WindowObserver updates during a run.
    Frame4 = place(new QGroupBox(QStringLiteral("MP3 LRC 生成"), this), 494, 290, 172, 80);
    Label7 = label(Frame4, "0/0", 8, 16, 70);
    Label7->setObjectName("Label7");
    Label8 = label(Frame4, "(Waiting)", 80, 16, 88);
    Label8->setObjectName("Label8");
    ProgressBar1 = place(new QProgressBar(Frame4), 8, 38, 156, 14);
    ProgressBar2 = place(new QProgressBar(Frame4), 8, 58, 156, 14);
    for (QProgressBar* p : {ProgressBar1, ProgressBar2}) {
        p->setTextVisible(false);
        p->setValue(0);
    }
}

void Form1::buildBottomRow() {
    const int y = 404;
    int x = 8;
    // small places each button at the running x and then moves x on by its width plus 2: Load at
    // 8, Save at 50, arrows at 92, 120 and 148, S at 176, Del All at 202, which ends at 250.
    auto small = [&](const QString& text, const char* name, int w, const QString& tip = {}) {
        QPushButton* b = button(this, text, name, x, y, w, 28, tip);
        x += w + 2;
        return b;
    };
    Command6 = small("Load", "Command6", 40);
    Command12 = small("Save", "Command12", 40);
    Command14 = small(QStringLiteral("↓"), "Command14", 26);
    Command15 = small(QStringLiteral("↑"), "Command15", 26);
    Command16 = small(QStringLiteral("→"), "Command16", 26);
    Command17 = small("S", "Command17", 24, QStringLiteral("对无例句单词查找例句"));
    Command17->setEnabled(false);
    Command9 = small("Del All", "Command9", 48);

    label(this, QStringLiteral("输出路径"), 252, y + 4, 56);
    Text7 = line(this, "Text7", 308, y + 4, 200);
    Command11 = button(this, "...", "Command11", 510, y + 3, 28, 24);
    // Do! is 6 pixels taller than the small buttons and starts 2 pixels higher.
    Command1 = button(this, "Do!", "Command1", 548, y - 2, 64, 34);
    QFont bold = Command1->font();
    bold.setBold(true);
    Command1->setFont(bold);
    Command13 = button(this, QString(), "Command13", 620, y - 2, 46, 34, QStringLiteral("退出"));
    Command13->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
}

void Form1::buildHidden() {
    // 120 / 15 = 8, and the width 673 - 16 = 657 covers both columns when the panel is shown.
    ImportPanel = place(new WordImportPanel(this), 120 / 15, 8, 10095 / 15 - 16, 380);
    ImportPanel->hide();
    // Hint label, shown by listMouseMoved. It is hidden again by Timer2, by the mouse entering it,
    // or by a mouse move over the form.
    Frame3 = new QLabel(QStringLiteral("Del：删除\n双击/回车：选择例句"), this);
    Frame3->setObjectName("Frame3");
    Frame3->setAutoFillBackground(true);
    Frame3->setStyleSheet("background-color: palette(tooltip-base); color: palette(highlight);");
    Frame3->adjustSize();
    Frame3->hide();
    // Yellow pop-up frame whose only child, Label11, shows the other field of a list row.
    Frame8 = new QWidget(this);
    Frame8->setObjectName("Frame8");
    Frame8->setAutoFillBackground(true);
    Frame8->setStyleSheet("background-color: rgb(255,255,128);");
    Label11 = new QLabel(Frame8);
    Label11->setObjectName("Label11");
    QFont popupFont(QStringLiteral("Times New Roman"));
    popupFont.setPointSizeF(10.5);
    Label11->setFont(popupFont);
    Frame8->hide();
    List2 = new QListWidget(this);
    List2->setObjectName("List2");
    List2->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    // In this part of the form: Timer2 hides the hint after 2 s, Timer3 drives the 20 ms fade
    // steps and Timer4 hides the pop-up after 5 s.
    Timer2 = new QTimer(this);
    Timer2->setInterval(2000);
    Timer3 = new QTimer(this);
    Timer3->setInterval(20);
    Timer4 = new QTimer(this);
    Timer4->setInterval(5000);
    Timer5 = new QTimer(this);
    Timer5->setInterval(100);
}
