/*
 * Turns tuner readings, parameters and the chat log into the texts, colours and positions the
 * strip shows. Samples enter through push_pitch_sample, whose length limit is also the slot count
 * strip_trace_layout divides the graph into. The readouts share one voiced flag and fall back to a
 * fixed text or 0 without a voice. For the log, log_line_offsets turns heights into line tops, and
 * follow_new_log_lines picks its scroll position from such tops, so they must match the current
 * log.
 */
#include "keld/editor/core/pitch_strip_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "keld/dsp/float_convert.h"
#include "keld/editor/core/editor_state.h"
#include "keld/plugin/link_registry.h"
#include "keld/records/note_names.h"

namespace keld {
namespace {

constexpr Rgba LOW_CONFIDENCE_RED{220, 70, 70, 255};
constexpr long BACKING_ROLE = 2;  // "busrole"
constexpr float HIGH_CONFIDENCE = 0.7f;
constexpr float MID_CONFIDENCE = 0.4f;
// Half the graph's height either side of its middle, less a margin.
constexpr float TRACE_SPAN = 0.45f;

}  // namespace

void push_pitch_sample(std::deque<PitchSample>& history, const PitchSample& sample) {
    history.push_back(sample);
    while (history.size() > PITCH_HISTORY_LENGTH) history.pop_front();
}

std::string note_readout(bool voiced, float input, float tuned) {
    // NaN input fails the comparison and is refused as well. The tuned pitch needs its own check
    // because the clamp below would let NaN through to the rounding.
    if (!voiced || !(input > 0.0f) || !std::isfinite(tuned)) return "--";
    // Far beyond MIDI's range the text would be nonsense anyway; the clamp keeps the cast defined.
    return midi_note_name(std::lround(std::clamp(tuned, -1000.0f, 1000.0f)));
}

std::string strip_key_text(const EditorState& state, bool following_lead) {
    // Gives a parameter's display text, for the supplied plain value if there is one and otherwise
    // for its own unmodulated value. An unknown id yields an empty text.
    const auto text_of = [&](std::string_view id, std::optional<float> plain) -> std::string {
        const auto p = state.param_list.find(id);
        if (!p) return {};
        const float n = plain ? static_cast<float>(p->param->plain_to_normalized(*plain))
                              : p->param->unmodulated_normalized();
        return p->param->normalized_to_text(n);
    };
    const auto role = state.param_list.find("busrole");
    const auto follow_key = state.param_list.find("buskey");
    const bool backing = role && std::lround(role->param->unmodulated_plain()) == BACKING_ROLE;
    // The registry is read only once role, follow switch and audio side all agree. If no lead is
    // found after that, control falls through to this instance's own key and scale.
    if (backing && follow_key && follow_key->param->unmodulated_plain() >= 0.5f && following_lead) {
        const LeadState lead =
            link_registry_read_lead(link_registry_slots(), std::nullopt, link_registry_now());
        if (lead.found)
            return fmt::format("{} {} \u00B7 LEAD", pitch_class_name(lead.key),
                               text_of("scale", static_cast<float>(lead.scale)));
    }
    return fmt::format("{} {}", text_of("key", std::nullopt), text_of("scale", std::nullopt));
}

float cents_off(bool voiced, float input, float tuned) noexcept {
    const float cents = (input - tuned) * 100.0f;
    // Tested after the subtraction, so NaN in either pitch, or two equal infinities, reads as 0
    // and never reaches the clamp.
    if (!voiced || std::isnan(cents)) return 0.0f;
    // A sung 60.3 against a tuned 60 gives about 30; a full semitone off would be 100 and stops at
    // 50.
    return std::clamp(cents, -CENTS_LIMIT, CENTS_LIMIT);
}

std::string cents_readout(bool voiced, float cents) {
    if (!voiced) return "waiting for voice";
    // lround of -0.4 is 0: written "+0", never "-0".
    return fmt::format("input {:+d} cents", static_cast<int>(std::lround(cents)));
}

Rgba confidence_color(const Theme& theme, float confidence) noexcept {
    const float c = clamp01(confidence);
    // Both limits are exclusive: exactly 0.7 still gets the highlight colour.
    if (c > HIGH_CONFIDENCE) return theme[ACCENT_1];
    if (c > MID_CONFIDENCE) return theme[HIGHLIGHT];
    return LOW_CONFIDENCE_RED;
}

TraceLayout strip_trace_layout(const TraceBox& box, std::size_t count) noexcept {
    const float slots = static_cast<float>(PITCH_HISTORY_LENGTH);
    const float step = (box.x1 - box.x0) / slots;
    // A partly filled history is pushed to the right: 100 values in a 300-point box start at 200
    // and end at 299. A count above 300 would start left of the box.
    return {.box = box,
            .first_x = box.x0 + step * (slots - static_cast<float>(count)),
            .step_x = step,
            .reach = TRACE_SPAN};
}

std::size_t chips_that_fit(float left, float right, std::span<const std::string_view> chips,
                           ChipMetrics m) noexcept {
    std::size_t shown = 0;
    float x = left;
    for (const std::string_view chip : chips) {
        const float w = chip_width(chip, m);
        // Stops at the first chip that doesn't fit, even if a later one is shorter, so the count
        // always means a leading run. From 0 to 210, "explain this preset" takes 143.4 and
        // "darker" ends at 207; "airy" would end at 257.4, which gives 2.
        if (x + w > right) break;
        ++shown;
        x += w + CHIP_GAP;
    }
    return shown;
}

std::vector<float> log_line_offsets(std::span<const float> heights, float gap) {
    std::vector<float> offsets;
    offsets.reserve(heights.size());
    float top = 0.0f;
    for (const float h : heights) {
        // Heights 20, 30 and 10 with gap 5 give tops 0, 25 and 60.
        offsets.push_back(top);
        top += h + gap;
    }
    return offsets;
}

void follow_new_log_lines(const std::deque<AssistLine>& log, std::size_t& seen, float& scroll,
                          std::span<const float> offsets) {
    // While the length is unchanged the scroll is left alone, so the user can move through the log
    // freely. Any difference counts, including a log that became shorter.
    if (log.size() == seen) return;
    seen = log.size();
    std::size_t target = log.empty() ? 0 : log.size() - 1;
    for (std::size_t k = log.size(); k-- > 0;)
        if (log[k].from_user) {
            target = k;
            break;
        }
    // The check covers an empty log and offsets that have fewer entries than the log.
    scroll = target < offsets.size() ? offsets[target] : 0.0f;
}

}  // namespace keld
