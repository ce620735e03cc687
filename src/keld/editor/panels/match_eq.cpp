// Index
// - [SECTION] Measuring
// - [SECTION] Capture
// - [SECTION] APPLY MATCH
// - [SECTION] Buttons

#include "keld/editor/panels/match_eq.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/assistant/tone_match.h"
#include "keld/dsp/fft.h"
#include "keld/editor/core/band_levels.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

// Floor for the sample rate read from the recorder, so that a rate of 0 still gives band_level_db
// a usable bin width.
constexpr float MATCH_MIN_RATE = 8000.0f;
// A finished capture is stored only if at least one band averages above this level.
constexpr float HEARD_DB = -100.0f;
// MATCH_STEP is the share of the difference applied per press. MATCH_LIMIT_DB bounds the gain a
// band ends up with, not the size of the step.
constexpr float MATCH_STEP = 0.5f, MATCH_LIMIT_DB = 6.0f;
constexpr float MATCH_BUTTON_H = 24.0f, BUTTON_GAP = 4.0f, BUTTON_MIN_W = 40.0f;
constexpr Rgba STOP_RED{230, 60, 70, 255};

constexpr std::string_view REF_HINT =
    "Capture reference: play a song you like into the sidechain for 10 seconds";
constexpr std::string_view VOCAL_HINT = "Capture your vocal for 10 seconds (sing or play the take)";
constexpr std::string_view READY_HINT =
    "Moves EQ bands 2-11 halfway toward the reference's tonal balance (max \u00b16 dB). UNDO takes it back.";
constexpr std::string_view CLEAR_HINT = "Forget both captures (reference and vocal). The EQ is not touched.";

// Joins base and band number the way the parameter ids are written: "g" and 2 give "g_2".
std::string band_id(std::string_view base, std::size_t band) {
    return fmt::format("{}_{}", base, band);
}

float mean(std::span<const float> xs) {
    float s = 0.0f;
    for (const float x : xs) s += x;
    return xs.empty() ? 0.0f : s / static_cast<float>(xs.size());
}

}  // namespace

// [SECTION] Measuring

void spectrum_magnitude(std::span<const float> re, std::span<const float> im, std::size_t a, std::size_t b,
                        std::span<float> out) noexcept {
    // Clamping b keeps the reads inside both inputs. With a at or past b nothing is written, and
    // entries of out beyond the last bin keep their old values.
    b = std::min({b, re.size(), im.size()});
    for (std::size_t k = a, j = 0; k < b && j < out.size(); ++k, ++j)
        out[j] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
}

// Index i stands for band i + 2; the capture sums and the level lists use the same numbering.
std::array<float, MATCH_BANDS> match_band_freqs(const EditorState& state) {
    std::array<float, MATCH_BANDS> f{};
    for (std::size_t i = 0; i < MATCH_BANDS; ++i) f[i] = param_plain(state, band_id("f", i + 2));
    return f;
}

// [SECTION] Capture

namespace {

// The band levels of this frame's measurement.
std::array<float, MATCH_BANDS> measure(const EditorState& state, std::span<const float> freqs) {
    const TakeRecorder& take = *state.shared->take;
    const float rate = std::max(take.sample_rate.load(std::memory_order_relaxed), MATCH_MIN_RATE);
    std::array<float, EQ_SPECTRUM_BINS> mags{};
    static_assert(MATCH_REF_FFT / 2 == EQ_SPECTRUM_BINS);
    // Both branches fill mags with linear magnitudes over the same 1024 bins, so the band levels
    // below are computed alike for both sources. The vocal starts from the spectrum kept in dB and
    // is turned back to linear: -20 dB becomes 0.1.
    if (state.match_capture_vocal) {
        for (std::size_t k = 0; k < mags.size(); ++k)
            mags[k] = std::pow(10.0f, state.eq_spectrum_db[k] / 20.0f);
    } else {
        std::array<float, MATCH_REF_FFT> re{}, im{};
        const std::uint64_t pos =
            take.sidechain_ring_pos.load(std::memory_order_relaxed) % TAKE_SIDECHAIN_RING;
        // Copies the 2048 samples that end just before the ring position, in ring order. The ring
        // size is added before the subtraction because the arithmetic is unsigned: at pos 100 the
        // first index is TAKE_SIDECHAIN_RING - 1948 instead of a wrapped value.
        for (std::size_t i = 0; i < MATCH_REF_FFT; ++i) {
            const float x =
                take.sidechain_ring[(pos + TAKE_SIDECHAIN_RING - MATCH_REF_FFT + i) % TAKE_SIDECHAIN_RING]
                    .load(std::memory_order_relaxed);
            // A Hann window, 0 at i = 0, 0.5 at 512 and 1 at 1024. Fading the block's ends keeps a
            // strong tone from leaking into distant bins and lifting the levels of other bands.
            const double w =
                0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / MATCH_REF_FFT);
            // A single NaN or infinite sample would spread through the FFT into the whole
            // spectrum, so it enters as silence.
            re[i] = std::isfinite(x) ? x * static_cast<float>(w) : 0.0f;
        }
        fft_in_place(re, im);
        // The input is real, so the upper half of the spectrum mirrors the lower one and only the
        // first 1024 bins are kept.
        spectrum_magnitude(re, im, 0, MATCH_REF_FFT / 2, mags);
    }
    std::array<float, MATCH_BANDS> levels{};
    // The second argument is the bin width: at 48000 Hz, 48000 / 2048 = 23.4 Hz.
    band_level_db(mags, rate / static_cast<float>(2 * mags.size()), freqs, levels);
    return levels;
}

