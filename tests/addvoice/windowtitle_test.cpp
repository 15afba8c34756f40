// The text grabber against a real X server: the title of the window under
// the pointer, inside a window manager's frame the client's title, and the
// old COMPOUND_TEXT titles of Xt programs.
#include "addvoice/ui/compoundtext.h"
#include "addvoice/ui/textgrabber.h"
#include "addvoice/ui/windowtitle.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

void runEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

xcb_connection_t* x11() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        x11(), xcb_intern_atom(x11(), 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// What xmessage writes as WM_NAME for "GRAB ME 苹果 apple 梨 é 中文标题" in a
// UTF-8 locale: each Chinese character in the first set of the locale's list
// that holds it (JIS X 0208, else GB 2312), on the left half.
const char kXmessageTitle[] = "GRAB ME \x1b$(Bgy2L\x1b(B apple \x1b$(BM|\x1b(B \xe9 "
                              "\x1b$(BCfJ8\x1b$(A1jLb";
const char kXmessageText[] = "GRAB ME 苹果 apple 梨 é 中文标题";

TEST(CompoundText, EverySetOfAnXTitleIsRead) {
    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {kXmessageTitle, kXmessageText},
        {"plain ascii", "plain ascii"},
        {"caf\xe9", "café"},                    // Latin-1 on the right half at start
        {"\x1b$)A\xc6\xbb\xb9\xfb.", "苹果."},  // GB 2312 on the right half
        {"\x1b$A\x46\x3b", "苹"},               // the short form of a designation
        {"\x1b$(C\x30\x21", "가"},              // KS C 5601
        {"\x1b-F\xe1\xe2", "αβ"},               // Greek, ISO 8859-7
        {"\x1b)I\xb1\x1b(J\x5c", "ｱ¥"},         // JIS X 0201 kana and roman
        {"a\x1b%G\xe8\x8b\xb9\x1b%@b", "a苹b"}, // a UTF-8 segment
        {"\x1b%/2\x80\x8b"
         "big5-0\x02\xc4\xab\xaa\x47!",
         "蘋果!"},                       // an extended segment
        {"x\x9b\x31]y\x9b]", "xy"},      // direction marks
        {"\x1b$(A\x31", "\xef\xbf\xbd"}, // half a character
        {"\x1b$(Z\x21\x21\x1b(Bz", "\xef\xbf\xbd"
                                   "z"}, // a set not known
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addvoice::decodeCompoundText(c.bytes), QString::fromUtf8(c.text))
            << c.bytes.toHex(' ').toStdString();
    }
}

class WindowTitle : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!addvoice::canReadWindowTitles()) {
            GTEST_SKIP() << "needs an X server (run by CTest under xvfb-run)";
        }
    }
    // Puts the pointer over the widget and lets the server see it.
    void pointAt(const QWidget& w) {
        QCursor::setPos(w.mapToGlobal(w.rect().center()));
        runEventsFor(300);
    }
};

TEST_F(WindowTitle, ReleasingTheGrabberOverAWindowTakesItsTitle) {
    QWidget other;
    other.setWindowTitle(QString::fromUtf8("苹果 apple"));
    other.setGeometry(600, 400, 300, 200);
    other.show();
    QWidget box;
    box.setGeometry(50, 50, 200, 100);
    auto* grabber = new addvoice::TextGrabber(&box);
    QString taken;
    QObject::connect(grabber, &addvoice::TextGrabber::grabbed,
                     [&taken](const QString& text) { taken = text; });
    box.show();
    runEventsFor(500);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QCursor::pos(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grabber, &press);
    pointAt(other);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QCursor::pos(), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grabber, &release);
    EXPECT_EQ(taken, QString::fromUtf8("苹果 apple"));
}

