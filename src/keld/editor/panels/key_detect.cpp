// Index
// - [SECTION] Weights
// - [SECTION] DETECT KEY
// - [SECTION] AUTO KEY
// - [SECTION] Drawing

#include "keld/editor/panels/key_detect.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/dsp/fft.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/panels/duck_sources.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/records/note_names.h"

namespace keld {

namespace {

constexpr float MIN_RATE = 8000.0f;
constexpr float ALTERNATIVE_MARGIN = 0.2f;
constexpr std::size_t ALTERNATIVES_MAX = 2;
constexpr std::int32_t SCALE_MAJOR = 1, SCALE_MINOR = 2;

constexpr double AUTO_WAIT_SECONDS = 0.5, AUTO_STEP_SECONDS = 0.25;
constexpr float AUTO_DECAY = 0.97f;
constexpr float AUTO_QUIET_SUM = 0.000001f;
constexpr float AUTO_SURE_SCORE = 0.45f, AUTO_SURE_MARGIN = 0.03f;
constexpr std::uint8_t AUTO_SURE_COUNT = 3;
constexpr auto AUTO_REPAINT = std::chrono::milliseconds(250);

constexpr FitFont OR_FONT{FontFamily::Proportional, 9.5f};
constexpr float BUTTON_W = 118.0f, BUTTON_H = 28.0f;
constexpr float ALT_W = 44.0f, ALT_H = 18.0f, ALT_GAP = 4.0f;

std::string percent(float score) {
    return fmt::format("{:.0f}", std::max(score, 0.0f) * 100.0f);
}

}  // namespace

// [SECTION] Weights

std::string short_key_text(const KeyCandidate& key) {
    return fmt::format("{}{}", pitch_class_name(key.root % 12), key.minor ? "m" : "");
}

Chroma key_chroma_of_samples(std::span<const float> samples, float sample_rate) noexcept {
    constexpr std::size_t N = KEY_SPECTRUM_SIZE;
    std::array<float, N> re{}, im{};
    const std::size_t n = std::min(samples.size(), N);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / N);
        const float x = samples[i];
        re[i] = std::isfinite(x) ? x * static_cast<float>(w) : 0.0f;
    }
    fft_in_place(re, im);
    // The magnitudes of bins 0 .. N/2 - 1 overwrite the first half of the real parts.
    for (std::size_t k = 0; k < N / 2; ++k) re[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
    return key_chroma(std::span<const float>(re.data(), N / 2), std::max(sample_rate, MIN_RATE), N);
}

Chroma key_spectrum_chroma(const EditorState& state) noexcept {
    const TakeRecorder& take = *state.shared->take;
    constexpr std::size_t N = KEY_SPECTRUM_SIZE;
    static_assert(TAKE_SIDECHAIN_RING == N);
    std::array<float, N> samples{};
    // A block written while the ring is copied puts new samples at the window's start, a jump
    // that smears the spectrum: copy again (a few times at most) until no block came between.
    constexpr int TRIES = 4;
    for (int t = 0; t < TRIES; ++t) {
        const std::uint64_t pos = take.sidechain_ring_pos.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < N; ++i)
            samples[i] = take.sidechain_ring[(pos + i) % N].load(std::memory_order_relaxed);
        if (take.sidechain_ring_pos.load(std::memory_order_acquire) == pos) break;
    }
    return key_chroma_of_samples(samples, take.sample_rate.load(std::memory_order_relaxed));
}

Chroma audio_key_weights(const EditorState& state) noexcept {
    const SharedState& shared = *state.shared;
    Chroma w{};
    if (shared.pitch_classes_reset.load(std::memory_order_relaxed) != 0) return w;
    for (std::size_t k = 0; k < w.size(); ++k) {
        const float v = shared.pitch_classes[k].load(std::memory_order_relaxed);
        w[k] = std::isfinite(v) ? v : 0.0f;
    }
    return w;
}

std::optional<Chroma> combined_key_weights(const Chroma& audio, const Chroma& editor) noexcept {
    float sa = 0.0f, sb = 0.0f;
    for (std::size_t k = 0; k < 12; ++k) {
        sa += audio[k];
        sb += editor[k];
    }
    if (!(sa + sb > 0.0f)) return std::nullopt;
    Chroma w{};
    for (std::size_t k = 0; k < 12; ++k)
        w[k] = (sa > 0.0f ? audio[k] / sa : 0.0f) + (sb > 0.0f ? editor[k] / sb : 0.0f);
    return w;
}

