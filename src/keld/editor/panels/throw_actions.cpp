#include "keld/editor/panels/throw_actions.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace keld {

namespace {

constexpr double TAP_RESET_S = 2.5;  // a pause this long starts a new measurement
constexpr std::array<std::string_view, 3> AUTO_NAMES{"ECHO", "WASH", "BOTH"};

}  // namespace

std::string throw_panel_label(std::int64_t auto_throw, bool hold_mode) {
    if (auto_throw <= 0) return hold_mode ? "THROW: HOLD" : "THROW: OFF";
    return std::string("AUTO: ") +=
           AUTO_NAMES[static_cast<std::size_t>(std::min<std::int64_t>(auto_throw, 3) - 1)];
}

std::optional<float> echo_tap_ms(std::vector<double>& tap_times, double now) {
    std::erase_if(tap_times, [&](double t) { return now - t >= TAP_RESET_S; });
    const std::size_t n = tap_times.size();
    const double oldest = n > 0 ? tap_times.front() : now;
    tap_times.push_back(now);
    if (n == 0) return std::nullopt;
    const double ms = (now - oldest) / static_cast<double>(n) * 1000.0;
    return static_cast<float>(std::clamp(ms, 1.0, 2000.0));
}

}  // namespace keld
