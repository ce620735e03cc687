#pragma once
// A second thread that plays the host's audio thread. The main thread hands it one job at a
// time and waits for it, so calls never overlap, yet each plug-in call runs on the thread its
// contract names and the plug-in's thread checks mean something. A stream keeps the thread
// busy between jobs: its block runs again and again, as a host's audio callback does, and a job
// the main thread hands over runs between two blocks.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testhost {

class AudioThread {
  public:
    using Clock = std::chrono::steady_clock;

    AudioThread();
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    // Runs job on the audio thread and returns when it is done. [main-thread]
    void run(const std::function<void()>& job);
    // Calls `block` on the audio thread until stop_stream; each call returns the time it wants
    // the next at (a time passed: at once). [main-thread, no stream running]
    void start_stream(std::function<Clock::time_point()> block);
    // Returns once the stream's last block has returned; none runs after. [main-thread]
    void stop_stream();
    // [thread-safe]
    [[nodiscard]] bool is_current() const noexcept { return std::this_thread::get_id() == id_; }

  private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* job_ = nullptr;  // set by run, cleared by the audio thread when done
    std::function<Clock::time_point()> stream_;   // called without the lock, while streaming_
    bool streaming_ = false, in_block_ = false;
    Clock::time_point next_block_{};
    bool quit_ = false;
    std::thread::id id_;
    std::thread thread_;  // last: starts after the fields it reads exist
};

}  // namespace testhost
