// The frames and controls of the voice settings dialog, placed in pixels of a
// 9975 x 6945 twips window (15 twips per pixel).
#include "lexiphon/app/ui/form6.h"

#include "lexiphon/settings/settings.h"
#include "platform/widgets/textfit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>

using namespace controls;

namespace {

// The object name is what findChild and eventFilter go by ("Frame5", for example).
QGroupBox* frame(QWidget* parent, const QString& title, const char* name, int x, int y, int w,
                 int h) {
    auto* f = place(new QGroupBox(title, parent), x, y, w, h);
    f->setObjectName(name);
    return f;
}

// Every list is 22 pixels high. The format lists are made editable; setaudioformat ignores text
// typed into them.
QComboBox* list(QWidget* parent, const char* name, int x, int y, int w, bool editable) {
    auto* c = place(new QComboBox(parent), x, y, w, 22);
    c->setObjectName(name);
    c->setEditable(editable);
    return c;
}

// A rate from -10 to 10 with a tick every 5, so ticks fall at -10, -5, 0, 5 and 10. The red mark
// is 3 pixels wide at x = 44 + 134 - 1 = 177, which centres it on x = 178, the middle of the
// slider's 268-pixel width, just above the track.
QSlider* rate(QWidget* parent, const char* name, int y) {
    auto* s = place(new QSlider(Qt::Horizontal, parent), 44, y, 268, 20);
    s->setObjectName(name);
    s->setRange(-10, 10);
    s->setPageStep(5);
    s->setSingleStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(5);
    auto* mark = place(new QLabel(parent), 44 + 134 - 1, y - 3, 3, 5);
    mark->setStyleSheet(QStringLiteral("background: red"));
    QFont small = parent->font();
    // The captions use 80% of the parent's font size but never less than textfit::kSmallestPoints;
    // for example 9 pt becomes 7.2 pt.
    small.setPointSizeF(qMax(textfit::kSmallestPoints, small.pointSizeF() * 0.8));
    const QStringList captions = {QStringLiteral("slower"), QStringLiteral("normal"),
                                  QStringLiteral("faster")};
    // "slower", "normal" and "faster" sit under the left end, the middle and the right end of the
    // slider, 18 pixels below its top.
    const int xs[] = {40, 160, 278};
    for (int i = 0; i < 3; ++i) {
        QLabel* l = label(parent, captions.at(i), xs[i], y + 18, 44);
        l->setFont(small);
    }
    return s;
}

QLineEdit* count(QWidget* parent, const char* name, int x, int y, int w, int chars) {
    QLineEdit* e = line(parent, name, x, y, w);
    // The length limit bounds the digits: 1 for read counts, 3 for intervals and the delay.
    e->setMaxLength(chars);
    return e;
}

QRadioButton* option(QWidget* parent, QButtonGroup* group, int id, const QString& text,
                     const char* name, int x, int y, int w, const QString& tip = QString()) {
    auto* o = place(new QRadioButton(text, parent), x, y, w, 18);
    o->setObjectName(name);
    o->setToolTip(tip);
    // The id given here is the number connectControls sends to follow when this button turns on.
    group->addButton(o, id);
    return o;
}

} // namespace

// The voice frame has two rows at y 16 and 40. Each row is a voice list, its editable format list
// and a "T" test button. All four lists are also kept in members for the tests and for
// setaudioformat.
void Form6::buildVoiceFrames() {
    QGroupBox* tts = frame(this, QStringLiteral("TTS 语音"), "Frame1", 6, 2, 326, 86);
    label(tts, QStringLiteral("英文"), 8, 17, 32);
    english_ = list(tts, "Combo1", 40, 16, 122, false);
    englishFormat_ = list(tts, "Combo4", 166, 16, 124, true);
    button(tts, QStringLiteral("T"), "Command11", 294, 16, 24, 22);
    label(tts, QStringLiteral("中文"), 8, 41, 32);
    chinese_ = list(tts, "Combo3", 40, 40, 122, false);
    chineseFormat_ = list(tts, "Combo5", 166, 40, 124, true);
    button(tts, QStringLiteral("T"), "Command12", 294, 40, 24, 22);
    // The keys in controls_ are the names of the stored values; connectControls and the value
    // lookups go by these names.
    controls_["ECTTS"] = check(tts, QStringLiteral("中英文混合朗读"), "Check2", 44, 64, 200);
    controls_["VOICE1"] = english_;
    controls_["VOICEC"] = chinese_;
    controls_["EnAudioFormat"] = englishFormat_;
    controls_["CnAudioFormat"] = chineseFormat_;

    QGroupBox* rates = frame(this, QStringLiteral("TTS 语速"), "Frame2", 6, 90, 326, 84);
    label(rates, QStringLiteral("英文"), 8, 15, 32);
    // The two sliders sit 32 pixels apart, at y 16 and 48, leaving room for each one's captions.
    controls_["EnTTSRate"] = rate(rates, "Slider1", 16);
    label(rates, QStringLiteral("中文"), 8, 47, 32);
    controls_["ChTTSRate"] = rate(rates, "Slider2", 48);
}

