/*
 * Runs a function on a QThread while the object's own thread keeps handling events. The worker
 * reports through QueuedObserver, which posts each call to this object's thread, where the real
 * observer runs it. finished() comes from the thread's finished signal, so it is delivered after
 * the reports the worker posted earlier. BackgroundRun gets a plan from the generator and runs its
 * execute step on the worker, which writes summary_.
 */
#include "lexiphon/generation/backgroundrun.h"

#include <QEventLoop>

QueuedObserver::QueuedObserver(QObject* context, GenerationObserver& target)
    : context_(context), target_(target) {}

void QueuedObserver::setCounter(const QString& text) {
    // The text is captured by value, because the call runs later on another thread.
    post([this, text] { target_.setCounter(text); });
}
void QueuedObserver::setStatus(const QString& text) {
    post([this, text] { target_.setStatus(text); });
}
void QueuedObserver::setWordProgress(int value) {
    post([this, value] { target_.setWordProgress(value); });
}
void QueuedObserver::setOverallProgress(int value) {
    post([this, value] { target_.setOverallProgress(value); });
}

void QueuedObserver::post(std::function<void()> call) {
    QMetaObject::invokeMethod(context_, std::move(call), Qt::QueuedConnection);
}

BackgroundWork::BackgroundWork(GenerationObserver& observer, QObject* parent)
    : QObject(parent), relay_(std::make_unique<QueuedObserver>(this, observer)) {}

BackgroundWork::~BackgroundWork() {
    stop();
}

void BackgroundWork::stop() {
    if (thread_) {
        cancel();
        thread_->wait();
    }
}

void BackgroundWork::cancel() {
    // Only running work is flagged, so a finished run's flag (shared with its request) is never
    // set.
    if (cancel_ && running()) {
        cancel_->store(true);
    }
}

void BackgroundWork::launch(std::shared_ptr<std::atomic<bool>> cancel,
                            std::function<void(GenerationObserver&)> work) {
    cancel_ = std::move(cancel);
    ended_ = false;
    thread_.reset(QThread::create([this, work = std::move(work)] { work(*relay_); }));
    // Queued behind the progress reports the worker posted before it ended.
    connect(thread_.get(), &QThread::finished, this, [this] {
        // Set here on the owner's thread, so running() stays true until the queued reports before
        // it have arrived.
        ended_ = true;
        emit finished();
    });
    thread_->start();
}

void BackgroundWork::waitForEnd() {
    if (!running()) {
        return;
    }
    // A nested loop lets the queued reports and finished() be delivered while waiting.
    QEventLoop loop;
    connect(this, &BackgroundWork::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

BackgroundRun::BackgroundRun(Generator& generator, GenerationObserver& observer, QObject* parent)
    : BackgroundWork(observer, parent), generator_(generator) {}

BackgroundRun::~BackgroundRun() {
    // Called here because the worker writes summary_, which is destroyed before the base
    // destructor runs.
    stop();
}

bool BackgroundRun::start(const GenerationRequest& request) {
    std::optional<RunPlan> plan = generator_.begin(request);
    if (!plan) {
        return false;
    }
    // The plan is moved into the run when it starts; the function is called once.
    auto held = std::make_shared<RunPlan>(std::move(*plan));
    launch(request.cancel, [this, held](GenerationObserver& observer) {
        summary_ = generator_.execute(std::move(*held), observer);
    });
    return true;
}
