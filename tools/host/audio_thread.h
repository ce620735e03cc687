#pragma once
// A second thread that plays the host's audio thread. The main thread hands it one job at a
// time and waits for it, so calls never overlap, yet each plug-in call runs on the thread its
// contract names and the plug-in's thread checks mean something.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testhost {

class AudioThread {
  public:
    AudioThread();
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    // Runs job on the audio thread and returns when it is done. [main-thread]
    void run(const std::function<void()>& job);
    // [thread-safe]
    [[nodiscard]] bool is_current() const noexcept { return std::this_thread::get_id() == id_; }

  private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* job_ = nullptr;  // set by run, cleared by the audio thread when done
    bool quit_ = false;
    std::thread::id id_;
    std::thread thread_;  // last: starts after the fields it reads exist
};

}  // namespace testhost
