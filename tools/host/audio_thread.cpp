#include "host/audio_thread.h"

namespace testhost {

AudioThread::AudioThread() : thread_([this] { loop(); }) {
    // id_ is read by is_current on both threads: publish it before run can be called.
    std::unique_lock lock{mutex_};
    wake_.wait(lock, [this] { return id_ != std::thread::id{}; });
}

AudioThread::~AudioThread() {
    stop_stream();
    {
        std::lock_guard lock{mutex_};
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AudioThread::run(const std::function<void()>& job) {
    std::unique_lock lock{mutex_};
    job_ = &job;
    wake_.notify_all();
    wake_.wait(lock, [this] { return job_ == nullptr; });
}

void AudioThread::start_stream(std::function<Clock::time_point()> block) {
    std::lock_guard lock{mutex_};
    stream_ = std::move(block);
    streaming_ = true;
    next_block_ = Clock::now();
    wake_.notify_all();
}

void AudioThread::stop_stream() {
    std::unique_lock lock{mutex_};
    streaming_ = false;
    wake_.notify_all();
    wake_.wait(lock, [this] { return !in_block_; });
    stream_ = nullptr;
}

void AudioThread::loop() {
    std::unique_lock lock{mutex_};
    id_ = std::this_thread::get_id();
    wake_.notify_all();
    for (;;) {
        if (job_ != nullptr) {
            (*job_)();  // the main thread is blocked in run(): holding the lock costs nothing
            job_ = nullptr;
            wake_.notify_all();
        } else if (quit_) {
            return;
        } else if (streaming_ && Clock::now() >= next_block_) {
            in_block_ = true;
            lock.unlock();
            const Clock::time_point next = stream_();  // unlocked: run() and stop_stream() may wait
            lock.lock();
            in_block_ = false;
            next_block_ = next;
            wake_.notify_all();
        } else if (streaming_) {
            wake_.wait_until(lock, next_block_);
        } else {
            wake_.wait(lock, [this] { return quit_ || job_ != nullptr || streaming_; });
        }
    }
}

}  // namespace testhost
