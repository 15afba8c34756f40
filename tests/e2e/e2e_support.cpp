/*
 * Helpers for driving widgets in GUI tests: `control` finds a control by object name and flags the
 * test when it is absent, `click` presses a button with the mouse only after checking it can be
 * pressed, `shot` optionally saves a picture of a window, and `waitUntil` runs events until a
 * condition holds. `ModalAnswerer` polls every 50 ms for an active modal QMessageBox, records its
 * title and text, and presses a button matching the next queued answer or the default.
 */
#include "tests/e2e/e2e_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace e2e {

QWidget* control(QWidget* window, const QString& name) {
    auto* found = window->findChild<QWidget*>(name);
    // EXPECT rather than ASSERT lets this function return a value; the caller gets null when the
    // name is missing.
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

void click(QAbstractButton* button) {
    // In a void function, ASSERT_NE returns early, so a null button is never clicked.
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible() && button->isEnabled())
        << button->objectName().toStdString() << " is not clickable";
    QTest::mouseClick(button, Qt::LeftButton);
}

void click(QWidget* window, const QString& name) {
    click(control<QAbstractButton>(window, name));
}

void shot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("LEXIPHON_E2E_SHOTS");
    if (!folder.isEmpty() && window != nullptr) {
        window->grab().save(folder + "/" + name + ".png");
    }
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
    // Events keep running while it waits, so the answerer's timer can still fire.
    return QTest::qWaitFor(condition, milliseconds);
}

ModalAnswerer::ModalAnswerer(bool defaultAnswer) : defaultAnswer_(defaultAnswer) {
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer_.start(50);
}

QStringList ModalAnswerer::texts() const {
    QStringList out;
    for (const Seen& s : seen_) {
        out << s.text;
    }
    return out;
}

bool ModalAnswerer::waitForText(const QString& part, int milliseconds) {
    return waitUntil(
        [&] {
            for (const Seen& s : seen_) {
                if (s.text.contains(part)) {
                    return true;
                }
            }
            return false;
        },
        milliseconds);
}

void ModalAnswerer::poll() {
    // Any other kind of modal dialog casts to null and is left alone.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    seen_.append({box->windowTitle(), box->text()});
    // Queued answers are used first-in first-out. For example, queue(false) with a default of true
    // answers the first box No and every later box Yes.
    const bool yes = answers_.isEmpty() ? defaultAnswer_ : answers_.takeFirst();
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : box->buttons()) {
        const QMessageBox::ButtonRole role = box->buttonRole(b);
        const bool accepts = role == QMessageBox::YesRole || role == QMessageBox::AcceptRole;
        // Any role other than Yes or Accept counts as a No. A box with a single button gets that
        // button whatever the answer. If no button matches, nothing is clicked, and the next tick
        // records the same box again.
        if (accepts == yes || box->buttons().size() == 1) {
            button = b;
            break;
        }
    }
    if (button != nullptr) {
        button->click();
    }
}

} // namespace e2e