// Turns the running sums into averages, stores them as the reference or vocal levels if anything
// was heard, and empties the sums for the next capture.
void end_capture(EditorState& state) {
    // match_capture_step calls this whenever a past deadline is still above 0. Without the reset
    // it would run again, and log again, on each following frame.
    state.match_capture_until = 0.0;
    const bool vocal = state.match_capture_vocal;
    bool heard = false;
    if (state.match_capture_frames > 0 && !state.match_capture_sums.empty()) {
        std::vector<float> averages = state.match_capture_sums;
        // Starts below every real level, and NaN averages are passed over, so a capture with no
        // usable band fails the test below.
        float top = -std::numeric_limits<float>::infinity();
        for (float& a : averages) {
            a /= static_cast<float>(state.match_capture_frames);
            if (!std::isnan(a)) top = std::max(top, a);
        }
        // One band is enough: nine at -120 dB and one at -80 dB count as heard. A capture that
        // fails here leaves an earlier stored one of the same kind in place.
        if (top > HEARD_DB) {
            heard = true;
            if (vocal) {
                state.match_vocal_bands = std::move(averages);
                state.assist_log.push_back(
                    {false, "Vocal captured. Press APPLY MATCH to move the EQ toward the reference."});
            } else {
                state.match_ref_bands = std::move(averages);
                state.assist_log.push_back(
                    {false, "Reference captured. Now capture your vocal, then APPLY MATCH."});
            }
        }
    }
    // Also reached when the deadline passed without a single measured frame, since the frame count
    // is then 0.
    if (!heard)
        state.assist_log.push_back(
            {false,
             vocal ? "No vocal was heard. Play or sing your vocal while MY VOCAL counts down."
                   : "No reference was heard on the sidechain. Route a song into ZT KELD's sidechain input "
                     "in your DAW and try REF (SC) again, or load a reference WAV in MATCH > REFERENCE "
                     "MATCH (APPLY MATCH uses it too)."});
    state.match_capture_sums.clear();
    state.match_capture_frames = 0;
}

}  // namespace

// The deadline alone holds the state: later than now means running, above 0 but reached means
// waiting to be closed, and 0 means idle.
void match_capture_step(EditorState& state, double now) {
    if (now < state.match_capture_until) {
        const auto freqs = match_band_freqs(state);
        const auto levels = measure(state, freqs);
        // Starting a capture empties the sums, so this sizes them on its first measured frame;
        // later frames only add to them.
        if (state.match_capture_sums.size() != MATCH_BANDS) {
            state.match_capture_sums.assign(MATCH_BANDS, 0.0f);
            state.match_capture_frames = 0;
        }
        // The sums are in dB, so the result is a mean of dB values: frames at -40 and -20 average
        // to -30.
        for (std::size_t i = 0; i < MATCH_BANDS; ++i) state.match_capture_sums[i] += levels[i];
        ++state.match_capture_frames;
    } else if (state.match_capture_until > 0.0) {
        end_capture(state);
    }
}

