#include "keld/plugin/midi_state.h"

#include <algorithm>
#include <string_view>

namespace keld {

namespace {

// In the order of the instant layout's controllers 21..28 and 70..77.
constexpr std::array<std::string_view, QUICK_TARGET_COUNT> QUICK_TARGET_IDS{"qk1", "qk2", "qk3",  "qk4",
                                                                            "qk5", "qk6", "mac1", "mac2"};

}  // namespace

MidiParams midi_params_resolve(std::span<const fw::ParamEntry> list) noexcept {
    const auto index_of = [&](std::string_view id) {
        const auto it = std::ranges::find(list, id, &fw::ParamEntry::id);
        return it == list.end() ? NO_TARGET : static_cast<std::int32_t>(it - list.begin());
    };
    const auto handle = [&](std::string_view id) -> const fw::Param* {
        const std::int32_t i = index_of(id);
        return i < 0 ? nullptr : list[static_cast<std::size_t>(i)].param;
    };
    MidiParams p{.arplat = handle("arplat"),
                 .midiinst = handle("midiinst"),
                 .midiout = handle("midiout"),
                 .midifb = handle("midifb"),
                 .midikey = handle("midikey"),
                 .throw_index = index_of("throw")};
    for (std::size_t i = 0; i < QUICK_TARGET_COUNT; ++i) p.quick_index[i] = index_of(QUICK_TARGET_IDS[i]);
    return p;
}

}  // namespace keld
