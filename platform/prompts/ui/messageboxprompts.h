/*
 * Implements Prompts with modal QMessageBox dialogs shown over an optional parent widget.
 */
#pragma once

#include "platform/prompts/prompts.h"

class QWidget;

// Modal QMessageBox prompts owned by a parent window.
class MessageBoxPrompts : public Prompts {
  public:
    explicit MessageBoxPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    // This affects only boxes built after the call, since each prompt reads parent_ when it
    // creates its box.
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const QString& text, const QString& title, Icon icon = Icon::None) override;
    bool askYesNo(const QString& text, const QString& title) override;
    bool askOkCancel(const QString& text, const QString& title) override;

  private:
    QWidget* parent_;
};
