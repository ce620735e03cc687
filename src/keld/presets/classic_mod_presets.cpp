#include "keld/presets/classic_mod_presets.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "keld/modulation/mod_preset_bank.h"
#include "keld/modulation/shape_library.h"
#include "keld/presets/preset_list_order.h"
#include "keld/records/mod_sources.h"

namespace keld {

namespace {

constexpr std::uint8_t LFO_1 = LFO_SOURCE_IDS[0];
constexpr std::uint8_t LFO_2 = LFO_SOURCE_IDS[1];
constexpr std::uint8_t LFO_3 = LFO_SOURCE_IDS[2];
constexpr std::uint8_t LFO_4 = LFO_SOURCE_IDS[3];
constexpr std::uint8_t LFO_5 = LFO_SOURCE_IDS[4];
constexpr std::uint8_t STEP_SEQ_1 = SEQ_SOURCE_IDS[0];

std::vector<GPoint> named_curve(std::string_view name) {
    for (CurvePreset& preset : curve_presets())
        if (preset.name == name) return std::move(preset.points);
    return {};
}

ModRoute route(std::string_view target, std::uint8_t src, float depth, std::string_view curve = {}) {
    return ModRoute{.target = std::string(target),
                    .src = src,
                    .depth = depth,
                    .curve = curve.empty() ? std::vector<GPoint>{} : named_curve(curve)};
}

// An LFO given whole: synced, not retriggered.
LfoDef synced_lfo(std::uint8_t shape, std::uint8_t div, float hz, std::vector<GPoint> points) {
    return LfoDef{.shape = shape,
                  .sync = true,
                  .div = div,
                  .hz = hz,
                  .phase = 0.0f,
                  .points = std::move(points),
                  .retrig = false};
}
std::vector<GPoint> sine_points() {
    return sine_shape_points(0, 12);
}

// Sequencer 1 plays a ready-made pattern in its first 16 steps, at 1/16.
void step_seq_1_pattern(ModConfig& c, std::string_view pattern, float glide) {
    const auto& presets = step_pattern_presets();
    const auto it = std::ranges::find(presets, pattern, &StepPattern::name);
    SeqDef& seq = c.seq[0];
    std::ranges::copy(it->levels, seq.vals.begin());
    seq.glide = glide;
    seq.div = 13;
}

struct ClassicRow {
    std::string_view name;
    std::string_view desc;
    std::vector<std::string_view> needs;
    std::function<void(ModConfig&)> changes;
};

const std::vector<ClassicRow>& classic_rows() {
    static const std::vector<ClassicRow> rows{
        {"Breathing Reverb",
         "The reverb pulls back while you sing and blooms in the gaps (classic ducked verb).",
         {"s_on", "rev_on"},
         [](ModConfig& c) {
             c.env_release = 250;
             c.routes = {route("rev", SRC_VOCAL_ENVELOPE, -0.25f)};
         }},
        {"Word Throw Echo",
         "Each new word throws a short echo, then it fades before the next line.",
         {"s_on", "dly_on"},
         [](ModConfig& c) {
             c.onset_decay = 450;
             c.routes = {route("dly", SRC_ONSET, 0.35f)};
         }},
        {"Beat-Pumped Space",
         "Reverb and delay duck on every kick from the sidechain beat.",
         {"s_on", "rev_on", "dly_on"},
         [](ModConfig& c) {
             c.routes = {route("rev", SRC_BEAT_FOLLOWER, -0.2f), route("dly", SRC_BEAT_FOLLOWER, -0.2f)};
         }},
        {"Trance Gate 1/16",
         "The vocal chops in a 16th-note trance pattern (Step Seq 1 on the output level).",
         {},
         [](ModConfig& c) {
             step_seq_1_pattern(c, "Trance", 0.08f);
             c.routes = {route("out", STEP_SEQ_1, -0.5f, "Inverted")};
         }},
        {"Rising Build (4 Bars)",
         "Over 4 bars the vocal thins out and the space grows, for a build into a drop.",
         {"s_on", "rev_on", "dly_on"},
         [](ModConfig& c) {
             c.lfo[3] = synced_lfo(SHAPE_RAMP_UP, 0, 0.25f, {{0, 0, 0}, {1, 1, 0}});
             c.routes = {route("hpf", LFO_4, 0.12f, "One Way"), route("rev", LFO_4, 0.2f, "One Way"),
                         route("dly", LFO_4, 0.15f, "One Way")};
         }},
        {"Bright High Notes",
         "Higher notes get more air and presence, lower notes stay warm.",
         {"e_on"},
         [](ModConfig& c) {
             c.routes = {route("air", SRC_PITCH_FOLLOWER, 0.12f), route("pres", SRC_PITCH_FOLLOWER, 0.06f)};
         }},
        {"Grit When Loud",
         "Only the loud, belted notes get extra saturation and distortion.",
         {"e_on", "f_on"},
         [](ModConfig& c) {
             c.routes = {route("drive", SRC_VOCAL_ENVELOPE, 0.3f, "Only Loud"),
                         route("dist", SRC_VOCAL_ENVELOPE, 0.15f, "Only Loud")};
         }},
        {"Lo-Fi Wobble",
         "A slow tape-style wobble: lo-fi breathes and the tone drifts.",
         {"f_on", "e_on"},
         [](ModConfig& c) {
             c.lfo[2] = synced_lfo(SHAPE_SINE, 2, 0.5f, sine_points());
             c.rand_sync = true;
             c.rand_div = 4;
             c.rand_smooth = 1.0f;
             c.routes = {route("lofi", LFO_3, 0.18f, "One Way"), route("tilt", SRC_RANDOM, 0.08f)};
         }},
        {"Wide on the Hook",
         "The vocal gets wider and the doubler grows as the morph dot moves right (Verse -> Hook).",
         {"i_on", "dbl_on"},
         [](ModConfig& c) {
             c.routes = {route("wmid", SRC_MORPH_X, 0.2f), route("dbl", SRC_MORPH_X, 0.3f)};
         }},
        {"Mod Wheel Space",
         "Push the mod wheel for more reverb and echo while you perform.",
         {"s_on", "rev_on", "dly_on"},
         [](ModConfig& c) {
             c.routes = {route("rev", SRC_MOD_WHEEL, 0.4f), route("dly", SRC_MOD_WHEEL, 0.3f)};
         }},
        {"Drifting Chorus",
         "The chorus drifts in and out at random, never the same twice.",
         {"f_on"},
         [](ModConfig& c) {
             c.rand_sync = true;
             c.rand_div = 2;
             c.rand_smooth = 1.0f;
             c.routes = {route("cho", SRC_RANDOM, 0.25f, "One Way")};
         }},
        {"Stutter Ends",
         "The last beat of each bar stutters (Step Seq 1 on the output level).",
         {},
         [](ModConfig& c) {
             step_seq_1_pattern(c, "Stutter End", 0.05f);
             c.routes = {route("out", STEP_SEQ_1, -0.6f, "Inverted")};
         }},
    };
    return rows;
}

ModConfig filled(ModConfig config) {
    mod_config_fill_defaults(config);
    return config;
}

struct ModulationRow {
    std::string_view preset;
    std::function<void(ModConfig&)> apply;
};

const std::array<ModulationRow, 12>& modulation_rows() {
    static const std::array<ModulationRow, 12> rows{{
        {"Breathing Space Lead",
         [](ModConfig& c) {
             c.env_release = 250;
             c.onset_decay = 450;
             c.routes = {route("rev", SRC_VOCAL_ENVELOPE, -0.25f), route("dly", SRC_ONSET, 0.3f)};
         }},
        {"Ad-lib Sweep",
         [](ModConfig& c) {
             c.onset_decay = 400;
             c.lfo[0] = synced_lfo(SHAPE_TRIANGLE, 2, 0.5f, {{0, 0, 0}, {0.5f, 1, 0}, {1, 0, 0}});
             c.routes = {route("hpf", LFO_1, 0.18f), route("dly", SRC_ONSET, 0.3f)};
         }},
        {"Beat Pump Rap", [](ModConfig& c) { c = classic_mod_preset_by_name("Beat-Pumped Space"); }},
        {"Circling Echoes",
         [](ModConfig& c) {
             c.lfo[1] = synced_lfo(SHAPE_SINE, 1, 0.25f, sine_points());
             c.routes = {route("pndl", LFO_2, 0.45f)};
         }},
        {"Trance Gate Hook", [](ModConfig& c) { c = classic_mod_preset_by_name("Trance Gate 1/16"); }},
        {"Stutter Bar Ends", [](ModConfig& c) { c = classic_mod_preset_by_name("Stutter Ends"); }},
        {"Tape Wobble Dream",
         [](ModConfig& c) {
             c = classic_mod_preset_by_name("Lo-Fi Wobble");
             c.lfo[4] = synced_lfo(SHAPE_SINE, 1, 0.25f, sine_points());
             c.routes.push_back(route("cho", LFO_5, 0.15f, "One Way"));
         }},
        {"Build to the Drop", [](ModConfig& c) { c = classic_mod_preset_by_name("Rising Build (4 Bars)"); }},
        {"Bright High Notes", [](ModConfig& c) { c = classic_mod_preset_by_name("Bright High Notes"); }},
        {"Belt Grit",
         [](ModConfig& c) {
             c.routes = {route("drive", SRC_VOCAL_ENVELOPE, 0.3f, "Only Loud"),
                         route("dist", SRC_VOCAL_ENVELOPE, 0.15f, "Only Loud")};
         }},
        {"Mod Wheel Performer",
         [](ModConfig& c) {
             c.routes = {route("rev", SRC_MOD_WHEEL, 0.4f), route("dly", SRC_MOD_WHEEL, 0.3f),
                         route("drive", SRC_AFTERTOUCH, 0.25f), route("air", SRC_PITCH_BEND, 0.1f)};
         }},
        {"Drifting Chorus Pad",
         [](ModConfig& c) {
             c = classic_mod_preset_by_name("Drifting Chorus");
             c.routes.push_back(route("dbl", SRC_RANDOM, 0.15f, "One Way"));
         }},
    }};
    return rows;
}

}  // namespace

std::vector<ModPreset> make_classic_mod_presets() {
    std::vector<ModPreset> list;
    list.reserve(1 + classic_rows().size() + FACTORY_MOD_PRESET_COUNT);
    list.push_back(ModPreset{.name = "INIT",
                             .desc = "No modulation: every source and routing cleared, a clean start.",
                             .cfg = mod_config_default(),
                             .needs = {},
                             .category = ""});
    for (const ClassicRow& row : classic_rows()) {
        ModConfig cfg = mod_config_default();
        row.changes(cfg);
        list.push_back(ModPreset{.name = std::string(row.name),
                                 .desc = std::string(row.desc),
                                 .cfg = std::move(cfg),
                                 .needs = {row.needs.begin(), row.needs.end()},
                                 .category = "CLASSICS"});
    }
    std::vector<std::string> taken;
    for (const ModPreset& p : list) taken.push_back(p.name);
    std::ranges::move(factory_mod_presets(taken), std::back_inserter(list));
    std::ranges::stable_sort(list.begin() + 1, list.end(), name_less, &ModPreset::name);
    return list;
}

const std::vector<ModPreset>& classic_mod_presets() {
    // A function-local static is built once, under the language's own once-only guard.
    static const std::vector<ModPreset> list = make_classic_mod_presets();
    return list;
}

ModConfig classic_mod_preset_by_name(std::string_view name) {
    const auto& list = classic_mod_presets();
    const auto it = std::ranges::find(list, name, &ModPreset::name);
    return filled(it == list.end() ? mod_config_default() : it->cfg);
}

std::optional<ModConfig> factory_preset_modulation(std::string_view name) {
    const auto& rows = modulation_rows();
    const auto it = std::ranges::find(rows, name, &ModulationRow::preset);
    if (it == rows.end()) return std::nullopt;
    ModConfig config = filled(mod_config_default());
    it->apply(config);
    return filled(std::move(config));
}

}  // namespace keld
