#pragma once

#include "platform/result/result.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>

namespace speech {

class Voice;

// Speaks previews without holding up the caller's thread: the text is
// rendered on a thread of its own and the sound is handed to the voice's
// output back on the caller's thread. A new text cuts the speech in progress
// and drops any earlier text not yet heard.
class Speaker : public QObject {
    Q_OBJECT
  public:
    explicit Speaker(Voice& voice, QObject* parent = nullptr);
    ~Speaker() override;

    // Cuts what is being said and speaks the markup in the voice's output
    // format of this moment; empty markup only cuts.
    void say(const QString& markup);

    // While it answers true (the engine is rendering a run), say() only cuts:
    // previews never interleave with a run's speech.
    void setBusy(std::function<bool()> busy) { busy_ = std::move(busy); }
    // Returns once a text being rendered is rendered (from any thread): a run
    // calls it before its first text, so that a preview already speaking when
    // the run starts comes first.
    void waitForRendering() { renderer_.waitForDone(); }

  signals:
    // The markup of the last say() reached the output, or could not be
    // spoken (the failure says why).
    void spoken(const Status& result);

  private:
    void handOver(quint64 ticket, const Result<QByteArray>& sound, int formatType);

    Voice& voice_;
    std::function<bool()> busy_;
    quint64 ticket_ = 0;
    // Last member: destroyed first, it waits for a rendering still running.
    QThreadPool renderer_;
};

} // namespace speech
