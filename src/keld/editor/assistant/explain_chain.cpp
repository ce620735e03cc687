/*
 * Describes the current sound in plain sentences built from parameter values. Values reads the
 * parameters, sentences() walks the sections in a fixed order and adds text for those switched on,
 * mostly once an amount passes a small threshold, and explain_chain_text puts the preset's name
 * and description in front. The text functions append to a shared list, so the order of calls is
 * the order of reading.
 */
#include "keld/editor/assistant/explain_chain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_state.h"
#include "keld/presets/factory_preset.h"

namespace keld {
namespace {

constexpr std::string_view CLEAN_START = "This is a clean starting point: nothing major is processing yet.";
// Indexed by the rounded value of "ckind", so the order of entries is part of their meaning; the
// saturation table works the same way for "satk" and "satk2".
constexpr std::array<std::string_view, 10> COMPRESSOR_KINDS{"VCA",  "FET",  "Opto",     "Clean", "Vari-Mu",
                                                            "Glue", "Peak", "Feedback", "Diode", "Upward"};
constexpr std::array<std::string_view, 12> SATURATION_KINDS{"warm",    "tape",   "tube",      "transistor",
                                                            "console", "off",    "diode",     "overdrive",
                                                            "fuzz",    "triode", "hard clip", "desk"};

// The instance's own parameters by exact id (a shown section copy does not count).
class Values {
  public:
    // Keeps a reference, so the state must outlive this object.
    explicit Values(const EditorState& state) : state_(state) {}
    [[nodiscard]] float operator()(std::string_view id) const {
        // An id that is not listed reads as 0, and so as off, which drops its sentence rather than
        // failing. Reading the unmodulated value keeps modulation from altering the description.
        const auto p = state_.param_list.find(id);
        return p ? p->param->unmodulated_plain() : 0.0f;
    }
    [[nodiscard]] bool on(std::string_view id) const { return (*this)(id) > 0.5f; }
    [[nodiscard]] std::string text(std::string_view id) const {
        const auto p = state_.param_list.find(id);
        return p ? value_text(*p, p->param->unmodulated_normalized(), true) : std::string();
    }

