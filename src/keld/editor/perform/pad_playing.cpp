/*
 * Turns presses on the pads into switch changes sent to the host, and builds the texts shown for a
 * pad. hold_pad and audition_pad both run through follow_press, each with its own array of flags
 * in the editor state; a set flag means that path has a gesture open on the pad's parameter.
 * follow_press opens the gesture and end_hold closes it, so the two must stay paired. The text
 * functions work from a PadConfig and the two effect tables alone.
 */
#include "keld/editor/perform/pad_playing.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/params/persisted_fields.h"
#include "keld/presets/user_settings.h"
#include "keld/stages/rack/perform_pads.h"
#include "keld/stages/rack/rack_catalogue.h"
#include "platform/text.h"

namespace keld {

namespace {

// The mix prints without decimals, so 0.996 would read as 100% and is left out, while 0.99 shows
// as "mix 99%".
constexpr float MIX_SHOWN_BELOW = 0.995f;
constexpr std::uint64_t LAST_RACK_EFFECT = RACK_CATALOGUE.size() - 1;  // numbers past it read as it

// Indexed by effect number and one entry shorter than PAD_EFFECTS: the last pad effect has no text
// here and takes the built one in pad_about.
constexpr std::array<std::string_view, PAD_EFFECTS.size() - 1> PAD_ABOUT{
    "Sends the vocal into a quarter-note ping-pong echo while held. The echoes keep ringing after you "
    "let go: the classic delay throw on the last word.",
    "Sends the vocal into a huge shimmering reverb while held; the tail keeps ringing after you let go. "
    "Great for transitions and big last notes.",
    "Repeats the last 1/16 note of the vocal while held, for glitchy stutter edits.",
    "Slows the vocal down to a stop like a tape machine losing power while held; let go and it starts "
    "again.",
    "Sweeps a low-pass filter down while held (the vocal gets darker, like it is in the next room), and "
    "opens again when you let go. Build-ups and breakdowns.",
    "Telephone / walkie-talkie sound while held: thin, mid-range only, a little gritty.",
    "Drops the vocal one octave while held, for deep villain or pitched-down moments.",
    "Robot voice while held: ring modulation gives a metallic, sci-fi tone.",
};

bool is_rack(const PadConfig& pad) noexcept {
    return pad.effect >= FIRST_RACK_PAD_EFFECT;
}

std::string_view effect_name(const PadConfig& pad) noexcept {
    return pad_effect_name(pad.effect);
}

std::string_view knob_name(const PadConfig& pad, std::size_t k) noexcept {
    return pad_knob_name(pad.effect, k);
}

// One gesture's value on a pad switch, without opening or closing it.
void set_pad(EditorState& state, HostSetter& setter, std::size_t pad, float value) {
    if (const auto ref = find_param(state, PAD_PARAM_IDS[pad])) setter.set_normalized(*ref, value);
}

// The flag is cleared first, so a pad whose parameter is not found does not stay held. The 0 goes
// out before end_set so that it still belongs to the open gesture.
void end_hold(EditorState& state, HostSetter& setter, std::size_t pad, std::array<bool, PAD_COUNT>& held) {
    held[pad] = false;
    const auto ref = find_param(state, PAD_PARAM_IDS[pad]);
    if (!ref) return;
    setter.set_normalized(*ref, 0.0f);
    setter.end_set(*ref);
}

// A press on the pad's switch held in `held`: on with its gesture opened when `down` starts, off
// with the gesture ended when it stops.
void follow_press(EditorState& state, HostSetter& setter, std::size_t pad, bool down,
                  std::array<bool, PAD_COUNT>& held) {
    // Only a change of `down` acts, so a press that goes on for many frames neither opens a second
    // gesture nor sends the value again. The range check must come before held[pad] is read.
    if (pad >= PAD_PARAM_IDS.size() || down == held[pad]) return;
    if (!down) {
        end_hold(state, setter, pad, held);
        return;
    }
    const auto ref = find_param(state, PAD_PARAM_IDS[pad]);
    if (!ref) return;
    held[pad] = true;
    setter.begin_set(*ref);
    set_pad(state, setter, pad, 1.0f);
}

}  // namespace

std::vector<PadConfig> current_pads(const EditorState& state) {
    std::vector<PadConfig> pads;
    if (const auto stored = instance_fields(state).pad_cfg.read()) pads = *stored;
    if (pads.size() < PAD_COUNT) {
        // With five pads stored, the default board's pads from index 5 on are appended; the stored
        // ones keep their places.
        std::vector<PadConfig> rest = build_pad_defaults(pads.size(), PAD_COUNT);
        pads.insert(pads.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    }
    pads.resize(PAD_COUNT);
    return pads;
}

bool pad_on(const EditorState& state, std::size_t pad) {
    return pad < PAD_PARAM_IDS.size() && param_plain(state, PAD_PARAM_IDS[pad]) >= 0.5f;
}

bool any_pad_on(const EditorState& state) {
    for (std::size_t i = 0; i < PAD_PARAM_IDS.size(); ++i)
        if (pad_on(state, i)) return true;
    return false;
}

void switch_pads_off(EditorState& state, HostSetter& setter) {
    for (std::size_t i = 0; i < PAD_PARAM_IDS.size(); ++i) {
        // A held pad has a gesture open already, so it must end through end_hold, which also
        // clears its flag.
        if (state.pads_held[i]) {
            end_hold(state, setter, i, state.pads_held);
        } else if (pad_on(state, i)) {
            set_param_plain(setter, state, PAD_PARAM_IDS[i], 0.0f);
        }
    }
}

void flip_pad_mode(EditorState& state, HostSetter& setter) {
    state.pad_latch = !state.pad_latch;
    (void)settings_set("pad_latch", state.pad_latch);
    // A pad latched on has no flag in pads_held, so hold_pad would leave it sounding in HOLD mode.
    switch_pads_off(state, setter);
}

void latch_pad_click(EditorState& state, HostSetter& setter, std::size_t pad) {
    if (pad >= PAD_PARAM_IDS.size()) return;
    set_param_plain(setter, state, PAD_PARAM_IDS[pad], pad_on(state, pad) ? 0.0f : 1.0f);
}

void hold_pad(EditorState& state, HostSetter& setter, std::size_t pad, bool down) {
    follow_press(state, setter, pad, down, state.pads_held);
}

void audition_pad(EditorState& state, HostSetter& setter, std::size_t pad, bool down) {
    follow_press(state, setter, pad, down, state.pads_auditioned);
}

void release_held_pads(EditorState& state, HostSetter& setter) {
    for (std::size_t i = 0; i < PAD_PARAM_IDS.size(); ++i) {
        // A pad can be flagged in both arrays, so each is checked on its own. With no flag set
        // nothing is sent.
        if (state.pads_held[i]) end_hold(state, setter, i, state.pads_held);
        if (state.pads_auditioned[i]) end_hold(state, setter, i, state.pads_auditioned);
    }
}

// [SECTION] Texts

std::string_view pad_effect_name(std::uint64_t effect) noexcept {
    if (effect < FIRST_RACK_PAD_EFFECT) return PAD_EFFECTS[effect].name;
    // Effect 9 reads catalogue entry 1 and effect 40 reads entry 32; entry 0 cannot be reached as
    // a pad effect. The clamp keeps larger numbers inside the table.
    return RACK_CATALOGUE[std::min(effect - FIRST_RACK_PAD_EFFECT + 1, LAST_RACK_EFFECT)].name;
}

std::string_view pad_knob_name(std::uint64_t effect, std::size_t knob) noexcept {
    if (effect < FIRST_RACK_PAD_EFFECT) return PAD_EFFECTS[effect].knobs[knob];
    return RACK_CATALOGUE[std::min(effect - FIRST_RACK_PAD_EFFECT + 1, LAST_RACK_EFFECT)].knobs[knob].name;
}

std::string pad_caption(const PadConfig& pad) {
    // Trimming serves the test only; a name with spaces around it is returned as stored.
    if (!platform::trim_ascii_space(pad.name).empty()) return pad.name;
    return std::string(effect_name(pad));
}

std::string pad_value_line(const PadConfig& pad) {
    std::vector<std::string> parts;
    if (is_rack(pad) || pad.effect == PAD_THROW || pad.effect == PAD_STUTTER) {
        const std::array<float, 3> values{pad.a, pad.b, pad.c};
        for (std::size_t k = 0; k < values.size() && parts.size() < 2; ++k) {
            // Unused knobs are passed over without counting towards the two, so a pad whose first
            // knob is "-" can show its second and third.
            const std::string_view name = knob_name(pad, k);
            if (name == "-" || name.empty()) continue;
            parts.push_back(
                fmt::format("{} {}", platform::ascii_lower(name), pad_param_text(pad.effect, k, values[k])));
        }
    } else {
        // Rack effects took the branch above, so the effect number is inside PAD_EFFECTS here.
        parts.emplace_back(PAD_EFFECTS[pad.effect].description);
    }
    if (std::isfinite(pad.mix) && pad.mix < MIX_SHOWN_BELOW)
        parts.push_back(fmt::format("mix {:.0f}%", pad.mix * 100.0f));
    return fmt::format("{}", fmt::join(parts, " \u00b7 "));
}

std::string pad_about(const PadConfig& pad) {
    if (pad.effect < PAD_ABOUT.size()) return std::string(PAD_ABOUT[pad.effect]);
    return fmt::format("{}: {}", effect_name(pad), pad_value_line(pad));
}

std::string pad_hint(const PadConfig& pad, std::size_t index, bool board_open) {
    if (board_open) return fmt::format("Pad {}: click to edit it ({})", index + 1, pad_about(pad));
    return fmt::format("{}: {}", pad_caption(pad), pad_about(pad));
}

}  // namespace keld
