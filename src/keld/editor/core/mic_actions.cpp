/*
 * Writes mic choices and tip fixes into the instance's parameters, and keeps the remembered MY MIC
 * in step with its stored copy. Parameter edits push and label an undo step before the first
 * write, then go through the HostSetter. MY MIC lives in state.my_mic: read_my_mic_once fills it,
 * is_my_mic compares against it, and my_mic_click changes it only after the save or forget has
 * succeeded.
 */
#include "keld/editor/core/mic_actions.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "keld/assistant/mic_texts.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/user_file_lines.h"
#include "keld/presets/my_mic.h"

namespace keld {

namespace {

// Each row lists its ids in the order type, db, sw. Reading and writing a choice both go by
// position, so changing the order here means changing current_mic_choice and apply_mic_pick
// together.
constexpr std::array<std::array<std::string_view, 3>, 2> CHOICE_IDS{{
    {"micfrom", "micfromdb", "micfromsw"},
    {"micto", "mictodb", "mictosw"},
}};

constexpr float TIP_DISTANCE_CM = 10.0f;
constexpr float DE_ESS_LOW_HZ = 4000.0f, DE_ESS_HIGH_HZ = 10000.0f;
constexpr float DE_ESS_AT_LEAST = 50.0f;
constexpr double AUTO_GAIN_LISTEN_SECONDS = 5.0;

void switch_on(HostSetter& setter, const EditorState& state, std::string_view id) {
    set_param_plain(setter, state, id, 1.0f);
}

}  // namespace

MicChoice current_mic_choice(const EditorState& state, std::uint8_t column) {
    // A column above 1 uses the second row instead of running past the table.
    const auto& ids = CHOICE_IDS[std::min<std::size_t>(column, 1)];
    return mic_choice_from_values(param_plain(state, ids[0]), param_plain(state, ids[1]),
                                  param_plain(state, ids[2]));
}

void apply_mic_pick(HostSetter& setter, EditorState& state, std::uint8_t column, const MicChoice& choice) {
    const auto& ids = CHOICE_IDS[std::min<std::size_t>(column, 1)];
    // The step and its label come before the writes so that all of them, "micon" included, fall
    // into it.
    push_undo_step(state);
    set_undo_label(state, column == MIC_SOURCE
                              ? fmt::format("Mic: recorded with {}", source_choice_name(choice))
                              : fmt::format("Mic: sound like {}", target_choice_name(choice)));
    set_param_plain(setter, state, ids[0], static_cast<float>(choice.type));
    set_param_plain(setter, state, ids[1], static_cast<float>(choice.db));
    set_param_plain(setter, state, ids[2], static_cast<float>(choice.sw));
    // Written only when off, so a modeler that is already on gets no needless host gesture. The
    // switch is held as a float, with 0.5 as the line between off and on.
    if (param_plain(state, "micon") < 0.5f) switch_on(setter, state, "micon");
}

void apply_mic_tip(HostSetter& setter, EditorState& state, const MicTip& tip, double now) {
    push_undo_step(state);
    set_undo_label(state, fmt::format("Mic tip: {}", tip.title));
    switch (tip.kind) {
        case mic_tip::DE_ESS: {
            const float hz = std::clamp(tip.value, DE_ESS_LOW_HZ, DE_ESS_HIGH_HZ);
            switch_on(setter, state, "ds_on");
            set_param_plain(setter, state, "dsfreq", hz);
            // Raises the amount but never lowers it: 30 becomes 50, while 70 stays 70.
            set_param_plain(setter, state, "deess", std::max(param_plain(state, "deess"), DE_ESS_AT_LEAST));
            post_assist_line(state, fmt::format("De-esser on, aimed at {:.1f} kHz where this mic is bright.",
                                                tip.value / 1000.0f));
            break;
        }
        case mic_tip::NOISE_REMOVER:
            switch_on(setter, state, "rnoise");
            post_assist_line(
                state, "NOISE REMOVER on (CLEANUP > RESTORE). It adds about 21 ms of latency while on.");
            break;
        case mic_tip::SET_DISTANCE:
            set_param_plain(setter, state, "micdist", TIP_DISTANCE_CM);
            post_assist_line(
                state,
                "DISTANCE set to 10 cm, a typical vocal distance. Set it to how close you really sang.");
            break;
        default:
            // Clears the held peak, so a loud moment from before the click does not linger in it.
            // No parameter changes in this branch; it only sets the deadline, which must be on the
            // same clock as `now`: a click at 12.0 s ends at 17.0 s.
            state.shared->peak_hold.store(0.0f, std::memory_order_relaxed);
            state.auto_gain_end = now + AUTO_GAIN_LISTEN_SECONDS;
            post_assist_line(state, "AUTO GAIN is listening: sing your loudest part for 5 seconds.");
            break;
    }
}

std::string mic_tip_hint(const MicTip& tip) {
    return fmt::format("{} Click to do it.", tip.text);
}

void read_my_mic_once(EditorState& state) {
    if (state.my_mic.read) return;
    // The flag is set whether or not a choice was found, so a missing one is not loaded again on
    // later calls.
    state.my_mic = {.read = true, .choice = load_my_mic()};
}

bool is_my_mic(const EditorState& state, const MicChoice& source) {
    // Also false while no choice is held, which includes the time before read_my_mic_once has run.
    return state.my_mic.choice && *state.my_mic.choice == source;
}

std::string_view my_mic_caption(bool mine) noexcept {
    return mine ? "\u2605 MY MIC" : "SET AS MY MIC";
}

std::string_view my_mic_hover(bool mine) noexcept {
    return mine ? "This is MY MIC: every new ZT KELD starts with it picked. Click to forget it."
                : "SET AS MY MIC: every new ZT KELD on this computer starts with this mic picked as RECORDED "
                  "WITH.";
}

// The choice in memory decides whether a click forgets or saves. Both directions do the storage
// work first and return on an error with state.my_mic unchanged, so the button keeps showing what
// was true before the click.
void my_mic_click(EditorState& state, const MicChoice& source) {
    if (is_my_mic(state, source)) {
        // Saying "forgotten" while the file stays would bring the mic back in the next instance.
        if (const auto forgot = forget_my_mic(); !forgot) {
            post_assist_line(state, fmt::format("Couldn't forget MY MIC: {}", forgot.error()));
            return;
        }
        state.my_mic.choice.reset();
        post_assist_line(state, "MY MIC forgotten.");
        return;
    }
    const auto saved = save_my_mic(source);
    if (!saved) {
        post_assist_line(state, fmt::format("Couldn't save MY MIC: {}", saved.error()));
        return;
    }
    // A successful save can also report a file that was kept; that is told ahead of the
    // confirmation.
    if (saved->kept_as) say_file_kept(state, *saved->kept_as);
    state.my_mic.choice = source;
    post_assist_line(state, fmt::format("MY MIC is now {}: new ZT KELD instances start with it.",
                                        source_choice_name(source)));
}

}  // namespace keld
