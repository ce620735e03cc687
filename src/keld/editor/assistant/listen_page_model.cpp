// Index
// - [SECTION] Layout
// - [SECTION] Texts
// - [SECTION] Listen run
// - [SECTION] SET IT UP
// - [SECTION] Preview

#include "keld/editor/assistant/listen_page_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "keld/assistant/voice_rules.h"
#include "keld/editor/assistant/assist_changes.h"
#include "keld/editor/assistant/listen_run.h"
#include "keld/editor/assistant/voice_setup.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/live_capture.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/presets/load_preset.h"
#include "keld/presets/classic_mod_presets.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_tags.h"
#include "keld/presets/randomize.h"

namespace keld {

namespace {

// Chip positions in listen_chip_labels order: the two fixed starts, then the style groups. Chip k
// from 2 on stands for GENRE_RECIPES[k - 2], so chip 5 is recipe 3; a new fixed start would have
// to move FIRST_GROUP_CHIP as well.
constexpr std::size_t CLEAN_START_CHIP = 0, KEEP_MY_SOUND_CHIP = 1, FIRST_GROUP_CHIP = 2;
constexpr float STYLE_CHIP_HEIGHT = 26.0f, STYLE_CHIP_ROW_STEP = 30.0f, STYLE_CHIP_GAP = 6.0f,
                STYLE_CHIPS_TOP = 190.0f;
constexpr float ROOM_SILENT_BELOW_DB = -95.0f;
constexpr float SHOWN_FROM_SECONDS = 0.5f;
constexpr float GRAPH_LOW_HZ = 50.0f, GRAPH_SPAN = 320.0f;  // 50 Hz .. 16 kHz
constexpr float GRAPH_OCTAVES = 8.321928f;                  // log2(320)
// In plain units: listen_set_it_up treats a value this close to the base as unchanged and does not
// send it to the host.
constexpr float UNCHANGED_PLAIN = 1e-6f;

constexpr std::string_view LISTEN_STARTED =
    "Sing or play your raw vocal now (record-arm the track and sing, or play a take). After 10 seconds ZT "
    "KELD shows what it would change; press SET IT UP to do it.";
constexpr std::string_view LISTEN_TOO_SHORT =
    "ZT KELD needs at least 3 seconds of your voice. Sing a bit more and try again.";

// Brings the stored scene into range before it indexes LISTEN_SCENES; a stored 7 gives 3, the last
// scene.
std::uint8_t scene_of(const EditorState& state) {
    return std::min<std::uint8_t>(state.listen_scene, LISTEN_SCENES.size() - 1);
}

// Null for KEEP MY SOUND, for CLEAN START (style -1) and for an index past the table. Callers that
// must tell the first two apart test listen_style_set themselves.
const GenreRecipe* chosen_group(const EditorState& state) {
    if (!state.listen_style_set || state.listen_style < 0 ||
        static_cast<std::size_t>(state.listen_style) >= GENRE_RECIPES.size())
        return nullptr;
    return &GENRE_RECIPES[static_cast<std::size_t>(state.listen_style)];
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

// Changes with an empty note are left out, so neither the report nor the preview gets a blank
// bullet.
std::vector<std::string> change_notes(const VoiceSetup& setup) {
    std::vector<std::string> notes;
    for (const SetupChange& c : setup.changes)
        if (!c.note.empty()) notes.push_back(c.note);
    return notes;
}

// The search resumes after the inserted text, so a replacement that contains the searched word is
// not replaced again. `from` must not be empty, since an empty match is found at every position.
std::string replaced_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// splitmix64's finaliser over the running key and the next word.
std::uint64_t mix(std::uint64_t key, std::uint64_t word) noexcept {
    // The running key goes into both the sum and the xor, so the order of the words counts, and a
    // zero word still changes the key.
    std::uint64_t z = key ^ (word + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

// [SECTION] Layout

std::vector<std::string_view> listen_chip_labels() {
    std::vector<std::string_view> labels{"CLEAN START", "KEEP MY SOUND"};
    for (const GenreRecipe& group : GENRE_RECIPES) labels.push_back(group.genre);
    return labels;
}

ChipFlow listen_chip_flow(float x0, float y0, float xc) {
    ChipFlow flow;
    float x = x0, y = y0 + STYLE_CHIPS_TOP;
    for (const std::string_view label : listen_chip_labels()) {
        // With x0 = 0, CLEAN START (11 bytes) is 95 wide and the next chip starts at 101. KEEP MY
        // SOUND (13 bytes, 109 wide) then ends at 210: it stays on the row when xc is 210 and
        // wraps when xc is 209.
        const float w = style_chip_width(label);
        // A chip wider than the column still starts a row of its own rather than leave one empty.
        if (x + w > xc && x > x0) {
            x = x0;
            y += STYLE_CHIP_ROW_STEP;
        }
        flow.chips.push_back({x, y, x + w, y + STYLE_CHIP_HEIGHT});
        x += w + STYLE_CHIP_GAP;
    }
    flow.last_row_top = y;
    return flow;
}

bool listen_chip_selected(const EditorState& state, std::size_t k) {
    // Tested before the subtraction below, because k - FIRST_GROUP_CHIP is unsigned and would wrap
    // for chip 1.
    if (k == KEEP_MY_SOUND_CHIP) return !state.listen_style_set;
    const std::int32_t style = k == CLEAN_START_CHIP ? -1 : static_cast<std::int32_t>(k - FIRST_GROUP_CHIP);
    return state.listen_style_set && state.listen_style == style;
}

void listen_pick_chip(EditorState& state, std::size_t k) {
    if (k == KEEP_MY_SOUND_CHIP) {
        // listen_style keeps its old value here; it means nothing while the flag is false.
        state.listen_style_set = false;
    } else {
        state.listen_style_set = true;
        state.listen_style = k == CLEAN_START_CHIP ? -1 : static_cast<std::int32_t>(k - FIRST_GROUP_CHIP);
    }
    state.listen_status.clear();
}

void listen_pick_scene(EditorState& state, std::uint8_t j) {
    // Stored as given; scene_of clamps it where it is used as an index.
    state.listen_scene = j;
    state.listen_status.clear();
}

float voice_graph_x(float xg, float width, float hz) noexcept {
    // Logarithmic, so each octave takes the same width. With a width of 440, 800 Hz is 4 octaves
    // above 50 Hz and lands about 222 points right of xg. hz must be above 0; frequencies outside
    // the range are not clamped and land outside the axis.
    return xg + 30.0f + std::log2(hz / GRAPH_LOW_HZ) / GRAPH_OCTAVES * (width - 40.0f);
}

float voice_graph_y(float middle, float half_height, float db) noexcept {
    // A level of -3 dB sits on the middle line, and so does a value that is not finite. With a
    // half height of 118, +7 dB gives v = 10 and is drawn 50 points above the middle.
    const float v = std::isfinite(db) ? std::clamp(db + 3.0f, -20.0f, 20.0f) : 0.0f;
    return middle - v / 20.0f * (half_height - 18.0f);
}

float voice_graph_hz(std::size_t j, std::size_t n) noexcept {
    // Evenly spaced by ratio, to match the logarithmic x axis: with n = 2, point 1 is about 894
    // Hz. n must not be 0.
    return GRAPH_LOW_HZ * std::pow(GRAPH_SPAN, static_cast<float>(j) / static_cast<float>(n));
}

// [SECTION] Texts

std::string listen_start_description(const EditorState& state) {
    if (!state.listen_style_set)
        return "Keeps your current preset and only fixes what your voice needs (pressing again replaces the "
               "last setup).";
    if (const GenreRecipe* group = chosen_group(state))
        return fmt::format(
            "{}: effects from the style \u00b7 EQ, compressor, tune and timing from YOUR voice.",
            group->genre);
    return "Starts from a clean chain (no effects added), then sets only what your voice needs.";
}

std::string listen_scene_hint(std::uint8_t j) {
    const ListenScene& s = LISTEN_SCENES[std::min<std::size_t>(j, LISTEN_SCENES.size() - 1)];
    return fmt::format("Set up your {}: {}. It goes into the {} scene; the other scenes stay as they are.",
                       s.name, s.description, s.name);
}

std::string_view listen_set_hint(bool has_result) noexcept {
    return has_result ? "Sets the chain up for your voice. UNDO puts everything back."
                      : "First let ZT KELD hear your voice (step 1).";
}

std::string room_text(float noise_db) {
    if (noise_db < ROOM_SILENT_BELOW_DB) return "silent";
    return fmt::format("{:.0f} dB", noise_db);
}

std::optional<std::string> measurement_line(const Profile& p) {
    // Written as a negated comparison so that a NaN duration also gives no line.
    if (!(p.active_s > SHOWN_FROM_SECONDS)) return std::nullopt;
    return fmt::format("level {:.0f} dB \u00b7 soft-to-loud {:.0f} dB \u00b7 room {} \u00b7 S at {:.1f} kHz",
                       p.level_db, p.range_db, room_text(p.noise_db), p.sib_hz / 1000.0f);
}

std::string_view listen_target_name(const EditorState& state) {
    const GenreRecipe* group = chosen_group(state);
    return group ? group->genre : std::string_view{};
}

// [SECTION] Listen run

bool listen_page_listening(const EditorState& state) {
    // Both kinds of listening run capture the raw input, so the mode alone does not tell whose run
    // it is; diagnose_running does.
    return state.live_analysis == static_cast<std::uint8_t>(AnalysisMode::RawInput) &&
           !state.diagnose_running;
}

void listen_page_frame(EditorState& state) {
    if (!listen_page_listening(state)) return;
    std::optional<Profile> live = live_profile(state);
    // Counts seconds of voice, not elapsed time, so a silent run goes on. A frame without a
    // readable profile just waits for the next one.
    if (!live || live->active_s < LISTEN_PAGE_SECONDS) return;
    state.listen_result = std::move(live);
    stop_capture(state);
    state.listen_status.clear();
}

void listen_page_toggle(EditorState& state) {
    if (!listen_page_listening(state)) {
        // This run takes the raw input over: a LISTEN & DIAGNOSE on it would end this one at 8 s.
        state.diagnose_running = false;
        start_capture(state, AnalysisMode::RawInput);
        state.listen_status = LISTEN_STARTED;
        return;
    }
    // Read before the capture is stopped, since live_profile gives nothing unless the capture is
    // ready.
    std::optional<Profile> live = live_profile(state);
    if (live && live->active_s >= LISTEN_STOP_MIN_SECONDS) {
        state.listen_result = std::move(live);
        state.listen_status.clear();
    } else {
        state.listen_status = LISTEN_TOO_SHORT;
    }
    stop_capture(state);
}

std::optional<Profile> listen_shown_profile(const EditorState& state) {
    return listen_page_listening(state) ? live_profile(state) : state.listen_result;
}

// [SECTION] SET IT UP

void listen_set_it_up(EditorState& state, HostSetter& setter) {
    if (!state.listen_result) return;
    const Profile result = *state.listen_result;
    const std::uint8_t scene = scene_of(state);
    const ListenScene& named = LISTEN_SCENES[scene];

    // Pressed again right after the last setup: that setup is taken back and its step reused.
    std::optional<std::vector<float>> restored = take_last_setup_base(state, setter);
    // The values the setup is worked out from. On a repeated press they are the ones from before
    // the previous setup, so setups replace each other instead of piling up.
    std::vector<float> base;
    if (restored) {
        base = *restored;
    } else {
        // The undo step and the base have to be taken before the first write below; later they
        // would already hold part of the new setup.
        push_undo_step(state);
        keep_scenes_in_undo_step(state);
        base = current_param_values(state);
    }

    const VoiceSetup setup =
        build_voice_setup(state, base, result, state.listen_style_set, state.listen_style, scene);
    // A preset goes in first, values and modulation, so that the voice's own values in the loop
    // below land on top of it.
    if (setup.preset) {
        apply_preset_values(state, setter, setup.preset->name, factory_value_lookup(*setup.preset));
        apply_preset_modulation(state, factory_preset_modulation(setup.preset->name));
    }

    const auto& entries = state.param_list.entries;
    ParamSnapshot slot;
    slot.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EditorParam& entry = entries[i];
        const std::string_view id = entry.id;
        // Kept out of the stored slot and out of the writes in this loop; the scene parameter is
        // moved further down, once the slot is stored.
        if (id == "scene" || id == "scn_on") continue;
        const fw::Param& p = *entry.ref.param;
        const auto it = setup.values.find(id);
        // A parameter the setup does not mention still goes into the slot, so the scene holds a
        // full set. The unmodulated value is used so that a modulator's momentary position is not
        // stored.
        if (it == setup.values.end()) {
            slot.push_back({entry.id, p.unmodulated_normalized()});
            continue;
        }
        const float normalized =
            std::clamp(static_cast<float>(p.plain_to_normalized(it->second)), 0.0f, 1.0f);
        // std::clamp lets a NaN through, so the check comes after it; such a value falls back to
        // what the parameter holds now.
        slot.push_back({entry.id, std::isfinite(normalized) ? normalized : p.unmodulated_normalized()});
        // base is indexed like the parameter list and holds normalized values, hence the
        // conversion. An entry beyond its end counts as different, and the negated comparison
        // makes a NaN count as different too.
        const bool differs =
            i >= base.size() ||
            !(std::fabs(it->second - static_cast<float>(p.normalized_to_plain(base[i]))) <= UNCHANGED_PLAIN);
        // After a preset the base no longer tells what the parameter holds, so every value of the
        // setup is written, even one equal to the base.
        if (setup.preset || differs)
            if (const auto param = find_param(state, id))
                set_param_normalized(setter, *param, slot.back().value);
    }
    const bool stored = store_scene(state, scene, std::move(slot));

    // The mark holds scene + 1, so Verse (0) is posted as 1 and a request is never 0. It is posted
    // before the parameter moves.
    if (active_scene(state) != scene) {
        state.shared->scene_mark.store(static_cast<std::uint32_t>(scene + 1), std::memory_order_relaxed);
        set_param_plain(setter, state, "scene", static_cast<float>(scene));
    }

    // A repeated press keeps the same base, so a third press still starts from the sound before
    // the first. Otherwise the newest undo step becomes the base, and with an empty history there
    // is none. The history length saved below belongs to this base.
    if (restored)
        state.last_setup_base = std::move(restored);
    else if (!state.history.steps.empty())
        state.last_setup_base = state.history.steps.back();
    else
        state.last_setup_base.reset();
    state.last_setup_history_len = state.history.steps.size();
    set_undo_label(state, fmt::format("Listen & Set ({})", named.name));

    // start_line is joined directly to the next word, here and in the preview, so it has to bring
    // its own trailing space.
    std::string message = fmt::format("{}and set up your {} for your voice ({}).\nHeard: {}.\n\u2022 {}.",
                                      setup.start_line, named.name, named.description, heard_summary(result),
                                      joined(change_notes(setup), ".\n\u2022 "));
    if (!stored)
        message += fmt::format(
            "\nThe scenes could not be written, so the {} scene was not stored: the sound is set, the scenes "
            "are as they were.",
            named.name);
    state.assist_log.push_back(AssistLine{false, message});
    state.listen_status = std::move(message);
}

// [SECTION] Preview

std::uint64_t listen_preview_key(const EditorState& state, const Profile& result) {
    std::uint64_t key = 0;
    // Hashes the bits of each float, not its value, so a NaN that stays the same does not force a
    // rebuild on every call.
    for (const float v : profile_values(result)) key = mix(key, std::bit_cast<std::uint32_t>(v));
    key = mix(key, std::uint64_t{state.listen_scene} << 50);
    // The undo history's length stands for edits to the sound; the parameter values themselves are
    // not hashed.
    key = mix(key, static_cast<std::uint64_t>(state.history.steps.size()) << 54);
    // One number for the start: -1 for CLEAN START, the index for a group, 99 for KEEP MY SOUND.
    // The cap at 98 keeps a style index from being taken for 99.
    const std::int64_t start = state.listen_style_set ? std::min<std::int64_t>(state.listen_style, 98) : 99;
    return mix(key, static_cast<std::uint64_t>(start) << 40);
}

bool refresh_listen_preview(EditorState& state) {
    if (!state.listen_result) return false;
    const Profile& result = *state.listen_result;
    const std::uint64_t key = listen_preview_key(state, result);
    // The key is trusted only when a preview exists, since the stored key says nothing before the
    // first build.
    if (state.listen_preview && key == state.listen_preview_key) return false;

    const std::uint8_t scene = scene_of(state);
    const ListenScene& named = LISTEN_SCENES[scene];
    // Runs the same builder as SET IT UP, but on the current values and without a setter, so
    // nothing reaches the host.
    const VoiceSetup setup = build_voice_setup(state, current_param_values(state), result,
                                               state.listen_style_set, state.listen_style, scene);
    std::string what;
    if (!state.listen_style_set)
        what = "Keep your current sound.";
    else if (const GenreRecipe* group = chosen_group(state))
        what = fmt::format("{}({}).", replaced_all(setup.start_line, "Started", "Start"), group->genre);
    else
        what = "Start from a clean chain (no effects).";

    std::vector<std::string> lines{fmt::format("SET IT UP WILL make your {}: {}", named.name, what),
                                   fmt::format("Heard: {}", heard_summary(result))};
    for (std::string& note : change_notes(setup)) lines.push_back(fmt::format("\u2022 {}", note));
    lines.push_back(fmt::format("\u2022 {}: {}", named.name, named.description));
    lines.push_back(fmt::format(
        "It goes into the {} scene. Nothing has changed yet: press SET IT UP (UNDO takes it back).",
        named.name));
    state.listen_preview = std::move(lines);
    state.listen_preview_key = key;
    return true;
}

}  // namespace keld
