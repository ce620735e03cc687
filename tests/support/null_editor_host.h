#pragma once
// An editor host for tests whose editor needs nothing of its host: it takes gestures and parameter
// values and drops them, refuses a resize, and has no task executor (asking for it aborts).

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/plugin.h"

namespace test {

class NullEditorHost final : public fw::EditorHost {
  public:
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return false; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
    void begin_gesture(std::uint32_t) noexcept override {}
    void set_parameter(std::uint32_t, float) noexcept override {}
    void end_gesture(std::uint32_t) noexcept override {}
    bool request_resize(std::uint32_t, std::uint32_t) noexcept override { return false; }
    fw::TaskExecutor& tasks() noexcept override { std::abort(); }
};

}  // namespace test
