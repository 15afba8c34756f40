#pragma once

#include "platform/prompts/prompts.h"

#include <QStringList>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Builds the words of a run on several threads while the run takes them in
// list order. Whatever a word has to say to the user (messages, questions,
// its progress) is handed to the taking thread and done there when that word
// is taken, so the user sees exactly what a run that builds one word after
// the other would show, in the same order. With one builder no thread is
// started: take() builds the word itself.
template <typename Built> class WordPipeline;

// What a builder asks the taking thread to do for its word.
class WordChannel {
  public:
    virtual ~WordChannel() = default;
    // Runs work on the taking thread once the word is taken; false when the
    // run stopped first (work did not run).
    virtual bool atTurn(int index, const std::function<void()>& work) = 0;
    // The word's own progress, 0..100.
    virtual void progress(int index, int value) = 0;
    // The speech engine carries a little state from one text to the next, so
    // words speak in list order: awaitSpeech() waits until every earlier word
    // has called speechDone(), which each word calls once (also when it fails).
    virtual void awaitSpeech(int index) = 0;
    virtual void speechDone(int index) = 0;
};

// The prompts of one builder: each call waits for the word's turn.
class TurnPrompts : public Prompts {
  public:
    TurnPrompts(WordChannel& channel, Prompts& target) : channel_(channel), target_(target) {}
    // The word the builder works on next; its message count starts at 0.
    void setIndex(int index) { index_ = index, messages_ = 0, texts_.clear(); }
    // Messages shown for the word so far, and their texts.
    int messages() const { return messages_; }
    const QStringList& messageTexts() const { return texts_; }

    void message(const QString& text, const QString& title, Icon icon) override;
    // A question the run stopped before asking is answered No (Cancel).
    bool askYesNo(const QString& text, const QString& title) override;
    bool askOkCancel(const QString& text, const QString& title) override;

  private:
    WordChannel& channel_;
    Prompts& target_;
    int index_ = 0;
    int messages_ = 0;
    QStringList texts_;
};

// The part of the pipeline that does not depend on what a word yields.
class PipelineCore : public WordChannel {
  public:
    bool atTurn(int index, const std::function<void()>& work) override;
    void progress(int index, int value) override;
    void awaitSpeech(int index) override;
    void speechDone(int index) override;

  protected:
    explicit PipelineCore(bool inlineBuild) : inline_(inlineBuild) {}
    // Runs on the taking thread while it waits for word index: the pending
    // work of that word and its newest progress.
    void serve(std::unique_lock<std::mutex>& lock, int index,
               const std::function<void(int)>& onProgress);
    // Answers every waiting request without running it.
    void release();

    // The progress receiver of the word being taken, for builds on the taking thread.
    std::function<void(int)> onProgress_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    int taking_ = -1; // the word being taken
    int speaker_ = 0; // the word that may speak
    std::thread::id takingThread_;

  private:
    struct Request {
        const std::function<void()>* work;
        bool done = false;
        bool ran = false;
    };
    const bool inline_;
    std::map<int, std::vector<Request*>> requests_;
    std::map<int, int> progress_;
};

template <typename Built> class WordPipeline : public PipelineCore {
  public:
    using Build = std::function<Built(int index, int builder)>;

    // Words 0..count-1 are built by build() on `builders` threads, at most
    // `ahead` words ahead of the word being taken.
    WordPipeline(int count, int builders, int ahead, Build build)
        : PipelineCore(builders <= 1), count_(count), builders_(builders), ahead_(ahead),
          build_(std::move(build)), results_(static_cast<std::size_t>(count)) {}

    // Starts the builder threads.
    void start() {
        for (int b = 0; builders_ > 1 && b < builders_; ++b) {
            threads_.emplace_back(QThread::create([this, b] { work(b); }));
            threads_.back()->start();
        }
    }
    ~WordPipeline() { stop(); }
    WordPipeline(const WordPipeline&) = delete;
    WordPipeline& operator=(const WordPipeline&) = delete;

    // Word index (taken in order), once built; meanwhile that word's requests
    // are served here. onProgress gets the word's progress.
    Built take(int index, const std::function<void(int)>& onProgress) {
        if (builders_ <= 1) {
            taking_ = index;
            onProgress_ = onProgress;
            return build_(index, 0);
        }
        std::unique_lock lock(mutex_);
        taking_ = index;
        takingThread_ = std::this_thread::get_id();
        changed_.notify_all();
        while (!results_[static_cast<std::size_t>(index)]) {
            serve(lock, index, onProgress);
            if (!results_[static_cast<std::size_t>(index)]) {
                changed_.wait(lock);
            }
        }
        serve(lock, index, onProgress);
        return std::move(*results_[static_cast<std::size_t>(index)]);
    }

    // Builders finish the word they are on and start no other; waiting
    // requests are answered without running. Joins the threads.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        release();
        for (auto& thread : threads_) {
            thread->wait();
        }
        threads_.clear();
    }

  private:
    void work(int builder) {
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] {
                    return stopped_ || next_ >= count_ || next_ <= taking_ + ahead_;
                });
                if (stopped_ || next_ >= count_) {
                    return;
                }
                index = next_++;
            }
            Built built = build_(index, builder);
            std::lock_guard lock(mutex_);
            results_[static_cast<std::size_t>(index)] = std::move(built);
            changed_.notify_all();
        }
    }

    const int count_;
    const int builders_;
    const int ahead_;
    Build build_;
    std::vector<std::optional<Built>> results_;
    std::vector<std::unique_ptr<QThread>> threads_;
    int next_ = 0;
};