// A long title is cut to what the word box takes: 498 characters, never
// half of a character outside the basic plane.
TEST_F(WindowTitle, ALongTitleIsCutTo498Characters) {
    const QString a497(497, u'a');
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const struct {
        QString title;
        QString taken;
    } cases[] = {
        {a497 + "b", a497 + "b"},
        {a497 + "bc", a497 + "b"},
        {a497 + "b" + QString(600, u'c'), a497 + "b"},
        {a497 + face + "d", a497},
    };
    QWidget other;
    other.setGeometry(300, 300, 300, 200);
    other.show();
    for (const auto& c : cases) {
        other.setWindowTitle(c.title);
        pointAt(other);
        EXPECT_EQ(addvoice::windowTitleUnderPointer().value_or("<none>"), c.taken)
            << c.title.size();
    }
    EXPECT_EQ(addvoice::kMaxGrabbedText, 498);
}

TEST_F(WindowTitle, InsideAFrameTheClientWindowWithWmStateAnswers) {
    // A frame as a reparenting window manager makes it: the client window,
    // marked with WM_STATE, inside a top-level window of another name.
    QWidget frame;
    frame.setWindowTitle("frame");
    frame.setGeometry(200, 200, 320, 240);
    auto* client = new QWidget(&frame);
    client->setAttribute(Qt::WA_NativeWindow);
    client->setGeometry(10, 30, 300, 200);
    frame.show();
    runEventsFor(300);
    const uint32_t normalState[] = {1, 0};
    const QByteArray name = QString::fromUtf8("梨 pear").toUtf8();
    const auto id = static_cast<xcb_window_t>(client->winId());
    xcb_change_property(x11(), XCB_PROP_MODE_REPLACE, id, atom("WM_STATE"), atom("WM_STATE"), 32, 2,
                        normalState);
    xcb_change_property(x11(), XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                        8, static_cast<uint32_t>(name.size()), name.constData());
    xcb_flush(x11());
    pointAt(*client);
    EXPECT_EQ(addvoice::windowTitleUnderPointer().value_or("<none>"), QString::fromUtf8("梨 pear"));

    // Over the bare screen there is no window to read.
    QCursor::setPos(1270, 1010);
    runEventsFor(300);
    EXPECT_EQ(addvoice::windowTitleUnderPointer(), std::nullopt);
}

// A window that has only the old title, in COMPOUND_TEXT, as Xt programs
// set it.
TEST_F(WindowTitle, AnOldCompoundTextTitleIsDecoded) {
    QWidget other;
    other.setGeometry(400, 300, 300, 200);
    other.show();
    runEventsFor(300);
    const auto id = static_cast<xcb_window_t>(other.winId());
    const QByteArray title(kXmessageTitle);
    xcb_delete_property(x11(), id, atom("_NET_WM_NAME"));
    xcb_change_property(x11(), XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, atom("COMPOUND_TEXT"),
                        8, static_cast<uint32_t>(title.size()), title.constData());
    xcb_flush(x11());
    pointAt(other);
    EXPECT_EQ(addvoice::windowTitleUnderPointer().value_or("<none>"),
              QString::fromUtf8(kXmessageText));
}

// xmessage itself, started in a UTF-8 locale with a Chinese title.
TEST_F(WindowTitle, XmessageWithAChineseTitleIsReadAsItShows) {
    const QString xmessage = QStandardPaths::findExecutable("xmessage");
    ASSERT_FALSE(xmessage.isEmpty()) << "xmessage is not installed (scripts/install-deps --test)";
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    program.setProcessEnvironment(env);
    program.start(xmessage, {"-geometry", "300x100+700+100", "-title",
                             QString::fromUtf8(kXmessageText), "hello"});
    ASSERT_TRUE(program.waitForStarted());
    QCursor::setPos(750, 150);
    std::optional<QString> title;
    for (QDeadlineTimer deadline(10000);
         !deadline.hasExpired() && title.value_or("") != QString::fromUtf8(kXmessageText);) {
        runEventsFor(100);
        title = addvoice::windowTitleUnderPointer();
    }
    EXPECT_EQ(title.value_or("<none>"), QString::fromUtf8(kXmessageText));
    program.kill();
    program.waitForFinished();
}

} // namespace
