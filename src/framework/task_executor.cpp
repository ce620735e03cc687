#include "framework/task_executor.h"

#include "platform/thread.h"

namespace fw {

TaskExecutor::TaskExecutor(std::string name) : name_(std::move(name)) {
    thread_ = std::thread([this] { run(); });
}

TaskExecutor::~TaskExecutor() {
    {
        const std::lock_guard lock{mutex_};
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void TaskExecutor::post(std::function<void()> task) {
    {
        const std::lock_guard lock{mutex_};
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void TaskExecutor::wait_idle() {
    std::unique_lock lock{mutex_};
    idle_.wait(lock, [this] { return tasks_.empty() && !running_task_; });
}

void TaskExecutor::run() {
    platform::name_this_thread(name_);
    std::unique_lock lock{mutex_};
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;  // stopping, and nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        running_task_ = true;
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A failed task must not end the thread that runs the others.
        }
        task = nullptr;
        lock.lock();
        running_task_ = false;
        if (tasks_.empty()) idle_.notify_all();
    }
}

}  // namespace fw
