/*
 * Shows a crosshair label that hands text to the word box through grabbed(). A left press here and
 * a release then drags out a window title where titles can be read, else a click hands over the
 * primary selection, or the clipboard where there is none. The tooltip is chosen by the same tests
 * as the release.
 */
#include "addvoice/ui/textgrabber.h"

#include "addvoice/ui/windowtitle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace addvoice {

namespace {

// A 32×32 transparent pixmap with a circle of radius 11 and two lines crossing at the centre
// (16,16).
QPixmap crosshair() {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter paint(&p);
    paint.setRenderHint(QPainter::Antialiasing);
    paint.setPen(QPen(Qt::darkBlue, 2));
    paint.drawEllipse(QPointF(16, 16), 11, 11);
    paint.drawLine(16, 1, 16, 31);
    paint.drawLine(1, 16, 31, 16);
    return p;
}

QClipboard::Mode selectionMode() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard->supportsSelection() ? QClipboard::Selection : QClipboard::Clipboard;
}

} // namespace

TextGrabber::TextGrabber(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Image1"));
    setPixmap(crosshair());
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::CrossCursor);
    if (canReadWindowTitles()) {
        setToolTip(QStringLiteral("按住这里，拖到另一个窗口上再松开：那个窗口的标题放入单词框"));
    } else if (selectionMode() == QClipboard::Selection) {
        setToolTip(QStringLiteral("这里读不到其他窗口的标题：点击这里，把选中的文字（主选择区）"
                                  "放入单词框"));
    } else {
        setToolTip(QStringLiteral("这里读不到其他窗口的标题：点击这里，把剪贴板的文字放入单词框"));
    }
}

void TextGrabber::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

// Qt delivers the release to the widget that took the press, so a release over another window
// still arrives here.
void TextGrabber::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = false;
    if (canReadWindowTitles()) {
        // Over no window of the X server (the bare screen, or under XWayland a
        // Wayland window) the word box keeps its text.
        if (const std::optional<QString> title = windowTitleUnderPointer()) {
            emit grabbed(*title);
        }
    } else {
        // An empty clipboard or selection emits an empty string. Longer text is cut by grabbedText
        // to 498 characters.
        emit grabbed(grabbedText(QGuiApplication::clipboard()->text(selectionMode())));
    }
}

} // namespace addvoice
