#include "lexiphon/generation/backgroundrun.h"

#include <QEventLoop>

QueuedObserver::QueuedObserver(QObject* context, GenerationObserver& target)
    : context_(context), target_(target) {}

void QueuedObserver::setCounter(const QString& text) {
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

BackgroundRun::BackgroundRun(Generator& generator, GenerationObserver& observer, QObject* parent)
    : QObject(parent), generator_(generator),
      relay_(std::make_unique<QueuedObserver>(this, observer)) {}

BackgroundRun::~BackgroundRun() {
    if (thread_) {
        cancel();
        thread_->wait();
    }
}

void BackgroundRun::cancel() {
    if (cancel_ && running()) {
        cancel_->store(true);
    }
}

bool BackgroundRun::start(const GenerationRequest& request) {
    std::optional<RunPlan> plan = generator_.begin(request);
    if (!plan) {
        return false;
    }
    cancel_ = request.cancel;
    thread_.reset(QThread::create([this, plan = std::move(*plan)]() mutable {
        summary_ = generator_.execute(std::move(plan), *relay_);
    }));
    // Queued behind the progress reports the worker posted before it ended.
    connect(thread_.get(), &QThread::finished, this, [this] {
        ended_ = true;
        emit finished();
    });
    thread_->start();
    return true;
}

void BackgroundRun::waitForEnd() {
    if (!running()) {
        return;
    }
    QEventLoop loop;
    connect(this, &BackgroundRun::finished, &loop, &QEventLoop::quit);
    loop.exec();
}
