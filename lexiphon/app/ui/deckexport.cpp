#include "lexiphon/app/ui/deckexport.h"

#include "lexiphon/app/appcore.h"
#include "lexiphon/generation/backgroundrun.h"

DeckExport::DeckExport(AppCore& core, GenerationObserver& observer, QObject* parent)
    : QObject(parent), core_(core), relay_(std::make_unique<QueuedObserver>(this, observer)) {}

DeckExport::~DeckExport() {
    if (thread_) {
        cancel();
        thread_->wait();
    }
}

void DeckExport::cancel() {
    if (cancel_ && running()) {
        cancel_->store(true);
    }
}

Status DeckExport::start(const AnkiExportRequest& request) {
    Result<AnkiExportPlan> plan = beginAnkiExport(core_, request);
    if (!plan) {
        return Failure{plan.error()};
    }
    cancel_ = request.cancel;
    Generator& generator = core_.generator();
    thread_.reset(QThread::create([this, &generator, plan = std::move(*plan)]() mutable {
        summary_ = runAnkiExport(generator, std::move(plan), *relay_);
    }));
    // Queued behind the progress reports the worker posted before it ended.
    connect(thread_.get(), &QThread::finished, this, [this] {
        ended_ = true;
        emit finished();
    });
    thread_->start();
    return Status::success();
}
