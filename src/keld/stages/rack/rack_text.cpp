/*
 * Turns a knob position into the short string shown for it. rack_param_text clamps the position
 * and then takes one of two paths: knobs d, e and f with a class in GENERIC_PARAM_CLASS go to
 * generic_text, the others to knob_text, which follows the style in the knob's catalogue row. Both
 * fall back to a percentage. No state is kept between calls, so they can come in any order.
 */
#include "keld/stages/rack/rack_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "keld/dsp/float_convert.h"
#include "keld/records/note_names.h"
#include "keld/stages/rack/rack_catalogue.h"
#include "keld/stages/rack/rack_divisions.h"
#include "keld/stages/rack/rack_tables.h"

namespace keld {

namespace {

std::string fixed(float x, int dp) {
    return fmt::format("{:.{}f}", x, dp);
}

std::string signed_text(float x, int dp) {
    // Negative numbers bring their own minus, so a sign is added just for positive ones; zero
    // stays bare.
    return (x > 0.0f ? "+" : "") + fixed(x, dp);
}

std::string percent(float v) {
    return fixed(v * 100.0f, 0) + "%";
}

std::string pan_text(float x) {
    if (std::fabs(x) < 0.02f) return "C";
    // The left side negates x because the letter already tells the direction: -0.3 reads "L30".
    return x >= 0.0f ? "R" + fixed(x * 100.0f, 0) : "L" + fixed(-x * 100.0f, 0);
}

// Within this of the centre a two-sided knob reads its centre name.
constexpr float CENTRE_BAND = 0.02f;

// v is the position in 0 .. 1 and s the two-sided form of the same knob; OUTPUT is the one class
// that reads s.
std::string generic_text(GenericParamClass g, float v, float s) {
    switch (g) {
        case GenericParamClass::TONE:
            if (std::fabs(v - 0.5f) < 0.01f) return "Flat";
            // The distance from the centre is doubled into a percentage: 0.75 reads "Bright 50"
            // and 0.25 "Dark 50".
            return v >= 0.5f ? "Bright " + fixed((v - 0.5f) * 200.0f, 0)
                             : "Dark " + fixed((0.5f - v) * 200.0f, 0);
        case GenericParamClass::WIDTH:
            // The centre position means unchanged width, so 0.5 reads "100%" and 1 reads "200%".
            return fixed(v * 200.0f, 0) + "%";
        case GenericParamClass::OUTPUT:
            return signed_text(s * 12.0f, 1) + " dB";
        case GenericParamClass::NONE:
            break;
    }
    return percent(v);
}

std::string knob_text(const RackKnob& k, float v) {
    const KnobText& t = k.text;
    // A row may carry a separate curve for its text; without one the text uses the same value as
    // the effect. display then scales it to the shown unit, so 0.25 with a display of 1000 reads
    // 250.
    const float x = (t.shown ? knob_curve_value(*t.shown, v) : rack_knob_value(k, v)) * t.display;
    const auto name = [&](std::size_t i) { return std::string(t.names[i]); };
    switch (t.style) {
        case KnobStyle::PERCENT:
            return percent(v);
        case KnobStyle::FIXED:
            return fmt::format("{}{}{}", t.prefix, fixed(x, t.decimals), t.unit);
        case KnobStyle::SIGNED:
            return signed_text(x, t.decimals) + std::string(t.unit);
        case KnobStyle::HZ:
            return format_hz(x);
        case KnobStyle::HZ_OR_OFF:
            // The split is a knob position and is compared with v, not with the frequency in x.
            return v < t.splits[0] ? std::string("Off") : format_hz(x);
        case KnobStyle::PAN:
            return pan_text(x);
        case KnobStyle::NOTE:
            return midi_note_name(std::lround(x));
        case KnobStyle::SIGNED_AMOUNT:
            if (std::fabs(v - 0.5f) < 0.01f) return "Off";
            // The sign is written by hand, so the number is the absolute distance from the centre:
            // 0.25 reads "-50%".
            return (v >= 0.5f ? "+" : "-") + fixed(std::min(std::fabs(2.0f * v - 1.0f) * 100.0f, 100.0f), 0) +
                   "%";
        case KnobStyle::TWO_SIDED:
        case KnobStyle::CENTRED: {
            // names holds the centre first, then the upper side, then the lower. CENTRED shows the
            // bare name, while TWO_SIDED adds the distance, so 0.75 gives names[1] followed by 50.
            if (std::fabs(v - 0.5f) < CENTRE_BAND) return name(0);
            if (t.style == KnobStyle::CENTRED) return name(v >= 0.5f ? 1 : 2);
            if (v >= 0.5f) return fmt::format("{}{}{}", t.names[1], fixed((v - 0.5f) * 200.0f, 0), t.unit);
            return fmt::format("{}{}{}", t.names[2], fixed((0.5f - v) * 200.0f, 0), t.unit);
        }
        case KnobStyle::SWITCH_ABOVE:
        case KnobStyle::SWITCH_FROM:
        case KnobStyle::THREE_WAY:
            // Effects such as haas and tape_stop pick their branch with the same rack_knob_choice,
            // so text and sound change over at the same position.
            return name(rack_knob_choice(k, v));
        case KnobStyle::NAMES:
            return name(rack_knob_index(k, v, t.names.size()));
        case KnobStyle::NOTE_DIVISION:
            return std::string(NOTE_DIVISION[division_beats(v).index].name);
        case KnobStyle::REVERSER_DIVISION:
            // The reverser effect uses this same lookup; changing one without the other would make
            // the text disagree with the segment length.
            return std::string(REVERSER_DIVISION[nearest_division(REVERSER_DIVISION, v)].name);
        case KnobStyle::PUMP_NOTE:
            return std::string(PUMP_NOTE[rack_knob_index(k, v, PUMP_NOTE.size())].name);
        case KnobStyle::COMP_STYLE:
            return std::string(COMP_STYLE[rack_knob_index(k, v, COMP_STYLE.size())].name);
        case KnobStyle::VOCODER_CHORD:
            return std::string(VOCODER_CHORD[rack_knob_index(k, v, VOCODER_CHORD.size())].name);
        case KnobStyle::ROTARY_SPEED: {
            const std::string hz = fixed(x, t.decimals) + " Hz";
            if (v < t.splits[0]) return "Slow " + hz;
            if (v >= t.splits[1]) return "Fast " + hz;
            return hz;
        }
        case KnobStyle::VOCODER_CARRIER:
            if (v < 0.04f) return "Follows voice";
            // The range above 0.04 is stretched over notes 36 to 72: 0.52 gives 0.48 / 0.96 * 36 +
            // 36 = 54.
            return midi_note_name(std::lround(std::max(v - 0.04f, 0.0f) / 0.96f * 36 + 36));
        case KnobStyle::GRAIN_DIRECTION:
            if (v >= 0.48f && v <= 0.52f) return "Forward";
            // The two sides scale differently: the mixed side ends at 50 % for v = 1, the reverse
            // side at 100 % for v = 0.
            if (v > 0.52f) return "Mixed " + fixed((v - 0.5f) * 100, 0) + "%";
            return "Reverse " + fixed((0.5f - v) * 200, 0) + "%";
    }
    return percent(v);
}

}  // namespace

std::string format_hz(float hz) {
    if (hz < 1000.0f) return fixed(hz, 0) + " Hz";
    return fixed(hz / 1000.0f, 1) + "k";
}

std::string rack_param_text(std::uint64_t kind, std::uint64_t slot, float value) {
    const float v = clamp01(value);
    // This check has to come before the lookups below, as kind and slot index the tables directly.
    if (kind > 32 || slot > 5) return percent(v);
    // Columns 0 to 2 stand for d, e and f. Testing slot >= 3 first also keeps the unsigned slot -
    // 3 from wrapping round.
    if (slot >= 3 && GENERIC_PARAM_CLASS[kind][slot - 3] != GenericParamClass::NONE)
        return generic_text(GENERIC_PARAM_CLASS[kind][slot - 3], v, knob_bipolar(v));
    return knob_text(RACK_CATALOGUE[kind].knobs[slot], v);
}

}  // namespace keld
