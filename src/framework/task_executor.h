#pragma once
// A background thread per instance for work the main thread must not wait for (file I/O,
// analysis). Tasks run one at a time in posting order.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace fw {

class TaskExecutor {
  public:
    // Starts the thread, named `name` (the OS shows 15 bytes). [main-thread]
    explicit TaskExecutor(std::string name);
    // Runs the tasks already posted, then joins. [main-thread]
    ~TaskExecutor();
    TaskExecutor(const TaskExecutor&) = delete;
    TaskExecutor& operator=(const TaskExecutor&) = delete;

    // Queues `task`; an exception leaving it is dropped. Allocates: never from the audio
    // thread. [main-thread, editor]
    void post(std::function<void()> task);
    // Waits until every task posted so far has run. [main-thread; tests]
    void wait_idle();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool running_task_ = false;
    bool stopping_ = false;
    std::string name_;
    std::thread thread_;
};

}  // namespace fw
