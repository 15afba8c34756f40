#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QAbstractButton;
class QWidget;

namespace e2e {

// The control of a window by its object name; fails the test when missing.
QWidget* control(QWidget* window, const QString& name);
template <class T> T* control(QWidget* window, const QString& name) {
    return qobject_cast<T*>(control(window, name));
}

// Clicks a shown button with the mouse (QTest), as a learner does.
void click(QAbstractButton* button);
void click(QWidget* window, const QString& name);

// With $LEXIPHON_E2E_SHOTS naming a folder, saves a picture of the window
// there as NAME.png, to look at what the learner saw; else does nothing.
void shot(QWidget* window, const QString& name);

// Runs events until the condition holds; false when it has not after the time.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 30000);

// Answers the message boxes and questions the programs show while it lives:
// every modal QMessageBox that appears is recorded (title and text) and
// answered from the queue (true: Yes/OK, false: No/Cancel), else by default.
class ModalAnswerer : public QObject {
  public:
    struct Seen {
        QString title;
        QString text;
    };
    explicit ModalAnswerer(bool defaultAnswer = true);
    void queue(bool answer) { answers_ << answer; }
    const QList<Seen>& seen() const { return seen_; }
    QStringList texts() const;
    // Runs events until a box with the text (a part of it) has been seen.
    bool waitForText(const QString& part, int milliseconds = 30000);

  private:
    void poll();

    QTimer timer_;
    QList<bool> answers_;
    QList<Seen> seen_;
    bool defaultAnswer_;
};

} // namespace e2e
