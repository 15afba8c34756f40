/*
 * Forwards prompts to a target on the thread that created this object, making other threads wait
 * for the answer.
 */
#include "platform/prompts/crossthreadprompts.h"

#include <QThread>

void CrossThreadPrompts::onHomeThread(const std::function<void()>& call) {
    // A blocking queued call to the object's own thread would deadlock, so the home thread calls
    // the target directly.
    if (QThread::currentThread() == home_.thread()) {
        call();
        return;
    }
    std::lock_guard lock(waiting_);
    QMetaObject::invokeMethod(&home_, call, Qt::BlockingQueuedConnection);
}

void CrossThreadPrompts::message(const QString& text, const QString& title, Icon icon) {
    onHomeThread([&] { target_.message(text, title, icon); });
}

bool CrossThreadPrompts::askYesNo(const QString& text, const QString& title) {
    bool yes = false;
    onHomeThread([&] { yes = target_.askYesNo(text, title); });
    return yes;
}

bool CrossThreadPrompts::askOkCancel(const QString& text, const QString& title) {
    bool ok = false;
    onHomeThread([&] { ok = target_.askOkCancel(text, title); });
    return ok;
}
