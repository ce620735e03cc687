#include "host/audio_thread.h"

namespace testhost {

AudioThread::AudioThread() : thread_([this] { loop(); }) {
    // id_ is read by is_current on both threads: publish it before run can be called.
    std::unique_lock lock{mutex_};
    wake_.wait(lock, [this] { return id_ != std::thread::id{}; });
}

AudioThread::~AudioThread() {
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

void AudioThread::loop() {
    std::unique_lock lock{mutex_};
    id_ = std::this_thread::get_id();
    wake_.notify_all();
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || job_ != nullptr; });
        if (job_ != nullptr) {
            (*job_)();  // the main thread is blocked in run(): holding the lock costs nothing
            job_ = nullptr;
            wake_.notify_all();
        } else if (quit_) {
            return;
        }
    }
}

}  // namespace testhost
