// What the plug-in and its editor ask of the host: the thread check, the log and the
// background task thread.
// Threads: the thread checks are thread-safe; log and tasks run on the main thread.

#include "framework/clap_adapter_impl.h"

#include <array>
#include <string>

#include <fmt/format.h>

#include "framework/task_executor.h"

namespace fw::detail {

bool Adapter::is_main_thread() const noexcept {
    if (host_thread_check_ != nullptr && host_thread_check_->is_main_thread != nullptr)
        return host_thread_check_->is_main_thread(host_);
    return std::this_thread::get_id() == main_thread_;
}

bool Adapter::is_audio_thread() const noexcept {
    if (host_thread_check_ != nullptr && host_thread_check_->is_audio_thread != nullptr)
        return host_thread_check_->is_audio_thread(host_);
    return std::this_thread::get_id() == audio_thread_.load(std::memory_order_relaxed);
}

void Adapter::log(LogSeverity severity, std::string_view message) const noexcept {
    if (host_log_ == nullptr || host_log_->log == nullptr) return;
    constexpr std::array SEVERITIES{clap::LOG_DEBUG, clap::LOG_INFO, clap::LOG_WARNING, clap::LOG_ERROR};
    try {
        host_log_->log(host_, SEVERITIES[static_cast<std::size_t>(severity)], std::string(message).c_str());
    } catch (...) {
    }
}

TaskExecutor& Adapter::tasks() {
    // Started on first use: most instances never need it.
    if (!tasks_) tasks_ = std::make_unique<TaskExecutor>(fmt::format("{}-tasks", clap_.desc->name));
    return *tasks_;
}

}  // namespace fw::detail
