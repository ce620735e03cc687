#pragma once
// What the editor calls a section copy and how it tells copies apart: the copy's name and
// colour, a short text of how a copy's mixing options differ, and the carrying of one copy's
// settings to another. No drawing here. [editor-thread] for everything below.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keld/editor/core/param_ref.h"
#include "keld/records/copy_opt.h"

namespace keld {

struct EditorState;

struct CopyColour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const CopyColour&) const = default;
};

// Colour index 1..8 of a copy; 0 is the theme's own colour (none).
inline constexpr std::array<CopyColour, 9> COPY_COLOURS{{
    {0, 0, 0, 0},
    {90, 220, 255},
    {255, 90, 170},
    {255, 205, 80},
    {120, 230, 140},
    {190, 140, 255},
    {255, 140, 80},
    {240, 240, 240},
    {255, 80, 80},
}};

struct CopyDisplayName {
    std::string name;
    bool coloured = false;
    CopyColour colour;  // meaningful only when coloured
};

// The stored name of copy `slot` of copy section `section` unless it is blank, else "DELAY 3"
// (indices above 6 as REVERB); its colour when one 1..8 is stored. A broken lock reads as no
// entry.
[[nodiscard]] CopyDisplayName copy_display_name(const EditorState& state, std::uint8_t section,
                                                std::uint8_t slot);

// "parallel, level +3.0 dB": the options of `changed` that differ from `reference`, in a fixed
// order; "changed" when none does.
[[nodiscard]] std::string copy_options_summary(const CopyOpt& reference, const CopyOpt& changed);

// For one entry of the editor's parameter list: the id it takes under `to_prefix` with its
// current normalised value, when it belongs to copy section `section` under `from_prefix` (an
// empty prefix is the main set, whose ids carry no copy prefix).
struct RemappedValue {
    std::string id;
    float value = 0.0f;
};
[[nodiscard]] std::optional<RemappedValue> copy_param_remap(std::string_view from_prefix,
                                                            std::uint8_t section, std::string_view to_prefix,
                                                            const EditorParam& entry);

}  // namespace keld
