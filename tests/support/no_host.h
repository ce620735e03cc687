#pragma once
// Host services for tests that drive a plug-in object directly: every call is on the main and the
// audio thread at once, and the log goes nowhere.

#include <string_view>

#include "framework/plugin.h"

namespace test {

class NoHost final : public fw::HostServices {
  public:
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return true; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
};

}  // namespace test