  private:
    const EditorState& state_;
};

template <std::size_t N>
std::string_view kind_of(const std::array<std::string_view, N>& kinds, float value) {
    // Converting NaN or an out-of-range float to an index would be undefined, so non-finite values
    // become 0 and the rest are clamped. For the compressor table 2.4 gives "Opto" and 14 gives
    // the last entry, "Upward".
    const float index =
        std::isfinite(value) ? std::clamp(std::round(value), 0.0f, static_cast<float>(N - 1)) : 0.0f;
    return kinds[static_cast<std::size_t>(index)];
}

// The limits are exclusive: a speed of 75 is still "polished but natural", 76 is "tight, modern".
std::string_view tuning_style(float speed) {
    if (speed > 95.0f) return "hard, robotic";
    if (speed > 75.0f) return "tight, modern";
    if (speed > 50.0f) return "polished but natural";
    return "subtle, natural";
}

std::string_view octave_tag(float formant) {
    if (formant >= 1.0f) return " (chipmunk-bright)";
    if (formant <= -1.0f) return " (monster-deep)";
    return "";
}

void tuning_sentences(const Values& v, std::vector<std::string>& out) {
    out.push_back(fmt::format("Tuning is {} (speed {:.0f}) in {} {}.", tuning_style(v("speed")), v("speed"),
                              v.text("key"), v.text("scale")));
    const float shift = v("shift");
    // A smaller shift would be printed as 0 semitones. The sign goes into "down" or "up", so the
    // number is shown without it.
    if (std::fabs(shift) >= 0.5f)
        out.push_back(fmt::format("The voice is pitched {} {:.0f} semitones.", shift < 0.0f ? "down" : "up",
                                  std::fabs(shift)));
    // A layer at 3 or less counts as absent.
    const bool down = v("octdn") > 3.0f, up = v("octup") > 3.0f;
    if (down && up)
        out.push_back(
            fmt::format("An octave-down layer{} and an octave-up layer{} play with you at the same time.",
                        octave_tag(v("octdnf")), octave_tag(v("octupf"))));
    else if (up)
        out.push_back(fmt::format("An octave-up layer{} sits on top.", octave_tag(v("octupf"))));
    else if (down)
        out.push_back(fmt::format("An octave-down layer{} sits under you.", octave_tag(v("octdnf"))));
}

void tone_sentence(const Values& v, std::vector<std::string>& out) {
    std::vector<std::string> parts;
    if (v("drive") > 5.0f) {
        const float blend = v("satbl");
        const auto first = kind_of(SATURATION_KINDS, v("satk")),
                   second = kind_of(SATURATION_KINDS, v("satk2"));
        // Both kinds are named only for a real mix of different ones: "warm" and "tape" at 50 read
        // "warm + tape saturation blended". Otherwise a single name is used, the first below 95
        // and the second from there up.
        if (blend > 5.0f && blend < 95.0f && first != second)
            parts.push_back(fmt::format("{} + {} saturation blended", first, second));
        else
            parts.push_back(fmt::format("{} saturation", blend < 95.0f ? first : second));
    }
    if (v("air") > 1.0f) parts.emplace_back("extra air");
    // Reduced air and a downward tilt share one phrase, so having both does not say it twice.
    if (v("air") < -1.0f || v("tilt") < -1.0f) parts.emplace_back("a darker top");
    if (v("exc") > 5.0f) parts.emplace_back("exciter sparkle");
    // A section that is on but has no amount past its threshold adds no sentence.
    if (!parts.empty()) out.push_back(fmt::format("Tone adds {}.", fmt::join(parts, ", ")));
}

std::vector<std::string> sentences(const Values& v) {
    std::vector<std::string> out;
    if (v.on("c_on")) {
        std::string parts = fmt::format("cuts rumble below {:.0f} Hz", v("hpf"));
        // A gate at -79 dB or lower goes unmentioned.
        if (v("gate") > -79.0f) parts += fmt::format(", gates noise under {:.0f} dB", v("gate"));
        if (v("breath") > 1.0f) parts += ", softens breaths";
        out.push_back(fmt::format("Cleanup {}.", parts));
    }
    if (v.on("d_on"))
        out.push_back(fmt::format("Compression: {} at {} with a {:.0f} dB threshold{}{}.",
                                  kind_of(COMPRESSOR_KINDS, v("ckind")), v.text("ratio"), v("thr"),
                                  v.on("c2_on") ? ", into a second compressor for smoothing" : "",
                                  v("dmix") < 99.0f ? " (parallel blend)" : ""));
    if (v.on("t_on")) tuning_sentences(v, out);
    if (v.on("h_on")) {
        int voices = 0;
        for (int n = 1; n <= 7; ++n) voices += v.on(fmt::format("hon_{}", n)) ? 1 : 0;
        // The section can be on with none of its voices on, and then nothing is said.
        if (voices > 0) out.push_back(fmt::format("{} harmony voice(s) are stacked under the lead.", voices));
    }
    // The second band is mentioned only when the first is active too.
    if (v.on("ds_on") && v("deess") > 1.0f)
        out.emplace_back(v("deess2") > 1.0f ? "Two de-esser bands tame the sharp S and the thick SH at once."
                                            : "The de-esser tames harsh S sounds.");
    if (v.on("e_on")) tone_sentence(v, out);
    if (v.on("dbl_on") && v("dbl") > 5.0f)
        out.push_back(fmt::format("Doubles widen it ({:.0f}%).", v("dbl")));
    // Either the delay amount or the tap mix is enough to report an echo.
    if (v.on("dly_on") && (v("dly") > 3.0f || v("tapmix") > 3.0f))
        out.push_back(
            fmt::format("Echo on {}{}.", v.text("dlydiv"), v.on("pp") ? " bouncing left/right" : ""));
    if (v.on("rev_on") && v("rev") > 3.0f)
        out.push_back(fmt::format("{} reverb at {:.0f}%{}.", v.text("revk"), v("rev"),
                                  v("shim") > 5.0f ? " with shimmer" : ""));
    std::vector<std::string> rack;
    // A slot counts when it has a kind above 0 and its own switch is on. Slots are listed in
    // number order, and no section switch is consulted for the rack.
    for (int n = 1; n <= 6; ++n)
        if (v(fmt::format("rkk_{}", n)) > 0.0f && v.on(fmt::format("rko_{}", n)))
            rack.push_back(v.text(fmt::format("rkk_{}", n)));
    if (!rack.empty()) out.push_back(fmt::format("Rack: {}.", fmt::join(rack, " > ")));
    return out;
}

// A non-empty result ends in a space, because the caller puts its next sentence straight after it.
std::string header(const EditorState& state) {
    std::string name;
    if (const auto stored = instance_fields(state).preset_name.read()) name = *stored;
    // The start sound is no preset worth describing, though the bank holds an "Init".
    if (name.empty() || name == "Init") return {};
    if (const FactoryPreset* preset = find_factory_preset(name); preset && !preset->description.empty()) {
        // Trailing dots are cut because the format adds its own, so a description ending in "."
        // does not end in two.
        std::string_view description = preset->description;
        while (description.ends_with('.')) description.remove_suffix(1);
        return fmt::format("{}: {}. ", preset->name, description);
    }
    // Reached by names the bank does not hold and by presets without a description.
    return name + ". ";
}

}  // namespace

std::string explain_chain_text(const EditorState& state) {
    const std::vector<std::string> parts = sentences(Values(state));
    // Tested before the header is built, so a sound with nothing to report gets the fixed text
    // without a preset name.
    if (parts.empty()) return std::string(CLEAN_START);
    return fmt::format("{}Here's what this sound does: {}", header(state), fmt::join(parts, " "));
}

}  // namespace keld
