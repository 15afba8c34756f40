#pragma once

#include "lexiphon/app/ankiexport.h"
#include "platform/result/result.h"

#include <QObject>
#include <QThread>
#include <memory>

class AppCore;

// An Anki deck export on a worker thread, so that the window stays
// responsive while the sounds are built. Progress reaches the observer on the
// thread that made this object.
class DeckExport : public QObject {
    Q_OBJECT

  public:
    DeckExport(AppCore& core, GenerationObserver& observer, QObject* parent = nullptr);
    // An export still going is cancelled (no package is written) and waited for.
    ~DeckExport() override;

    // Copies the words to export and starts; a failure says why nothing started.
    [[nodiscard]] Status start(const AnkiExportRequest& request);
    bool running() const { return thread_ && !ended_; }
    // The export stops after the word it is on; finished() follows.
    void cancel();
    const AnkiExportSummary& summary() const { return summary_; }

  signals:
    void finished();

  private:
    AppCore& core_;
    std::unique_ptr<GenerationObserver> relay_;
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    AnkiExportSummary summary_;
    bool ended_ = false;
};