void Form6::buildLibraryFrames() {
    QGroupBox* lib = frame(this, QStringLiteral("真人语音库"), "Frame3", 6, 176, 326, 128);
    const struct {
        const char* caption;
        const char* value;
        const char* box;
        const char* browse;
    } rows[] = {{"英语", "IDX", "Text1", "Command2"},
                {"中文", "IDXCN", "Text2", "Command3"},
                {"例句", "IDXSample", "Text3", "Command6"},
                {"Longman例句", "maindir", "Text4", "Command8"}};
    // The rows go at y 16, 38, 60 and 82. After the loop y is 104, so the CheckFile box lands at
    // 106.
    int y = 16;
    for (const auto& row : rows) {
        label(lib, QString::fromUtf8(row.caption), 8, y, 80);
        controls_[QLatin1String(row.value)] = line(lib, row.box, 88, y, 196);
        button(lib, QStringLiteral("..."), row.browse, 288, y, 28, 21);
        y += 22;
    }
    // The root folder box is made by the same loop and then taken out of controls_. It is kept
    // only in rootFolder_, so connectControls gives it no follow connection.
    rootFolder_ = static_cast<QLineEdit*>(controls_["maindir"]);
    rootFolder_->setToolTip(QStringLiteral("真人语音主目录"));
    controls_.remove("maindir");
    controls_["CheckFile"] =
        check(lib, QStringLiteral("导入时检查语音文件"), "Check5", 88, y + 2, 200);

    // Left to right the buttons are English, Chinese and example recording. Their names map in
    // connectActions to targets 1, 0 and 2.
    button(this, QStringLiteral("英语录音"), "Command5", 6, 306, 104, 24);
    button(this, QStringLiteral("中文录音"), "Command4", 117, 306, 104, 24);
    button(this, QStringLiteral("例句录音"), "Command7", 228, 306, 104, 24);

    QGroupBox* subst =
        frame(this, QStringLiteral("单词、词性替换设置(TTS有效) 格式   n.=名词;v.=动词;"), "Frame4",
              6, 332, 326, 97);
    label(subst, QStringLiteral("单词"), 8, 18, 30);
    words_ = box(subst, "Text15", 38, 18, 122, 72);
    label(subst, QStringLiteral("词性"), 166, 18, 30);
    wordClasses_ = box(subst, "Text5", 196, 18, 122, 72);
}

void Form6::buildExampleFrames() {
    // The right column starts at x 338 and is 321 pixels wide, so it ends at 659 inside the
    // window's 665 pixels (9975 / 15).
    const int x = 338;
    QGroupBox* ex = frame(this, QStringLiteral("例句"), "Frame5", x, 2, 321, 64);
    controls_["UseExtSample"] = check(ex, QStringLiteral("使用扩展例句"), "Check6", 8, 14, 150);
    controls_["UseLongmanSample"] = check(ex, QStringLiteral("使用朗文例句"), "Check4", 8, 30, 150);
    controls_["NoSampleLRC"] = check(ex, QStringLiteral("不生成例句LRC"), "Check1", 8, 46, 150);
    button(ex, QStringLiteral("课文选择"), "Command10", 206, 12, 106, 22);
    button(ex, QStringLiteral("例句管理"), "Command9", 206, 38, 106, 22);
    // The fast-clipping box has no text of its own. Its caption is a separate label named Label21
    // so that eventFilter can watch it too. Both are hidden here, but the box stays in controls_
    // so its value still loads, follows and stores.
    QCheckBox* fast = check(ex, QString(), "Check8", 160, 46, 16);
    QLabel* fastLabel = label(ex, QStringLiteral("例句截取快速生成"), 178, 45, 120);
    fastLabel->setObjectName("Label21");
    fast->hide();
    fastLabel->hide();
    controls_["SplitSampleRapid"] = fast;

    QGroupBox* show = frame(this, QStringLiteral("显示方式设置"), "Frame6", x, 68, 321, 54);
    controls_["ArrowKey"] =
        check(show, QStringLiteral("单词列表框箭头键显示上一单词"), "Check9", 8, 14, 300);
    label(show, QStringLiteral("词意缓出时间 S"), 8, 32, 110);
    controls_["Delaytime"] = count(show, "Text14", 118, 32, 40, 3);

    QGroupBox* audio = frame(this, QStringLiteral("音频转换参数"), "Frame7", x, 124, 321, 40);
    label(audio, QStringLiteral("MP3生成比特率(Kbps)"), 8, 15, 140);
    // The bit rate list is filled from BitRateList() and cannot be typed into.
    auto* bitRate = list(audio, "Combo2", 150, 14, 80, false);
    bitRate->addItems(BitRateList());
    controls_["Mp3Rate"] = bitRate;

    // The warning frame spans y 68 to 164, exactly covering Frame6 (68 to 122) and Frame7 (124 to
    // 164). It is made after them, so as a later sibling it is drawn on top. It stays hidden until
    // eventFilter shows it.
    warning_ = frame(this, QStringLiteral("重要提示："), "Frame12", x, 68, 321, 96);
    warning_->setStyleSheet(QStringLiteral("QGroupBox { background: #ffff80; }"));
    QLabel* note = place(new QLabel(QStringLiteral("截取MP3文件的一部份作为例句语音，若MP3采样"
                                                   "频率为11/22KHz，则可能造成截取的语音为噪音。"
                                                   "此时，请不要选择快速生成！"),
                                    warning_),
                         8, 18, 305, 80);
    note->setWordWrap(true);
    warning_->hide();
}