void match_capture_clicked(EditorState& state, double now, bool vocal) {
    const bool running = state.match_capture_until > now;
    // Setting the deadline to 0 here bypasses end_capture, so the partial sums are dropped and
    // levels stored by an earlier capture stay valid.
    if (running && state.match_capture_vocal == vocal) {
        state.match_capture_until = 0.0;
        state.match_capture_sums.clear();
        state.match_capture_frames = 0;
        state.assist_log.push_back({false, "Capture stopped. Nothing was changed."});
    } else if (!running) {
        // Source and deadline are set together, because measure and end_capture read the kind from
        // the state on each call. A click at 42.0 s ends at the first drawn frame at or after 52.0
        // s.
        state.match_capture_vocal = vocal;
        state.match_capture_until = now + MATCH_CAPTURE_SECONDS;
        state.match_capture_sums.clear();
        state.match_capture_frames = 0;
    }
}

// [SECTION] APPLY MATCH

std::optional<std::vector<float>> match_reference_levels(const EditorState& state) {
    // A capture wins over the loaded profile. It is returned as stored, whereas a profile is
    // sampled at the bands' present frequencies.
    if (state.match_ref_bands) return state.match_ref_bands;
    const auto reader = instance_fields(state).match_ref.read();
    if (!reader || !*reader) return std::nullopt;
    const Profile& profile = std::get<1>(**reader);
    std::vector<float> levels;
    for (const float f : match_band_freqs(state)) levels.push_back(profile_level(profile, f));
    return levels;
}

std::optional<std::vector<float>> match_vocal_levels(const EditorState& state) {
    if (state.match_vocal_bands) return state.match_vocal_bands;
    // Without a capture, my_vocal comes before listen_result.
    const std::optional<Profile>& profile = state.my_vocal ? state.my_vocal : state.listen_result;
    if (!profile) return std::nullopt;
    std::vector<float> levels;
    for (const float f : match_band_freqs(state)) levels.push_back(profile_level(*profile, f));
    return levels;
}

// Each result views a string literal, so callers may keep it beyond the call.
std::string_view match_status(bool has_reference, bool has_vocal) {
    if (has_reference && has_vocal) return READY_HINT;
    if (!has_reference && !has_vocal)
        return "First capture a reference (REF (SC), or a WAV in MATCH > REFERENCE MATCH) and your vocal (MY "
               "VOCAL).";
    if (!has_reference)
        return "Your vocal is captured. Now a reference: REF (SC) with a song on the sidechain, or a WAV in "
               "MATCH > REFERENCE MATCH.";
    return "The reference is ready. Now press MY VOCAL and play / sing your vocal for 10 seconds.";
}

void apply_match(HostSetter& setter, EditorState& state) {
    const auto ref = match_reference_levels(state);
    const auto voc = match_vocal_levels(state);
    if (!ref || !voc) {
        state.assist_log.push_back({false, std::string{match_status(ref.has_value(), voc.has_value())}});
        return;
    }
    // A locked EQ refuses the whole move, before anything is recorded.
    if (is_section_locked(state, "g_1")) {
        state.assist_log.push_back({false, "EQ is locked: unlock it to apply the match."});
        return;
    }
    // Pushed after both refusals, so a refused press leaves no empty undo step, and before the
    // first parameter changes, so that UNDO restores the old values.
    push_undo_step(state);
    // Subtracting each side's own mean removes the loudness difference between the captures and
    // leaves only the tonal shape to compare.
    const float mr = mean(*ref), mv = mean(*voc);
    for (std::size_t i = 0; i < std::min(ref->size(), voc->size()) && i < MATCH_BANDS; ++i) {
        const auto on = find_param(state, band_id("on", i + 2));
        const auto gain = find_param(state, band_id("g", i + 2));
        if (!on || !gain) continue;
        // With the reference at -20 (mean -30) and the vocal at -40 (mean -44), the band is 10 - 4
        // = 6 dB short, so the step is +3 dB.
        const float step = MATCH_STEP * (((*ref)[i] - mr) - ((*voc)[i] - mv));
        // Clamping would let a NaN through to the host, so the band is left as it is.
        if (!std::isfinite(step)) continue;
        set_param_normalized(setter, *on, 1.0f);
        // Starts from the unmodulated gain, so that momentary modulation is not written into the
        // parameter. The total is clamped: 1 dB plus a step of 3 gives 4, while 5 plus 3 stops at
        // 6. Pressing again with the same levels adds the step again.
        const float g = std::clamp(gain->param->unmodulated_plain() + step, -MATCH_LIMIT_DB, MATCH_LIMIT_DB);
        set_param_normalized(setter, *gain, static_cast<float>(gain->param->plain_to_normalized(g)));
    }
    state.assist_log.push_back(
        {false, "Matched: EQ bands moved toward the reference. Fine-tune by ear, or press UNDO to go back."});
}

