#pragma once

#include <QLabel>

namespace addvoice {

// The text grabber Image1: pressed, dragged over another window and released
// there, it hands over that window's title. Where other windows cannot be
// read (Wayland, offscreen) a click hands over the selected text instead
// (the primary selection, else the clipboard), and its tip says so.
class TextGrabber : public QLabel {
    Q_OBJECT
  public:
    explicit TextGrabber(QWidget* parent);

  signals:
    void grabbed(const QString& text);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

} // namespace addvoice
