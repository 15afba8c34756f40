#include "lexiphon/app/ui/deckexport.h"

#include "lexiphon/app/appcore.h"

DeckExport::DeckExport(AppCore& core, GenerationObserver& observer, QObject* parent)
    : BackgroundWork(observer, parent), core_(core) {}

DeckExport::~DeckExport() {
    stop();
}

Status DeckExport::start(const AnkiExportRequest& request) {
    Result<AnkiExportPlan> plan = beginAnkiExport(core_, request);
    if (!plan) {
        return Failure{plan.error()};
    }
    Generator& generator = core_.generator();
    // The plan is moved into the export when it starts; the function is called once.
    auto held = std::make_shared<AnkiExportPlan>(std::move(*plan));
    launch(request.cancel, [this, &generator, held](GenerationObserver& observer) {
        summary_ = runAnkiExport(generator, std::move(*held), observer);
    });
    return Status::success();
}