// [SECTION] DETECT KEY

std::string key_detect_label(const EditorState& state, double now) {
    if (!(now < state.key_detect_until)) return "DETECT KEY";
    std::string label = fmt::format("LISTENING {:.0f}", std::ceil(state.key_detect_until - now));
    if (const auto w = combined_key_weights(audio_key_weights(state), state.key_detect_weights))
        label += " \u00b7 " + short_key_text(estimate_key(*w)[0]);
    return label;
}

void set_key_and_scale(HostSetter& setter, EditorState& state, const KeyCandidate& key) {
    push_undo_step(state);
    set_param_plain(setter, state, "key", static_cast<float>(key.root % 12));
    set_param_plain(setter, state, "scale", static_cast<float>(key.minor ? SCALE_MINOR : SCALE_MAJOR));
}

void choose_key_alternative(HostSetter& setter, EditorState& state, std::size_t index) {
    if (index >= state.key_alternatives.size()) return;
    const KeyCandidate key = state.key_alternatives[index];
    set_key_and_scale(setter, state, key);
    state.assist_log.push_back({false, fmt::format("Key set to {}.", key_name(key.root, key.minor))});
    state.key_alternatives.clear();
}

namespace {

void finish_key_detect(HostSetter& setter, EditorState& state, double now) {
    state.key_detect_until = 0.0;
    const auto w = combined_key_weights(audio_key_weights(state), state.key_detect_weights);
    if (!w) {
        state.assist_log.push_back(
            {false,
             "Key detect: I didn't hear anything. Sing or route the beat into the sidechain and try again."});
        return;
    }
    const auto candidates = estimate_key(*w);
    const KeyCandidate& best = candidates[0];
    state.key_alternatives.clear();
    for (std::size_t i = 1; i < candidates.size() && state.key_alternatives.size() < ALTERNATIVES_MAX; ++i) {
        if (!(candidates[i].score > best.score - ALTERNATIVE_MARGIN)) break;
        state.key_alternatives.push_back(candidates[i]);
    }
    state.key_results_until = now + KEY_RESULTS_SECONDS;
    set_key_and_scale(setter, state, best);
    state.assist_log.push_back({false, fmt::format("Key detected: {} ({}% confidence).",
                                                   key_name(best.root, best.minor), percent(best.score))});
}

}  // namespace

void key_detect_step(HostSetter& setter, EditorState& state, double now, bool clicked, bool beat) {
    const bool listening = now < state.key_detect_until;
    if (clicked && listening) {
        state.key_detect_until = 0.0;
        state.assist_log.push_back({false, "Key detect cancelled. Nothing was changed."});
    } else if (clicked) {
        state.key_detect_until = now + KEY_DETECT_SECONDS;
        state.key_detect_weights.fill(0.0f);
        state.shared->pitch_classes_reset.store(1, std::memory_order_relaxed);
    } else if (listening) {
        if (beat) {
            const Chroma x = key_spectrum_chroma(state);
            for (std::size_t k = 0; k < 12; ++k) state.key_detect_weights[k] += x[k];
        }
    } else if (state.key_detect_until > 0.0) {
        finish_key_detect(setter, state, now);
    }
}

// [SECTION] AUTO KEY

void auto_key_restart(EditorState& state) noexcept {
    state.auto_key_weights.fill(0.0f);
    state.auto_key_heard.reset();
    state.auto_key_count = 0;
}

