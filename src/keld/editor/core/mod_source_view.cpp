/*
 * Maps modulation source ids to colours, names, route texts, picker groups and the page where each
 * is set up. These are static lookups, while mod_source_live reads the shared values and
 * open_mod_source_settings changes the editor state. Ids appear as plain numbers in several
 * places, so a new source needs an entry in base_color, the picker groups and source_page; without
 * one it shows in yellow, is absent from the picker and opens page 0.
 */
#include "keld/editor/core/mod_source_view.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/macro_linking.h"
#include "keld/editor/core/page_flags.h"
#include "keld/records/mod_sources.h"

namespace keld {

namespace {

constexpr Rgba MIDI_YELLOW{230, 225, 120, 255};
constexpr float LIGHTEN = 0.35f;

// The depth in whole percent, halves away from zero; kept finite for a broken stored depth.
long percent(float depth) noexcept {
    const float p = depth * 100.0f;
    // 12.5 becomes 13 and -12.5 becomes -13. The clamp keeps the input of lround within what a
    // long can hold, and NaN or infinity gives 0.
    return std::isfinite(p) ? std::lround(std::clamp(p, -1.0e6f, 1.0e6f)) : 0;
}

Rgba lightened(Rgba c) noexcept {
    const auto up = [](std::uint8_t v) {
        // A channel of 100 becomes 100 + 155 x 0.35 = 154.25, cut to 154.
        const float f = static_cast<float>(v) + (255.0f - static_cast<float>(v)) * LIGHTEN;
        return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 255.0f));
    };
    return {up(c.r), up(c.g), up(c.b), 255};
}

// The colour of every source that is not a lightened copy of another.
Rgba base_color(const Theme& theme, std::uint8_t s) noexcept {
    // Macros are matched before the switch and ask macro_palette_color by their position, so the
    // two places share one palette and can't drift apart.
    for (std::size_t m = 0; m < MACRO_SOURCE_IDS.size(); ++m)
        if (MACRO_SOURCE_IDS[m] == s) return macro_palette_color(theme, m);
    switch (s) {
        case 0:
            return theme[ACCENT_1];
        case 1:
            return theme[ACCENT_2];
        case 2:
            return theme[HIGHLIGHT];
        case 3:
            return {255, 110, 150, 255};
        case SRC_VOCAL_ENVELOPE:
            return {110, 230, 140, 255};
        case SRC_PITCH_FOLLOWER:
            return {120, 200, 255, 255};
        case SRC_ONSET:
            return {255, 205, 90, 255};
        case SRC_BEAT_FOLLOWER:
            return {255, 145, 70, 255};
        case SRC_RANDOM:
            return {190, 140, 255, 255};
        case SRC_MORPH_X:
        case SRC_MORPH_Y:
            return {100, 230, 205, 255};
        case 20:
            return {255, 120, 220, 255};
        case 21:
            return {150, 255, 120, 255};
        case 24:
            return {80, 220, 255, 255};
        case 25:
            return {255, 90, 200, 255};
        case 26:
            return {255, 215, 80, 255};
        case 27:
            return {255, 140, 170, 255};
        case 39:
            return {255, 170, 110, 255};
        case 40:
            return {130, 220, 255, 255};
        // Takes the ids that no case names, unknown ones above 52 among them.
        default:
            return MIDI_YELLOW;
    }
}

constexpr std::array<std::uint8_t, 16> GROUP_LFOS = LFO_SOURCE_IDS;
constexpr std::array<std::uint8_t, 4> GROUP_FOLLOWERS{SRC_VOCAL_ENVELOPE, SRC_PITCH_FOLLOWER, SRC_ONSET,
                                                      SRC_BEAT_FOLLOWER};
