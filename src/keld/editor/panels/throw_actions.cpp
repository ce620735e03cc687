#include "keld/editor/panels/throw_actions.h"

#include "keld/editor/core/tempo_actions.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace keld {

namespace {

constexpr std::array<std::string_view, 3> AUTO_NAMES{"ECHO", "WASH", "BOTH"};

}  // namespace

std::string throw_panel_label(std::int64_t auto_throw, bool hold_mode) {
    if (auto_throw <= 0) return hold_mode ? "THROW: HOLD" : "THROW: OFF";
    return std::string("AUTO: ") +=
           AUTO_NAMES[static_cast<std::size_t>(std::min<std::int64_t>(auto_throw, 3) - 1)];
}

std::optional<float> echo_tap_ms(std::vector<double>& tap_times, double now) {
    const auto interval = tap_interval(tap_times, now, 1);
    if (!interval) return std::nullopt;
    return static_cast<float>(std::clamp(*interval * 1000.0, 1.0, 2000.0));
}

}  // namespace keld
