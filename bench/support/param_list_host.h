#pragma once
// The editor host of the benchmarks whose controls must move: on the main thread, each value the
// editor sends set on the parameter its list names, gestures dropped.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/plugin.h"
#include "keld/editor/core/param_ref.h"

namespace bench {

class ParamListHost final : public fw::EditorHost {
  public:
    explicit ParamListHost(const keld::EditorParamList& list) : list_(list) {}
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return false; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
    void begin_gesture(std::uint32_t) noexcept override {}
    void set_parameter(std::uint32_t index, float v) noexcept override {
        list_.entries[index].ref.param->set_normalized(v);
    }
    void end_gesture(std::uint32_t) noexcept override {}
    bool request_resize(std::uint32_t, std::uint32_t) noexcept override { return false; }
    fw::TaskExecutor& tasks() noexcept override { std::abort(); }

  private:
    const keld::EditorParamList& list_;
};

}  // namespace bench
