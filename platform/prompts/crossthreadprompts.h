#pragma once

#include "platform/prompts/prompts.h"

#include <QObject>
#include <functional>
#include <mutex>

// Prompts that may be called from any thread: the target (message boxes of
// a window) is always called on the thread that made this object, and a call
// from another thread waits there for the answer. That thread must keep
// running its events while other threads prompt.
class CrossThreadPrompts : public Prompts {
  public:
    explicit CrossThreadPrompts(Prompts& target) : target_(target) {}

    void message(const QString& text, const QString& title, Icon icon) override;
    bool askYesNo(const QString& text, const QString& title) override;
    bool askOkCancel(const QString& text, const QString& title) override;

  private:
    void onHomeThread(const std::function<void()>& call);

    Prompts& target_;
    QObject home_;
    std::mutex waiting_; // one thread at a time waits for the home thread
};