constexpr std::array<std::uint8_t, 9> GROUP_RANDOM_SEQ{SRC_RANDOM, 20, 21, 39, 40, 49, 50, 51, 52};
constexpr std::array<std::uint8_t, 2> GROUP_ARP{SRC_ARP_GATE, SRC_ARP_NOTE};
constexpr std::array<std::uint8_t, 8> GROUP_MACROS = MACRO_SOURCE_IDS;
constexpr std::array<std::uint8_t, 2> GROUP_MORPH{SRC_MORPH_X, SRC_MORPH_Y};
constexpr std::array<std::uint8_t, 12> GROUP_MIDI{
    SRC_MIDI_VELOCITY, SRC_MOD_WHEEL, SRC_AFTERTOUCH, SRC_PITCH_BEND, 19, 32, 33, 34, 35, 36, 37, 38};
// The order is tied to MOD_PICKER_COLUMN_STARTS, whose 1 and 4 are positions in this array:
// GROUP_FOLLOWERS and GROUP_MACROS. The spans only point at the arrays above; those have static
// storage, so what mod_picker_groups hands out stays valid.
constexpr std::array<std::span<const std::uint8_t>, MOD_PICKER_GROUP_COUNT> GROUPS{
    GROUP_LFOS, GROUP_FOLLOWERS, GROUP_RANDOM_SEQ, GROUP_ARP, GROUP_MACROS, GROUP_MORPH, GROUP_MIDI};

// SOURCES' page of a source that is not a macro, 0..3.
std::uint8_t source_page(std::uint8_t s) noexcept {
    // Results count from zero, so 2 is the tab labelled PAGE 3. Ids that match no range below land
    // on 0.
    if (s >= 41 && s <= 48) return 2;
    if (s >= 49 && s <= 52) return 3;
    if ((s >= 24 && s <= 27) || s == 19 || (s >= 32 && s <= 38) || s == 20 || s == 21 || s == 39 || s == 40)
        return 1;
    return 0;
}

}  // namespace

Rgba mod_source_color(const Theme& theme, std::uint8_t source) noexcept {
    // Source 41 borrows the colour at position 0 of LFO_SOURCE_IDS and 48 the one at position 7;
    // the range test keeps the subtraction in bounds.
    if (source >= 41 && source <= 48) return lightened(base_color(theme, LFO_SOURCE_IDS[source - 41]));
    if (source >= 49 && source <= 52) return lightened(base_color(theme, SEQ_SOURCE_IDS[source - 49]));
    return base_color(theme, source);
}

std::string_view mod_source_name(std::uint8_t source) noexcept {
    return source < MOD_SOURCE_COUNT ? MOD_SOURCES[source].name : "?";
}

float mod_source_live(const EditorState& state, std::uint8_t source) noexcept {
    // The index is not checked here, so the caller must do it. Relaxed order is enough because one
    // value is read on its own.
    return state.shared->mod_source_values[source].load(std::memory_order_relaxed);
}

std::string route_tag(std::uint8_t source, float depth) {
    const long d = percent(depth);
    // Tested before the table is read, as MOD_SOURCES has no entry for such an id.
    if (source >= MOD_SOURCE_COUNT) return fmt::format("? {:+}%", d);
    const std::string_view name = MOD_SOURCES[source].short_name;
    if (!MOD_SOURCES[source].bipolar) return fmt::format("{} {:+}%", name, d);
    // The symbol carries the sign, so the number is printed without it: a depth of -0.4 reads
    // "-/+40%". The symbol is chosen after rounding, so -0.001 becomes 0 and takes the "±" form.
    return fmt::format("{} {}{}%", name, d >= 0 ? "\u00b1" : "-/+", std::labs(d));
}

std::span<const std::span<const std::uint8_t>> mod_picker_groups() noexcept {
    return GROUPS;
}

void open_mod_source_settings(EditorState& state, std::uint8_t source) {
    if (std::ranges::find(MACRO_SOURCE_IDS, source) != MACRO_SOURCE_IDS.end()) {
        open_page_alone(state, Page::Macros);
    } else {
        // The page opens first, then the view and page number pick the tab. The macro branch
        // touches neither, so MODULATION keeps its last view there.
        open_page_alone(state, Page::Modulation);
        state.modulation_view = MOD_TAB_SOURCES;
        state.mod_source_page = source_page(source);
    }
    state.assist_log.push_back(
        AssistLine{false, fmt::format("{} settings are open.", mod_source_name(source))});
}

}  // namespace keld