void Form6::buildReadingFrames() {
    const int x = 338;
    QGroupBox* counts =
        frame(this, QStringLiteral("朗读次数和时间间隔(秒)"), "Frame8", x, 166, 321, 78);
    const QStringList columns = {QStringLiteral("单词"), QStringLiteral("字母"),
                                 QStringLiteral("词意"), QStringLiteral("例句"),
                                 QStringLiteral("句意")};
    // The column headers sit at x 48, 102, 156, 210 and 264, 54 pixels apart, and the boxes below
    // use the same x values.
    for (int i = 0; i < columns.size(); ++i) {
        label(counts, columns.at(i), 48 + i * 54, 14, 50)->setAlignment(Qt::AlignCenter);
    }
    label(counts, QStringLiteral("次数"), 8, 33, 36);
    // The count row has only four boxes. SampleTimes is 104 pixels wide and spans both the 例句 and
    // 句意 columns, while the interval row has one box for each of the five columns.
    controls_["WordTimes"] = count(counts, "Text6", 48, 33, 50, 1);
    controls_["LetterTimes"] = count(counts, "Text7", 102, 33, 50, 1);
    controls_["MeanTimes"] = count(counts, "Text9", 156, 33, 50, 1);
    controls_["SampleTimes"] = count(counts, "Text8", 210, 33, 104, 1);
    label(counts, QStringLiteral("间隔"), 8, 55, 36);
    controls_["WordSpaceTime"] = count(counts, "Text10", 48, 55, 50, 3);
    controls_["LetterSpaceTime"] = count(counts, "Text12", 102, 55, 50, 3);
    controls_["MeanSpaceTime"] = count(counts, "Text13", 156, 55, 50, 3);
    controls_["SampleSpaceTime"] = count(counts, "Text11", 210, 55, 50, 3);
    controls_["MeancnSpacetime"] = count(counts, "Text16", 264, 55, 50, 3);

    QGroupBox* order = frame(this, QStringLiteral("朗读顺序"), "Frame9", x, 246, 321, 114);
    // The group is owned by the frame. Ids 1 to 5 follow the listed reading orders.
    auto* sequence = new QButtonGroup(order);
    option(order, sequence, 1, QStringLiteral("单词→字母→例句→词意"), "Option1", 8, 14, 300);
    option(order, sequence, 2, QStringLiteral("单词→字母→词意→例句"), "Option2", 8, 30, 300);
    option(order, sequence, 3, QStringLiteral("单词→字母→单词→例句→词意"), "Option3", 8, 46, 300);
    option(order, sequence, 4, QStringLiteral("单词→字母→单词→词意→例句"), "Option4", 8, 62, 300);
    option(order, sequence, 5, QStringLiteral("词意→单词→字母→例句"), "Option5", 8, 78, 300);
    options_["Sequence"] = sequence;
    controls_["CNSample"] =
        check(order, QStringLiteral("例句：先朗读例句中的中文句意"), "Check7", 8, 94, 300);

    QGroupBox* filter = frame(this, QStringLiteral("MP3生成单词筛选"), "Frame10", x, 362, 321, 38);
    // Ids 1 to 3 stand for all words, selected words and unselected words. User clicks on them are
    // also sent out as wordFilterChosen.
    auto* select = new QButtonGroup(filter);
    option(filter, select, 1, QStringLiteral("全部单词"), "Option6", 8, 15, 90,
           QStringLiteral("将全部单词制作成MP3"));
    option(filter, select, 2, QStringLiteral("选中的单词"), "Option7", 108, 15, 100,
           QStringLiteral("将选中的单词制作成MP3"));
    option(filter, select, 3, QStringLiteral("未选中单词"), "Option8", 214, 15, 100,
           QStringLiteral("将未选中的单词制作成MP3"));
    options_["WordSelect"] = select;

    // 559 + 100 = 659, so the OK button ends at the right edge of the right column.
    button(this, QStringLiteral("确 定"), "Command1", 559, 403, 100, 26);
}
