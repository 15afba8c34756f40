#pragma once

#include "lexiphon/app/ankiexport.h"
#include "lexiphon/generation/backgroundrun.h"
#include "platform/result/result.h"

class AppCore;

// An Anki deck export on a worker thread, so that the window stays
// responsive while the sounds are built.
class DeckExport : public BackgroundWork {
    Q_OBJECT

  public:
    DeckExport(AppCore& core, GenerationObserver& observer, QObject* parent = nullptr);
    // An export still going is cancelled (no package is written) and waited for.
    ~DeckExport() override;

    // Copies the words to export and starts; a failure says why nothing started.
    [[nodiscard]] Status start(const AnkiExportRequest& request);
    const AnkiExportSummary& summary() const { return summary_; }

  private:
    AppCore& core_;
    AnkiExportSummary summary_;
};