void auto_key_status(HostSetter& setter, EditorState& state, double now) {
    const auto autokey = find_param(state, "autokey");
    if (!autokey || !(autokey->param->unmodulated_plain() > 0.5f)) {
        state.auto_key_status.clear();
        return;
    }
    request_repaint(state, AUTO_REPAINT);
    if (now < state.auto_key_next_check) return;
    if (!beat_present(state, now)) {
        state.auto_key_status = "AUTO KEY: waiting for the beat in the sidechain";
        state.auto_key_next_check = now + AUTO_WAIT_SECONDS;
        return;
    }
    const Chroma x = key_spectrum_chroma(state);
    state.auto_key_next_check = now + AUTO_STEP_SECONDS;
    float sum = 0.0f;
    for (const float v : x) sum += v;
    if (!(sum > AUTO_QUIET_SUM)) {
        state.auto_key_status = "AUTO KEY: the beat is quiet";
        return;
    }
    for (std::size_t k = 0; k < 12; ++k)
        state.auto_key_weights[k] = AUTO_DECAY * state.auto_key_weights[k] + x[k] / sum;
    // Estimates about every 2 seconds of the input clock.
    if (std::llround(now * 4.0) % 8 != 0) return;

    const auto candidates = estimate_key(state.auto_key_weights);
    const KeyCandidate& best = candidates[0];
    const bool heard = best.score > AUTO_SURE_SCORE && best.score - candidates[1].score > AUTO_SURE_MARGIN;
    const bool same = state.auto_key_heard && state.auto_key_heard->root == best.root &&
                      state.auto_key_heard->minor == best.minor;
    if (heard)
        state.auto_key_count =
            same ? static_cast<std::uint8_t>(std::min(state.auto_key_count + 1, 255)) : std::uint8_t{1};
    else
        state.auto_key_count = 0;
    state.auto_key_heard = best;
    state.auto_key_status = heard ? "AUTO KEY: hearing " + key_name(best.root, best.minor)
                                  : std::string{"AUTO KEY: listening..."};
    if (state.auto_key_count < AUTO_SURE_COUNT) return;

    const auto key = find_param(state, "key");
    const auto scale = find_param(state, "scale");
    if (!key || !scale) return;
    const auto key_now = std::max(std::lround(key->param->unmodulated_plain()), 0L);
    const bool minor_now = std::lround(scale->param->unmodulated_plain()) == SCALE_MINOR;
    if (static_cast<std::uint64_t>(key_now) == best.root && minor_now == best.minor) return;
    set_key_and_scale(setter, state, best);
    state.assist_log.push_back(
        {false, fmt::format("AUTO KEY: the beat is in {} ({}% sure). Key and scale set.",
                            key_name(best.root, best.minor), percent(best.score))});
}

// [SECTION] Drawing

void key_alternatives_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ALT_GAP, ImGui::GetStyle().ItemSpacing.y));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const FitRect label =
        painter_fit_text(ui_painter(ui), at.x, at.y + ALT_H * 0.5f, {0, 1}, "or", OR_FONT, theme[TEXT_DIM]);
    ImGui::Dummy(ImVec2(std::max(label.max_x - label.min_x, 1.0f), ALT_H));
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < state.key_alternatives.size(); ++i) {
        const KeyCandidate& key = state.key_alternatives[i];
        ImGui::SameLine();
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const ControlRect rect{p.x, p.y, p.x + ALT_W, p.y + ALT_H};
        ImGui::Dummy(ImVec2(ALT_W, ALT_H));
        const ControlResponse r = button_at(ui, rect, short_key_text(key), false, theme[HIGHLIGHT]);
        if (r.hovered)
            state.hint = fmt::format("Also a close match: {}. Click to use it instead.",
                                     key_name(key.root, key.minor));
        if (r.clicked) chosen = i;
    }
    ImGui::PopStyleVar();
    if (chosen) choose_key_alternative(setter, state, *chosen);
}

void key_detect_panel(const Ui& ui, HostSetter& setter, EditorState& state) {
    const double now = ImGui::GetTime();
    const bool listening = now < state.key_detect_until;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ControlRect rect{p.x, p.y, p.x + BUTTON_W, p.y + BUTTON_H};
    ImGui::Dummy(ImVec2(BUTTON_W, BUTTON_H));
    const ControlResponse r =
        button_at(ui, rect, key_detect_label(state, now), listening, current_palette()[HIGHLIGHT]);
    if (r.hovered) state.hint = KEY_DETECT_HINT;
    if (!listening && now < state.key_results_until && !state.key_alternatives.empty())
        key_alternatives_row(ui, setter, state);
    const bool beat = beat_present(state, now);
    key_detect_step(setter, state, now, r.clicked, beat);
}

}  // namespace keld
