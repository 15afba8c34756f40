/*
 * Hands a builder's user-facing work to the taking thread and keeps speech in word order across
 * builders. TurnPrompts wraps each prompt call in atTurn, which queues the call under the word's
 * index and blocks the builder until serve, called from take on the taking thread, has run it, or
 * until release answers it when the run stops. Progress values wait in a map, newest per word,
 * until they are served. awaitSpeech and speechDone move a speaker counter forward so that words
 * speak in index order. Inline, every call acts at once on the calling thread.
 */
#include "lexiphon/generation/wordpipeline.h"

#include <algorithm>

void TurnPrompts::message(const QString& text, const QString& title, Icon icon) {
    // Counted and recorded at once, even when the run stops before the message is shown.
    ++messages_;
    texts_.append(text);
    channel_.atTurn(index_, [&] { target_.message(text, title, icon); });
}

bool TurnPrompts::askYesNo(const QString& text, const QString& title) {
    bool yes = false;
    channel_.atTurn(index_, [&] { yes = target_.askYesNo(text, title); });
    return yes;
}

bool TurnPrompts::askOkCancel(const QString& text, const QString& title) {
    bool ok = false;
    channel_.atTurn(index_, [&] { ok = target_.askOkCancel(text, title); });
    return ok;
}

bool PipelineCore::atTurn(int index, const std::function<void()>& work) {
    if (inline_) {
        work();
        return true;
    }
    std::unique_lock lock(mutex_);
    if (stopped_) {
        return false;
    }
    // Work already running for this word asks again (a question inside it).
    if (std::this_thread::get_id() == takingThread_) {
        lock.unlock();
        work();
        return true;
    }
    // request lives in this stack frame; its pointer in requests_ stays valid because this thread
    // waits until serve or release sets done.
    Request request{&work};
    requests_[index].push_back(&request);
    changed_.notify_all();
    changed_.wait(lock, [&request] { return request.done; });
    // ran stays false when release answered the request.
    return request.ran;
}

void PipelineCore::progress(int index, int value) {
    if (inline_) {
        if (onProgress_) {
            onProgress_(value);
        }
        return;
    }
    std::lock_guard lock(mutex_);
    // Only the newest value per word is kept; an older value that was not yet served is
    // overwritten.
    progress_[index] = value;
    changed_.notify_all();
}

void PipelineCore::serve(std::unique_lock<std::mutex>& lock, int index,
                         const std::function<void(int)>& onProgress) {
    for (;;) {
        // Progress is delivered before requests, and each callback and each piece of work runs
        // with the lock dropped so builders can post meanwhile.
        if (const auto p = progress_.find(index); p != progress_.end()) {
            const int value = p->second;
            progress_.erase(p);
            lock.unlock();
            if (onProgress) {
                onProgress(value);
            }
            lock.lock();
            continue;
        }
        auto pending = requests_.find(index);
        if (pending == requests_.end() || pending->second.empty()) {
            return;
        }
        Request* request = pending->second.front();
        pending->second.erase(pending->second.begin());
        // The work may show a dialog: the builders go on meanwhile.
        lock.unlock();
        (*request->work)();
        lock.lock();
        request->ran = true;
        request->done = true;
        changed_.notify_all();
    }
}

void PipelineCore::release() {
    std::lock_guard lock(mutex_);
    // Sets done without ran, so every waiting atTurn returns false.
    for (auto& [index, waiting] : requests_) {
        for (Request* request : waiting) {
            request->done = true;
        }
    }
    requests_.clear();
    changed_.notify_all();
}

void PipelineCore::awaitSpeech(int index) {
    if (inline_) {
        return;
    }
    // A stopped run lets everyone through: the words are dropped anyway.
    std::unique_lock lock(mutex_);
    // Word 3 passes once word 2 has called speechDone, which raises speaker_ to 3.
    changed_.wait(lock, [&] { return stopped_ || speaker_ >= index; });
}

void PipelineCore::speechDone(int index) {
    if (inline_) {
        return;
    }
    std::lock_guard lock(mutex_);
    // max keeps the counter from going back when a smaller index reports late.
    speaker_ = std::max(speaker_, index + 1);
    changed_.notify_all();
}
