/*
 * Edits one pad of the stored board and reads the amounts typed for its knobs. The setters all go
 * through one helper, which takes the write lock, fills a short list and hands the pad to a small
 * change function. Parsing and defaults touch no shared state, so a typed text is turned into a
 * number first and stored by a separate call.
 */
#include "keld/editor/perform/pad_board.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/perform/pad_kits.h"
#include "keld/editor/perform/pad_playing.h"
#include "keld/params/persisted_fields.h"
#include "platform/text.h"

namespace keld {

namespace {

// One change of pad `pad` under the lock, the list first filled to eight.
template <class Change>
void change_pad(EditorState& state, std::size_t pad, Change&& change) {
    // Checked before the lock, so a bad index doesn't even fill up the list.
    if (pad >= PAD_COUNT) return;
    auto stored = instance_fields(state).pad_cfg.write();
    if (!stored) return;
    std::vector<PadConfig>& pads = *stored;
    if (pads.size() < PAD_COUNT) {
        // Starts at the current size, so a list of five keeps its pads and gains the defaults of
        // positions 5, 6 and 7.
        std::vector<PadConfig> rest = build_pad_defaults(pads.size(), PAD_COUNT);
        pads.insert(pads.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    }
    // The reference is taken after the insert, which may have moved the pads in memory, and is
    // valid only inside the change.
    change(pads[pad]);
}

}  // namespace

// The knobs are stored as given, without the clamping that set_pad_value does.
void set_pad_effect(EditorState& state, std::size_t pad, std::uint64_t effect, float a, float b, float c) {
    change_pad(state, pad, [&](PadConfig& p) {
        p.effect = effect;
        p.a = a;
        p.b = b;
        p.c = c;
        p.mix = 1.0f;
    });
}

void set_pad_value(EditorState& state, std::size_t pad, PadValue which, float value) {
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    change_pad(state, pad, [&](PadConfig& p) {
        switch (which) {
            case PadValue::a:
                p.a = v;
                break;
            case PadValue::b:
                p.b = v;
                break;
            case PadValue::c:
                p.c = v;
                break;
            case PadValue::mix:
                p.mix = v;
                break;
        }
    });
}

void set_pad_name(EditorState& state, std::size_t pad, std::string_view name) {
    change_pad(state, pad, [&](PadConfig& p) { p.name.assign(name); });
}

void set_pad_color(EditorState& state, std::size_t pad, std::uint8_t color) {
    // Keeps the low three bits, so colours wrap within 0..7: 9 is stored as 1.
    change_pad(state, pad, [&](PadConfig& p) { p.color = static_cast<std::uint8_t>(color & 7u); });
}

void reset_pad(EditorState& state, std::size_t pad) {
    // Needed besides the helper's own check, because the default pad is built before the helper
    // runs.
    if (pad >= PAD_COUNT) return;
    PadConfig fresh = build_pad_defaults(pad, pad + 1).front();
    change_pad(state, pad, [&](PadConfig& p) { p = std::move(fresh); });
}

ShownKnobs shown_pad_knobs(std::uint64_t effect) noexcept {
    ShownKnobs shown;
    // Knob numbers are packed to the front: if only knobs 0 and 2 have names, the list is 0, 2
    // with a count of 2. Entries past the count mean nothing.
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string_view name = pad_knob_name(effect, k);
        if (name != "-" && !name.empty()) shown.knobs[shown.count++] = k;
    }
    return shown;
}

std::optional<float> parse_pad_amount(std::string_view text) {
    while (!text.empty() && text.back() == '%') text.remove_suffix(1);
    text = platform::trim_ascii_space(text);
    if (text.empty()) return std::nullopt;
    std::string_view digits = text;
    // std::from_chars accepts a minus sign but no leading plus.
    if (digits.front() == '+') digits.remove_prefix(1);
    double number = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The end check refuses trailing text such as "50x", and the last test refuses "inf" and
    // "nan", which from_chars can read.
    if (error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(number))
        return std::nullopt;
    // "0.5" stays 0.5, but "1.5" exceeds 1 and becomes 0.015. "-0.5" is taken as it is and clamped
    // to 0.
    const bool percent = std::abs(number) > 1.0 || digits.find('.') == std::string_view::npos;
    const double value = percent ? number / 100.0 : number;
    if (!std::isfinite(value)) return std::nullopt;
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

std::optional<float> typed_pad_value(std::string_view text, float default_value) {
    // Trimming first lets "50% " through, since the parser removes a percent sign only at the very
    // end of its text.
    const std::string lower = platform::ascii_lower(platform::trim_ascii_space(text));
    if (lower == "d" || lower == "default") return default_value;
    return parse_pad_amount(lower);
}

float pad_value_default(const PadConfig& pad, PadValue which) {
    if (which == PadValue::mix) return 1.0f;
    // The enum's values serve as indexes here, so a, b and c must stay 0, 1 and 2 and the mix must
    // be handled before.
    return pad_effect_defaults(pad.effect)[static_cast<std::size_t>(which)];
}

}  // namespace keld