void clear_match(EditorState& state) noexcept {
    state.match_ref_bands.reset();
    state.match_vocal_bands.reset();
    // Ends a running capture without passing through end_capture, so nothing is logged. Leftover
    // sums do no harm, because the next start empties them.
    state.match_capture_until = 0.0;
}

// [SECTION] Buttons

namespace {

void match_capture_button(float width, double now, const Ui& ui, EditorState& state, std::string_view label,
                          bool vocal, std::string_view hover) {
    const Theme theme = current_palette();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ControlRect rect{p.x, p.y, p.x + width, p.y + MATCH_BUTTON_H};
    // button_at takes an explicit rectangle, so the Dummy reserves the same space in the layout
    // and lets SameLine place the next button.
    ImGui::Dummy(ImVec2(width, MATCH_BUTTON_H));
    const bool counting = state.match_capture_vocal == vocal && state.match_capture_until > now;
    const bool captured = vocal ? state.match_vocal_bands.has_value() : state.match_ref_bands.has_value();
    const ControlResponse r =
        counting ? button_at(ui, rect,
                             fmt::format("\u25a0 STOP {:.0f}", std::ceil(state.match_capture_until - now)),
                             true, STOP_RED)
                 : button_at(ui, rect, label, captured, theme[ACCENT_2]);
    if (r.hovered)
        state.hint = counting ? std::string{"Click to stop and throw this capture away. Nothing is changed."}
                              : fmt::format("{}. Click again while it counts down to stop.", hover);
    if (r.clicked) match_capture_clicked(state, now, vocal);
}

}  // namespace

void match_eq_capture_panel(const Ui& ui, HostSetter& setter, EditorState& state) {
    const double now = ImGui::GetTime();
    // Runs before the buttons are drawn, so a capture that ends in this frame already shows as
    // captured.
    match_capture_step(state, now);

    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(BUTTON_GAP, 0.0f));
    const bool captured = state.match_ref_bands || state.match_vocal_bands;
    const float z = captured ? 4.0f : 3.0f;
    // The CLEAR button adds a fourth share to the row: 412 points give three buttons of 134.7 or
    // four of 100. ItemSpacing is set to the same gap, so the widths add up.
    const float w = std::max(BUTTON_MIN_W, (ImGui::GetContentRegionAvail().x - (z - 1.0f) * BUTTON_GAP) / z);
    match_capture_button(w, now, ui, state, "REF (SC)", false, REF_HINT);
    ImGui::SameLine();
    match_capture_button(w, now, ui, state, "MY VOCAL", true, VOCAL_HINT);
    ImGui::SameLine();

    const Theme theme = current_palette();
    const bool has_ref = match_reference_levels(state).has_value();
    const bool has_voc = match_vocal_levels(state).has_value();
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(w, MATCH_BUTTON_H));
    const ControlResponse apply = button_at(ui, {p.x, p.y, p.x + w, p.y + MATCH_BUTTON_H}, "APPLY MATCH",
                                            has_ref && has_voc, theme[HIGHLIGHT]);
    if (apply.hovered) state.hint = match_status(has_ref, has_voc);
    // A press is passed on even when levels are missing; apply_match then logs what is still
    // needed.
    if (apply.clicked) apply_match(setter, state);
    if (captured) {
        ImGui::SameLine();
        p = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(w, MATCH_BUTTON_H));
        const ControlResponse clear =
            button_at(ui, {p.x, p.y, p.x + w, p.y + MATCH_BUTTON_H}, "CLEAR", false, theme[TEXT]);
        if (clear.hovered) state.hint = CLEAR_HINT;
        if (clear.clicked) clear_match(state);
    }
    ImGui::PopStyleVar();
}

}  // namespace keld
