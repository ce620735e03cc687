/*
 * Builds the factory modulation presets from constant tables: some by crossing a category's
 * templates with its targets, others from rows written out by hand. factory_mod_presets walks the
 * categories in table order; each combination starts from a filled default config, apply_mod_tweak
 * writes the template's settings into it and returns a source id, and make_mod_route ties that
 * source to the target. Categories with a post step are first built in a list of their own, so
 * that the step touches nothing else. Positions in the tables matter, since they decide which
 * slot, partner and pattern a preset gets.
 */
#include "keld/modulation/mod_preset_bank.h"

// Index
// - [SECTION] Targets
// - [SECTION] Template categories
// - [SECTION] LAYERED MOTION and GENRE MOTION tables
// - [SECTION] Building blocks
// - [SECTION] Post steps
// - [SECTION] The bank

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "keld/modulation/shape_library.h"
#include "keld/records/mod_sources.h"

namespace keld {

namespace {

// [SECTION] Targets

constexpr std::array<ModTarget, 42> TARGETS{{
    {"air", "Air", "the air (top end)", {"e_on"}, 0.14f},
    {"tilt", "Tilt", "the tone tilt", {"e_on"}, 0.12f},
    {"drive", "Drive", "the saturation", {"e_on"}, 0.25f},
    {"cho", "Chorus", "the chorus", {"f_on"}, 0.25f},
    {"pha", "Phaser", "the phaser", {"f_on"}, 0.3f},
    {"lofi", "Lo-Fi", "the lo-fi", {"f_on"}, 0.2f},
    {"exc", "Sparkle", "the exciter", {"e_on"}, 0.25f},
    {"pres", "Presence", "the presence", {"e_on"}, 0.1f},
    {"ens", "Ensemble", "the ensemble", {"f_on"}, 0.25f},
    {"low", "Warmth", "the low warmth", {"e_on"}, 0.12f},
    {"dist", "Distortion", "the distortion", {"f_on"}, 0.2f},
    {"chodep", "Chorus Depth", "the chorus depth", {"f_on"}, 0.3f},
    {"sweepd", "Echo Sweep", "the echo filter sweep", {"s_on", "dly_on"}, 0.3f},
    {"out", "Level", "the vocal level", {}, -0.55f},
    {"out", "Level", "the output level", {}, 0.25f},
    {"dly", "Echo", "the echo", {"s_on", "dly_on"}, 0.25f},
    {"rev", "Reverb", "the reverb", {"s_on", "rev_on"}, 0.22f},
    {"dbl", "Doubles", "the doubles", {"dbl_on"}, 0.3f},
    {"hmix", "Harmony", "the harmony level", {"h_on"}, 0.25f},
    {"wmid", "Width", "the stereo width", {"i_on"}, 0.18f},
    {"shim", "Shimmer", "the shimmer", {"s_on", "rev_on"}, 0.3f},
    {"formant", "Formant", "the formant (throat size)", {"t_on"}, 0.08f},
    {"rpre", "Pre-Delay", "the reverb pre-delay", {"s_on", "rev_on"}, 0.25f},
    {"dlyfb", "Feedback", "the echo feedback", {"s_on", "dly_on"}, 0.2f},
    {"hpf", "Thin-Out", "the low cut", {"c_on"}, 0.14f},
    {"rsize", "Room", "the room size", {"s_on", "rev_on"}, 0.3f},
    {"rdamp", "Dark Verb", "the reverb's darkness", {"s_on", "rev_on"}, 0.3f},
    {"dlytone", "Echo Tone", "the echo tone", {"s_on", "dly_on"}, 0.25f},
    {"pndl", "Echo Pan", "the echo's place in the stereo", {"s_on", "dly_on"}, 0.45f},
    {"revwid", "Verb Width", "the reverb width", {"s_on", "rev_on"}, 0.3f},
    {"outpan", "Position", "the vocal's place left / right", {}, 0.35f},
    {"whigh", "Top Width", "the width of the top end", {"i_on"}, 0.2f},
    {"spread", "Spread", "the spread", {"i_on"}, 0.2f},
    {"haas", "Haas", "the Haas widening", {"i_on"}, 0.2f},
    {"dblrnd", "Loose Doubles", "how loose the doubles are", {"dbl_on"}, 0.3f},
    {"apd", "Auto-Pan Depth", "the auto-pan depth", {"i_on"}, 0.3f},
    {"distdrv", "Dirt", "the distortion drive", {"f_on"}, 0.25f},
    {"vibd", "Vibrato", "the vibrato depth", {"t_on"}, 0.25f},
    {"arpmix", "Arp Level", "the arp level", {"arp_on"}, 0.3f},
    {"arptone", "Arp Tone", "the arp tone", {"arp_on"}, 0.3f},
    {"arpgat", "Arp Length", "the arp note length", {"arp_on"}, 0.3f},
    {"arpspr", "Arp Spread", "the arp stereo spread", {"arp_on"}, 0.4f},
}};

// The first row with this id: "out" is the gates' form. An unknown id fails the build.
consteval ModTarget tg(std::string_view id) {
    for (const ModTarget& t : TARGETS)
        if (t.id == id) return t;
    // Reaching std::unreachable is undefined behaviour, which a constant evaluation may not
    // contain; that is what turns a misspelt id into a compile error.
    std::unreachable();
}
// Row 14 shares the id "out" with row 13, so tg() cannot reach it and it is taken by index. It
// differs in depth, 0.25 against -0.55, and in phrase. The assert below catches a row added or
// removed above it.
constexpr ModTarget OUT_BEAT = TARGETS[14];
static_assert(TARGETS[14].id == "out" && TARGETS[14].phrase == "the output level");

// [SECTION] Template categories

constexpr ModTemplate lfo(std::string_view name, std::uint8_t shape, std::uint8_t div,
                          std::string_view desc) {
    // src keeps its default because the source is not known yet: apply_mod_tweak picks the LFO
    // slot when the preset is built. div has to agree with the words in desc, where 2 goes with
    // one bar, 4 with a half note and 7 with a beat.
    return {.name = name, .desc = desc, .kind = TweakKind::lfo, .shape = shape, .div = div};
}
constexpr ModTemplate step(std::string_view name, std::string_view pattern, float glide, std::uint8_t div,
                           std::string_view desc) {
    // The step count is not stored here: set_step_pattern takes it from the length of the pattern.
    // The template holds a view, so the text must outlive it, as the string literals in the tables
    // do.
    return {
        .name = name, .desc = desc, .kind = TweakKind::step, .div = div, .pattern = pattern, .glide = glide};
}
constexpr ModTemplate fixed(std::string_view name, std::uint8_t src, void (*fields)(ModConfig&),
                            std::string_view desc) {
    // src is a source id here and is used as it stands. fields is a plain function pointer, which
    // the lambdas convert to because they capture nothing; nullptr leaves the config as it is.
    return {.name = name, .desc = desc, .kind = TweakKind::fixed, .src = src, .fields = fields};
}

// Each desc is a verb phrase without capital or full stop, because build_mod_preset_category puts
// it behind the source name and adds the stop. With 16 templates and 13 targets, the first pass
// pairs Sine Sway with Air, Triangle Drift with Tilt and, after the wrap, Sample & Hold with Air
// again.
constexpr std::array LFO_SWEEP_TEMPLATES{
    lfo("Sine Sway", SHAPE_SINE, 2, "sways it in a smooth sine, one bar per cycle"),
    lfo("Triangle Drift", SHAPE_TRIANGLE, 4,
        "drifts it up and down in a straight-line triangle every half note"),
    lfo("Saw Climb", SHAPE_RAMP_UP, 7, "climbs it with a rising ramp each beat, then snaps back"),
    lfo("Saw Fall", SHAPE_RAMP_DOWN, 4, "drops it with a falling ramp every half note"),
    lfo("Square Flip", SHAPE_SQUARE, 7, "flips it between two settings every quarter note"),
    lfo("Pulse Kick", SHAPE_PULSE, 7, "kicks it up for a short pulse each beat"),
    lfo("Stair Step", SHAPE_STAIRS, 2, "walks it up in four stairs every bar"),
    lfo("Exp Swell", SHAPE_EXP_RISE, 2, "swells it slowly, then fast, every bar"),
    lfo("Exp Snap", SHAPE_EXP_FALL, 7, "snaps it up and lets it fall away each beat"),
    lfo("Half-Sine Breath", SHAPE_HALF_SINE, 4, "breathes it in rounded bumps every half note"),
    lfo("Ball Bounce", SHAPE_BALL_BOUNCE, 2, "bounces it like a dropped ball every bar"),
    lfo("Trapezoid Hold", SHAPE_TRAPEZOID, 4, "lifts it, holds it and lets it down every half note"),
    lfo("Random Glide", SHAPE_RANDOM_SMOOTH, 2,
        "glides it to a new random place twice a cycle (the same each playback)"),
    lfo("Sample & Hold", SHAPE_SAMPLE_HOLD, 4, "jumps it to random steps in 8ths (the same each playback)"),
    lfo("Triplet Stairs", SHAPE_TRIPLET_STEPS, 4, "steps it in three stairs every half note"),
    lfo("Fast Triplet Wave", SHAPE_SINE, 11, "ripples it with a triplet sine"),
};
// The order counts: template t meets target (t + pass) mod 13, so moving an entry changes the
// pairs and, where MOD_CATEGORY_SIZE ends the list early, also which pairs exist at all.
constexpr std::array LFO_SWEEP_TARGETS{tg("air"),  tg("tilt"),   tg("drive"), tg("cho"), tg("pha"),
                                       tg("lofi"), tg("exc"),    tg("pres"),  tg("ens"), tg("low"),
                                       tg("dist"), tg("chodep"), tg("sweepd")};

// The pattern length is the step count: 16 for Trance Gate, 12 for Triplet Gate. Each character is
// one step, read by pattern_step_values, so "xooox." starts 1, 0.5, 0.5, 0.5, 1, 0.
constexpr std::array RHYTHM_GATE_TEMPLATES{
    step("Trance Gate", "x.xx.xx.x.xx.x.x", 0.06f, 13, "chops it in a 16th trance pattern"),
    step("Half-Time Chop", "x...x.x.x...x.x.", 0.05f, 13, "chops it on a half-time groove"),
    step("Off-Beat Pump", "..x...x...x...x.", 0.1f, 13, "lets it through on the off-beats"),
    step("Stutter Tail", "xxxxxxxxxxxx.x.x", 0.04f, 13, "stutters it at the end of each bar"),
    step("Dotted Gate", "x..x..x..x..x..x", 0.05f, 13, "gates it on a dotted-8th rhythm"),
    step("Triplet Gate", "x.xx.xx.xx.x", 0.05f, 14, "gates it in 16th triplets"),
    step("Accent Groove", "xooox.oox.ooxoox", 0.08f, 13,
         "accents it on a busy groove with softer ghost steps"),
    step("Reggaeton Chop", "x..x..x.x..x..x.", 0.05f, 13, "chops it on the dembow rhythm"),
    step("Four Floor Gate", "xx..xx..xx..xx..", 0.06f, 13, "opens it on every quarter note"),
    step("Glitch Steps", "x.x..xx.x.xxx..x", 0.0f, 15, "glitches it in 32nd steps"),
    step("Swing Gate", "x.-x.-x.-x.-x.-x", 0.05f, 13, "gates it with a swung 16th feel"),
    step("Long Short Gate", "xxxxxx..xx..x...", 0.08f, 13, "opens it long, then short, every bar"),
};
// tg("out") brings the one negative depth in this list, -0.55, and gate_curve later gives its
// routes the Inverted curve. The two belong together; the other targets keep their positive depth
// and the curve from make_mod_route.
constexpr std::array RHYTHM_GATE_TARGETS{tg("out"),  tg("dly"), tg("rev"), tg("dist"),
                                         tg("lofi"), tg("pha"), tg("dbl"), tg("hmix")};

// These names steer voice_shaping, which looks for the prefixes "Sing-Ducked", "Whisper",
// "Low-Note" and "Loud". Renaming such a template without changing the prefix there silently drops
// its sign or curve.
constexpr std::array VOICE_FOLLOW_TEMPLATES{
    fixed(
        "Sing-Ducked", SRC_VOCAL_ENVELOPE, [](ModConfig& c) { c.env_release = 260; },
        "pulls it back while you sing; it blooms in the gaps"),
    fixed(
        "Loud-Opened", SRC_VOCAL_ENVELOPE, [](ModConfig& c) { c.env_attack = 8; },
        "opens it only on loud, belted notes"),
    fixed(
        "Word-Hit", SRC_ONSET, [](ModConfig& c) { c.onset_decay = 380; },
        "hits it at the start of every word, then fades"),
    fixed(
        "High-Note", SRC_PITCH_FOLLOWER,
        [](ModConfig& c) {
            c.pitch_lo = 52;
            c.pitch_hi = 76;
        },
        "raises it the higher you sing"),
    fixed(
        "Low-Note", SRC_PITCH_FOLLOWER,
        [](ModConfig& c) {
            // The same width of 24 as High-Note, moved down by 7. The range alone does not favour
            // low notes: that comes from the Inverted curve which voice_shaping puts on the route,
            // as it does for Whisper-Opened.
            c.pitch_lo = 45;
            c.pitch_hi = 69;
        },
        "raises it on your lower notes (set by the curve)"),
    fixed(
        "Whisper-Opened", SRC_VOCAL_ENVELOPE,
        [](ModConfig& c) {
            c.env_floor = -55;
            c.env_ceil = -20;
        },
        "opens it on soft parts (quiet = more)"),
    fixed(
        "Syllable", SRC_ONSET,
        [](ModConfig& c) {
            c.onset_sens = -40;
            c.onset_attack = 1;
            c.onset_decay = 140;
        },
        "flicks it on every syllable with a fast rise and fall"),
};
// Seven templates against 12 targets: pass 0 covers the first seven targets, pass 1 starts at
// "dly", and 12 passes give at most 84 pairs, fewer if MOD_CATEGORY_SIZE is reached first.
constexpr std::array VOICE_FOLLOW_TARGETS{tg("rev"),  tg("dly"),  tg("air"),     tg("drive"),
                                          tg("dbl"),  tg("wmid"), tg("pres"),    tg("shim"),
                                          tg("dist"), tg("hmix"), tg("formant"), tg("exc")};

// ducking() selects by the words "Ducked" and "Pump" in the preset name, so Kick-Ducked and the
// three Pump rows get a negative depth, while Kick-Punched and Groove-Riding keep the positive
// depth of their target.
constexpr std::array BEAT_SYNC_TEMPLATES{
    fixed(
        "Kick-Ducked", SRC_BEAT_FOLLOWER, [](ModConfig& c) { c.beat_release = 140; },
        "ducks it on every kick from the sidechain beat"),
    fixed(
        "Kick-Punched", SRC_BEAT_FOLLOWER,
        [](ModConfig& c) {
            c.beat_attack = 1;
            c.beat_release = 90;
        },
        "punches it up on every kick from the sidechain beat"),
    lfo("Quarter Pump", SHAPE_EXP_FALL, 7, "pumps it on every beat like a sidechain (no beat input needed)"),
    lfo("Eighth Pump", SHAPE_EXP_FALL, 10, "pumps it in 8ths"),
    lfo("Half Pump", SHAPE_EXP_FALL, 4, "pumps it slowly on every half note"),
    fixed(
        "Groove-Riding", SRC_BEAT_FOLLOWER,
        [](ModConfig& c) {
            c.beat_attack = 20;
            c.beat_release = 400;
        },
        "rides the beat's loudness smoothly"),
};
// OUT_BEAT and not tg("out"), so that an unducked template on the level starts from 0.25 instead
// of the gates' -0.55. For the ducked and pumping ones the depth is replaced by PUMPED_OUT_DEPTH.
constexpr std::array BEAT_SYNC_TARGETS{tg("rev"), tg("dly"),  tg("wmid"), OUT_BEAT,    tg("dbl"),
                                       tg("air"), tg("shim"), tg("rpre"), tg("dlyfb"), tg("cho")};

// The one category in pair mode, so these texts go through plural_text: "slams it up and lets it
// fall over a bar" becomes "slams them up and lets them fall over a bar". Write "it" with a space
// on both sides, or it stays singular.
constexpr std::array BUILD_TEMPLATES{
    lfo("4-Bar Build", SHAPE_EXP_RISE, 0, "builds it over 4 bars, then resets for the drop"),
    lfo("2-Bar Riser", SHAPE_RAMP_UP, 1, "rises it over 2 bars"),
    lfo("1-Bar Lift", SHAPE_EXP_RISE, 2, "lifts it over each bar"),
    lfo("4-Bar Fade", SHAPE_RAMP_DOWN, 0, "fades it out over 4 bars"),
    lfo("2-Bar Stair Build", SHAPE_STAIRS, 1, "steps it up in four stairs over 2 bars"),
    lfo("Drop Snap", SHAPE_EXP_FALL, 2, "slams it up and lets it fall over a bar"),
};
// The partner of a target sits three entries further on, wrapping at the end: "hpf" goes with
// "wmid", and "rsize" at index 9 with "dly" at index 2.
constexpr std::array BUILD_TARGETS{tg("hpf"),  tg("rev"),   tg("dly"),  tg("wmid"), tg("air"),
                                   tg("shim"), tg("dlyfb"), tg("dist"), tg("pha"),  tg("rsize")};

constexpr std::array SPACE_TEMPLATES{
    lfo("Breathing", SHAPE_SINE, 1, "breathes it with a slow sine over 2 bars"),
    lfo("Pulsing", SHAPE_HALF_SINE, 7, "pulses it every beat"),
    lfo("Wandering", SHAPE_RANDOM_SMOOTH, 1, "wanders it at random, smoothly"),
    step("Stepped", "x.o.-.o.x.o.-.xo", 0.25f, 13, "steps it through a 16th pattern"),
    fixed(
        "Word-Thrown", SRC_ONSET, [](ModConfig& c) { c.onset_decay = 500; }, "throws it on every new word"),
    lfo("Tidal", SHAPE_TRAPEZOID, 2, "rolls it in and out with a rounded trapezoid every bar"),
};
constexpr std::array SPACE_TARGETS{tg("rev"),  tg("rsize"),  tg("rdamp"), tg("rpre"),
                                   tg("shim"), tg("dly"),    tg("dlyfb"), tg("dlytone"),
                                   tg("pndl"), tg("sweepd"), tg("revwid")};

constexpr std::array STEREO_TEMPLATES{
    lfo("Auto-Pan", SHAPE_SINE, 2, "pans it left and right every bar"),
    lfo("Quick Pan", SHAPE_TRIANGLE, 10, "pans it in 8th-note triangles"),
    lfo("Hard Flip", SHAPE_SQUARE, 7, "flips it hard every beat"),
    lfo("Random Place", SHAPE_SAMPLE_HOLD, 10, "drops it somewhere new every 8th (the same each playback)"),
    lfo("Slow Orbit", SHAPE_SINE, 0, "circles it over 4 bars"),
    fixed("Hook Morph", SRC_MORPH_X, nullptr, "follows the morph dot left (verse) to right (hook)"),
    fixed("Morph Height", SRC_MORPH_Y, nullptr, "follows the morph dot top to bottom"),
};
constexpr std::array STEREO_TARGETS{tg("outpan"), tg("wmid"), tg("whigh"),  tg("spread"), tg("haas"),
                                    tg("pndl"),   tg("dbl"),  tg("dblrnd"), tg("apd")};

constexpr std::array LOFI_TEMPLATES{
    fixed(
        "Tape Wobble", SRC_RANDOM,
        [](ModConfig& c) {
            // Glitch Jump sets the same three fields, with 13 and 0 in place of 4 and 1. They
            // belong to the whole config, so a preset can carry just one such setting for the
            // Random source.
            c.rand_sync = true;
            c.rand_div = 4;
            c.rand_smooth = 1;
        },
        "wobbles it slowly at random like old tape"),
    fixed(
        "Glitch Jump", SRC_RANDOM,
        [](ModConfig& c) {
            c.rand_sync = true;
            c.rand_div = 13;
            c.rand_smooth = 0;
        },
        "jumps it to random values every 16th"),
    lfo("Crunch Steps", SHAPE_SAMPLE_HOLD, 7, "steps it through sample-and-hold crunch"),
    lfo("Warble", SHAPE_SINE, 14, "warbles it with a fast triplet sine"),
    step("Bitcrush Rhythm", "x-o-x--ox-o-x-ox", 0.0f, 13, "crunches it on a stepped rhythm"),
    lfo("Vinyl Drift", SHAPE_RANDOM_SMOOTH, 1, "drifts it smoothly at random over 2 bars"),
};
constexpr std::array LOFI_TARGETS{tg("lofi"), tg("drive"), tg("dist"),    tg("distdrv"), tg("cho"), tg("pha"),
                                  tg("low"),  tg("tilt"),  tg("dlytone"), tg("ens"),     tg("vibd")};

// Shared by the CC templates: the source name that the builder puts in front of the text is what
// tells their descriptions apart.
constexpr std::string_view CC_DESC =
    "follows a knob or fader on your controller (pick its CC number in the MOD panel)";
constexpr ModTemplate cc(std::string_view name, std::uint8_t k) {
    // src holds an index counted from 0, not a source id; apply_mod_tweak looks it up in
    // CC_SOURCE_IDS. "CC 1" is therefore index 0.
    return {.name = name, .desc = CC_DESC, .kind = TweakKind::cc, .src = k};
}
constexpr ModTemplate macro(std::string_view name, std::uint8_t k) {
    // As in cc(), src is an index, here into MACRO_SOURCE_IDS, so "Macro 8" carries 7. The kind
    // must stay macro, or that 7 would be read as a source id.
    return {.name = name, .desc = "follows the macro knob", .kind = TweakKind::macro, .src = k};
}
// None of these templates writes to the config; they differ in the source alone. With 20 of them
// against 11 targets, pass 0 wraps once: Mod Wheel and CC 8 both begin on Reverb.
constexpr std::array PERFORMANCE_TEMPLATES{
    fixed("Mod Wheel", SRC_MOD_WHEEL, nullptr, "follows the mod wheel"),
    fixed("Aftertouch", SRC_AFTERTOUCH, nullptr, "follows how hard you press (aftertouch)"),
    fixed("Velocity", SRC_MIDI_VELOCITY, nullptr, "follows how hard the last note was played"),
    fixed("Pitch Bend", SRC_PITCH_BEND, nullptr, "follows the pitch bend wheel"),
    cc("CC 1", 0),
    cc("CC 2", 1),
    cc("CC 3", 2),
    cc("CC 4", 3),
    cc("CC 5", 4),
    cc("CC 6", 5),
    cc("CC 7", 6),
    cc("CC 8", 7),
    macro("Macro 1", 0),
    macro("Macro 2", 1),
    macro("Macro 3", 2),
    macro("Macro 4", 3),
    macro("Macro 5", 4),
    macro("Macro 6", 5),
    macro("Macro 7", 6),
    macro("Macro 8", 7),
};
constexpr std::array PERFORMANCE_TARGETS{tg("rev"),     tg("dly"),  tg("drive"), tg("air"),
                                         tg("wmid"),    tg("lofi"), tg("shim"),  tg("dbl"),
                                         tg("formant"), tg("hpf"),  tg("cho")};

// The step patterns end up in rows 5 to 8, where arp_step_move copies them after the build.
// Arp-Gated and Arp-Pitched get "arp_on" added to their needs there, because a target such as the
// echo does not ask for it.
constexpr std::array ARP_TEMPLATES{
    fixed("Arp-Gated", SRC_ARP_GATE, nullptr, "opens it on every KELD ARP note"),
    fixed("Arp-Pitched", SRC_ARP_NOTE, nullptr, "rises it with higher KELD ARP notes"),
    step("Chop Pattern", "x.x.xx.x..x.xx..", 0.02f, 13, "chops it on a vocal-chop rhythm"),
    step("Arp Accent", "x---x---x---x---", 0.1f, 13, "accents every fourth step"),
    step("Triplet Chop", "x.xx.x", 0.03f, 11, "chops it in 8th triplets"),
};
constexpr std::array ARP_TARGETS{tg("arpmix"), tg("arptone"), tg("arpgat"), tg("arpspr"), tg("dly"),
                                 tg("rev"),    tg("dist"),    tg("lofi"),   tg("wmid")};

// What a category does to its own list before it joins the bank.
enum class PostStep : std::uint8_t { none, gate_curve, voice_shaping, ducking, pan_curves, arp_step_move };

// apart and post belong together: factory_mod_presets runs a post step only on a list built apart.
// The steps select by name, target or source, so on the shared bank ducking() would also match
// "Off-Beat Pump Echo" from RHYTHM GATES and turn its depth negative. A list of its own also
// starts the slot numbers from 0 instead of from the size of the bank.
struct TemplateCategory {
    std::string_view name;
    std::span<const ModTemplate> templates;
    std::span<const ModTarget> targets;
    bool pair_mode;
    bool apart;  // built into a list of its own, finished by the post step, then appended
    PostStep post;
};

// This is the order of the bank, and it affects the content too. Names are remembered across
// categories, so the earlier one keeps a name that two would make, and the size of the bank so far
// sets the first slot number of a category that is not built apart.
const std::array<TemplateCategory, 10> TEMPLATE_CATEGORIES{{
    {"LFO SWEEPS", LFO_SWEEP_TEMPLATES, LFO_SWEEP_TARGETS, false, false, PostStep::none},
    {"RHYTHM GATES", RHYTHM_GATE_TEMPLATES, RHYTHM_GATE_TARGETS, false, true, PostStep::gate_curve},
    {"VOICE FOLLOW", VOICE_FOLLOW_TEMPLATES, VOICE_FOLLOW_TARGETS, false, true, PostStep::voice_shaping},
    {"BEAT SYNC", BEAT_SYNC_TEMPLATES, BEAT_SYNC_TARGETS, false, true, PostStep::ducking},
    {"BUILDS & DROPS", BUILD_TEMPLATES, BUILD_TARGETS, true, false, PostStep::none},
    {"SPACE & ECHO", SPACE_TEMPLATES, SPACE_TARGETS, false, false, PostStep::none},
    {"STEREO MOTION", STEREO_TEMPLATES, STEREO_TARGETS, false, true, PostStep::pan_curves},
    {"LO-FI & TEXTURE", LOFI_TEMPLATES, LOFI_TARGETS, false, false, PostStep::none},
    {"PERFORMANCE MIDI", PERFORMANCE_TEMPLATES, PERFORMANCE_TARGETS, false, false, PostStep::none},
    {"ARP & CHOPS", ARP_TEMPLATES, ARP_TARGETS, false, true, PostStep::arp_step_move},
}};

// [SECTION] LAYERED MOTION and GENRE MOTION tables

constexpr std::uint8_t lfo_src(int number) {
    // Numbers count from 1, as in the preset texts: lfo_src(9) reads index 8, the slot
    // layered_preset fills from the first entry of LAYERED_LFO_SHAPES. A 0 would turn into a huge
    // index, so number has to lie between 1 and the LFO count.
    return LFO_SOURCE_IDS[static_cast<std::size_t>(number - 1)];
}
constexpr std::uint8_t seq_src(int number) {
    // Counts from 1 like lfo_src: seq_src(5) is index 4, the row that takes the first of
    // LAYERED_SEQ_PATTERNS.
    return SEQ_SOURCE_IDS[static_cast<std::size_t>(number - 1)];
}

// The depth is given per route and does not come from TARGETS: "air" has 0.1 in Living Room
// against 0.14 in the table. Layered rows pass the target id on as written, without the
// compile-time check of tg().
struct RouteRow {
    std::string_view target;
    std::uint8_t src;
    float depth;
};
// needs is written by hand, while the generated presets collect theirs from the targets. A route
// added to a row therefore has to bring the ids its target lists in TARGETS, such as "s_on" and
// "dly_on" for the echo.
struct LayeredRow {
    std::string_view name;
    std::vector<RouteRow> routes;
    std::vector<std::string_view> needs;
    std::string_view desc;
};

// Settings every LAYERED MOTION preset shares: LFO 9..16 and Step Seq 5..8.
constexpr std::array<std::uint8_t, 8> LAYERED_LFO_SHAPES{SHAPE_BALL_BOUNCE, SHAPE_EXP_FALL, SHAPE_RAMP_UP,
                                                         SHAPE_RAMP_DOWN,   SHAPE_STAIRS,   SHAPE_PULSE,
                                                         SHAPE_SQUARE,      SHAPE_SINE};
// Read with the same index as the shapes: entry 0 is LFO 9 (ball bounce, div 2), entry 7 is LFO 16
// (sine, div 0). Changing an entry changes each layered preset that routes this LFO.
constexpr std::array<std::uint8_t, 8> LAYERED_LFO_DIVS{2, 7, 1, 4, 2, 7, 10, 0};
// Entry 0 belongs to Step Seq 5 and entry 3 to Step Seq 8. Each has 16 characters and so gives 16
// steps.
constexpr std::array<std::string_view, 4> LAYERED_SEQ_PATTERNS{"x..xx..xx..x.x.x", "xxxx....xx..x...",
                                                               "x.o.x.o.xxoox.o.", "o-x-o-x-o-x-xoxo"};
constexpr float LAYERED_RAND_SMOOTH = 0.6f;

// The rows hold vectors, which a constexpr table cannot keep, so they are built on the first call
// and stay until the program ends. Later calls return the same object, which keeps references to
// its rows valid.
const std::vector<LayeredRow>& layered_rows() {
    static const std::vector<LayeredRow> rows{
        {"Living Room",
         {{"rev", lfo_src(9), 0.2f}, {"dly", SRC_ONSET, 0.25f}, {"air", SRC_PITCH_FOLLOWER, 0.1f}},
         {"s_on", "rev_on", "dly_on", "e_on"},
         "Reverb breathes on LFO 9, the echo follows each word and the air rises with your high notes."},
        {"Galaxy Drift",
         {{"wmid", lfo_src(10), 0.18f}, {"shim", lfo_src(11), 0.3f}, {"cho", SRC_RANDOM, 0.2f}},
         {"i_on", "s_on", "rev_on", "f_on"},
         "LFO 10 and 11 move width and shimmer out of step; random drifts the chorus."},
        {"Pulse Machine",
         {{"out", seq_src(5), -0.5f}, {"dly", lfo_src(12), -0.25f}},
         {"s_on", "dly_on"},
         "Step Seq 5 gates the level while LFO 12 pumps the echo."},
        {"Club Vocal",
         {{"rev", SRC_BEAT_FOLLOWER, -0.2f}, {"dly", SRC_BEAT_FOLLOWER, -0.2f}, {"air", lfo_src(13), 0.1f}},
         {"s_on", "rev_on", "dly_on", "e_on"},
         "The kick ducks the space and LFO 13 opens the air on every beat."},
        {"Haunted Hall",
         {{"formant", lfo_src(14), 0.06f}, {"rsize", lfo_src(15), 0.3f}, {"rev", SRC_VOCAL_ENVELOPE, -0.2f}},
         {"t_on", "s_on", "rev_on"},
         "LFO 14 wanders the formant, LFO 15 rolls the room and the reverb grows on soft parts."},
        {"Robot Talk",
         {{"formant", seq_src(6), 0.1f}, {"lofi", lfo_src(16), 0.25f}},
         {"t_on", "f_on"},
         "Step Seq 6 steps the formant and LFO 16 crunches the lo-fi in sample-and-hold."},
        {"Wide Awake",
         {{"dbl", SRC_VOCAL_ENVELOPE, 0.3f}, {"wmid", lfo_src(9), 0.15f}, {"whigh", lfo_src(10), 0.18f}},
         {"dbl_on", "i_on"},
         "Doubles open on loud notes while LFO 9 and 10 sway the width and top width."},
        {"Neon Shimmer",
         {{"shim", SRC_PITCH_FOLLOWER, 0.3f}, {"pha", lfo_src(11), 0.25f}, {"dlyfb", seq_src(7), 0.2f}},
         {"s_on", "rev_on", "f_on", "dly_on"},
         "Shimmer follows the high notes, the phaser rides LFO 11, echo feedback steps on Seq 7."},
        {"Tape Machine",
         {{"lofi", SRC_RANDOM, 0.2f}, {"tilt", lfo_src(12), 0.1f}, {"drive", SRC_ONSET, 0.2f}},
         {"f_on", "e_on"},
         "Random tape wobble on lo-fi, a slow drift on the tone tilt and saturation on every word."},
        {"Rain Echo",
         {{"pndl", lfo_src(12), 0.45f}, {"dlytone", seq_src(8), 0.3f}},
         {"s_on", "dly_on"},
         "Echo pan jumps on LFO 12 (sample & hold) while Seq 8 steps the echo tone."},
        {"Big Hook Stack",
         {{"dbl", SRC_MORPH_X, 0.35f}, {"hmix", SRC_MORPH_X, 0.3f}, {"wmid", SRC_MORPH_X, 0.2f}},
         {"dbl_on", "h_on", "i_on"},
         "Morph to the right for doubles, harmony and width all together."},
        {"Under Water",
         {{"tilt", lfo_src(13), 0.14f}, {"chodep", lfo_src(14), 0.3f}, {"rdamp", lfo_src(15), 0.3f}},
         {"e_on", "f_on", "s_on", "rev_on"},
         "LFO 13 sweeps the tone dark and light, the chorus deepens on LFO 14, reverb damps on LFO 15."},
        {"Heartbeat",
         {{"out", seq_src(5), -0.35f}, {"rev", lfo_src(16), 0.2f}},
         {"s_on", "rev_on"},
         "A double-thump pattern on Seq 5 pumps the level; LFO 16 breathes the reverb."},
        {"Storm Front",
         {{"dist", SRC_RANDOM, 0.2f}, {"outpan", lfo_src(9), 0.3f}, {"dlyfb", SRC_BEAT_FOLLOWER, 0.2f}},
         {"f_on", "s_on", "dly_on"},
         "Random jumps on distortion, LFO 9 on pan and the beat on feedback."},
        {"Choir Swell",
         {{"hmix", lfo_src(10), 0.3f}, {"shim", lfo_src(10), 0.25f}, {"rev", SRC_VOCAL_ENVELOPE, 0.15f}},
         {"h_on", "s_on", "rev_on"},
         "Harmony and shimmer swell over a bar on LFO 10 (exp rise) and grow on loud notes."},
        {"Glass Air",
         {{"air", seq_src(6), 0.14f}, {"exc", lfo_src(11), 0.25f}, {"pres", SRC_PITCH_FOLLOWER, 0.08f}},
         {"e_on"},
         "Air on Seq 6, sparkle on LFO 11 and presence on the pitch follower."},
        {"Cosmic Echo",
         {{"dly", seq_src(7), 0.3f}, {"dlyfb", lfo_src(12), 0.15f}, {"sweepd", lfo_src(13), 0.3f}},
         {"s_on", "dly_on"},
         "Echo level on Seq 7, feedback on LFO 12 and the sweep on LFO 13."},
        {"Gritty Bounce",
         {{"drive", lfo_src(14), 0.25f}, {"dist", seq_src(8), 0.2f}},
         {"e_on", "f_on"},
         "LFO 14 bounces the drive and Seq 8 gates the distortion."},
        {"Dream Pad",
         {{"cho", lfo_src(15), 0.25f}, {"ens", lfo_src(16), 0.25f}, {"rev", SRC_VOCAL_ENVELOPE, -0.22f}},
         {"f_on", "s_on", "rev_on"},
         "Slow LFO 15 and 16 move chorus and ensemble; reverb blooms between lines."},
        {"Talk Box",
         {{"formant", SRC_VOCAL_ENVELOPE, 0.08f}, {"pha", SRC_PITCH_FOLLOWER, 0.3f}},
         {"t_on", "f_on"},
         "The formant follows your loudness; the phaser follows the pitch."},
        {"Ping Pong Life",
         {{"pndl", lfo_src(9), 0.45f}, {"dly", seq_src(5), 0.25f}, {"dlyfb", SRC_ONSET, 0.15f}},
         {"s_on", "dly_on"},
         "The echo pans on LFO 9 while its level steps on Seq 5 and fades with each word."},
        {"Siren",
         {{"formant", lfo_src(10), 0.06f}, {"air", lfo_src(10), 0.12f}},
         {"t_on", "e_on"},
         "LFO 10 rises the formant and the air together, a half-note siren."},
        {"Kaleidoscope",
         {{"outpan", lfo_src(11), 0.3f},
          {"wmid", lfo_src(12), 0.15f},
          {"pha", lfo_src(13), 0.25f},
          {"cho", lfo_src(14), 0.25f}},
         {"i_on", "f_on"},
         "Four LFOs (11-14) move pan, width, phaser and chorus each at their own pace."},
        {"Vocal Ride",
         {{"out", SRC_VOCAL_ENVELOPE, -0.08f},
          {"air", SRC_PITCH_FOLLOWER, 0.08f},
          {"low", SRC_PITCH_FOLLOWER, -0.08f}},
         {"e_on"},
         "Gentle level riding on the envelope plus air on high notes and warmth on low ones."},
        {"Everything Moves",
         {{"rev", lfo_src(9), 0.15f},
          {"dly", lfo_src(10), 0.15f},
          {"air", lfo_src(11), 0.08f},
          {"cho", lfo_src(12), 0.15f},
          {"wmid", lfo_src(13), 0.1f},
          {"drive", lfo_src(14), 0.15f},
          {"pndl", lfo_src(15), 0.3f},
          {"shim", lfo_src(16), 0.2f},
          {"pha", seq_src(5), 0.2f},
          {"lofi", seq_src(6), 0.1f},
          {"dlyfb", seq_src(7), 0.1f},
          {"tilt", seq_src(8), 0.08f}},
         {"s_on", "rev_on", "dly_on", "e_on", "f_on", "i_on"},
         "LFO 9-16 and Step Seq 5-8 all working at once: a showcase of the whole MOD system."},
    };
    return rows;
}

// One LFO with this shape and div moves both targets. The targets must be ids from TARGETS,
// because target_by_id does not check its result, and shape also serves as an index into
// LFO_SHAPE_NAMES.
struct GenreRow {
    std::string_view genre;
    std::string_view blurb;
    std::uint8_t shape;
    std::uint8_t div;
    std::array<std::string_view, 2> targets;
};

// The index k of a row decides more than its place: it picks the LFO slot (k mod LFO_COUNT), the
// step row (k mod SEQ_COUNT), the pattern (k mod 3) and the third route (k mod 4). A row inserted
// in the middle shifts these for each genre after it; one added at the end leaves the others as
// they are.
constexpr std::array<GenreRow, 29> GENRES{{
    {"Trap", "hi-hat-fast echo and pumping air", SHAPE_SAMPLE_HOLD, 13, {"dly", "air"}},
    {"Drill", "a sliding, dark echo and gliding pan", SHAPE_RANDOM_SMOOTH, 11, {"dlytone", "outpan"}},
    {"EDM", "a big riser on width and shimmer", SHAPE_EXP_RISE, 1, {"wmid", "shim"}},
    {"House", "a four-on-the-floor reverb pump", SHAPE_EXP_FALL, 7, {"rev", "cho"}},
    {"Pop", "a polished, gently breathing air and doubles", SHAPE_SINE, 2, {"air", "dbl"}},
    {"R&B", "silky chorus drift and warm tone", SHAPE_RANDOM_SMOOTH, 1, {"cho", "low"}},
    {"Lo-Fi", "tape wobble and dusty lo-fi", SHAPE_RANDOM_SMOOTH, 4, {"lofi", "tilt"}},
    {"Hyperpop", "glitchy formant and crunchy distortion", SHAPE_SAMPLE_HOLD, 13, {"formant", "dist"}},
    {"Rock", "drive that pushes on the beat and a lifting presence", SHAPE_PULSE, 7, {"drive", "pres"}},
    {"Gospel", "a swelling hall and harmony", SHAPE_EXP_RISE, 2, {"rev", "hmix"}},
    {"Reggaeton", "a dembow-timed echo and width", SHAPE_TRIPLET_STEPS, 4, {"dly", "wmid"}},
    {"Afrobeats", "a bouncing echo pan and chorus", SHAPE_BALL_BOUNCE, 4, {"pndl", "cho"}},
    {"Ambient", "a slow tidal shimmer and room", SHAPE_TRAPEZOID, 0, {"shim", "rsize"}},
    {"Phonk", "a cowbell-fast crunch and lo-fi", SHAPE_SQUARE, 10, {"dist", "lofi"}},
    {"Synthwave", "an 80s chorus sweep and gated reverb", SHAPE_TRIANGLE, 2, {"chodep", "rev"}},
    {"Dancehall", "an off-beat echo skank and haas", SHAPE_SQUARE, 10, {"dly", "haas"}},
    {"K-Pop", "bright, stepping air and spread", SHAPE_STAIRS, 4, {"air", "spread"}},
    {"Jazz", "a soft, breathing room and warmth", SHAPE_HALF_SINE, 1, {"rsize", "low"}},
    {"Funk", "a wah-like phaser and drive", SHAPE_RAMP_UP, 10, {"pha", "drive"}},
    {"Disco", "a lush ensemble and swirling top width", SHAPE_SINE, 4, {"ens", "whigh"}},
    {"Country", "a slapback-feel echo and warm presence", SHAPE_RAMP_DOWN, 7, {"dly", "pres"}},
    {"Emo", "a crying shimmer and loose doubles", SHAPE_EXP_FALL, 2, {"shim", "dblrnd"}},
    {"Cinematic", "a 4-bar rise of reverb and width", SHAPE_EXP_RISE, 0, {"rev", "wmid"}},
    {"Dub", "long echo feedback throws and sweep", SHAPE_TRAPEZOID, 2, {"dlyfb", "sweepd"}},
    {"Garage", "a skippy 2-step echo and air", SHAPE_TRIPLET_STEPS, 7, {"dly", "air"}},
    {"Metal", "a chugging drive pump and tight doubles", SHAPE_SQUARE, 13, {"drive", "dbl"}},
    {"Punk", "a pogo-bouncing presence and doubles", SHAPE_PULSE, 11, {"pres", "dbl"}},
    {"Grunge", "a lazy, drifting tone tilt and room", SHAPE_RANDOM_SMOOTH, 2, {"tilt", "rsize"}},
    {"K-Trap", "a dark, stepping echo tone and top width", SHAPE_STAIRS, 13, {"dlytone", "whigh"}},
}};
// Each genre gets one of these written to a step row, but a route plays it only where k mod 4 is
// 3. House has k = 3: step row index 3, pattern 3 mod 3 = 0, routed to the echo.
constexpr std::array<std::string_view, 3> GENRE_SEQ_PATTERNS{"x.xx.xx.x.xx.x.x", "x..x..x.x..x..x.",
                                                             "xxxx....xx..x..."};

// [SECTION] Building blocks

ModConfig filled_default() {
    // Both calls come before a preset writes its own slots, so the filled-in defaults cannot
    // overwrite them. Each call returns a config of its own, and presets share no state.
    ModConfig config = mod_config_default();
    mod_config_fill_defaults(config);
    return config;
}

// A name that is not in the list gives an empty curve, which reads as a straight line, so a
// misspelling shows up in the sound and not as an error. The points are moved out of the list,
// which requires curve_presets() to hand over a fresh one per call; a shared list would be empty
// at the second lookup.
std::vector<GPoint> curve_points(std::string_view name) {
    for (CurvePreset& preset : curve_presets())
        if (preset.name == name) return std::move(preset.points);
    return {};
}

// A synced LFO at 1 Hz free rate, drawn points standing for its shape.
void set_lfo(ModConfig& config, std::size_t slot, std::uint8_t shape, std::uint8_t div, float phase) {
    // The whole LfoDef is replaced, so no field of the default slot remains. slot is not checked
    // here: the callers keep it below LFO_COUNT by a modulo or a loop bound.
    config.lfo[slot] = LfoDef{.shape = shape,
                              .sync = true,
                              .div = div,
                              .hz = 1.0f,
                              .phase = phase,
                              .points = lfo_shape_points(shape),
                              .retrig = false};
}

// Ids index MOD_SOURCES directly, and one past its end gives an empty name instead of a read
// outside the table. arp_step_move searches descriptions for these names, so the text and the
// search must both take them from here.
std::string_view source_name(std::uint8_t src) {
    return src < MOD_SOURCE_COUNT ? MOD_SOURCES[src].name : std::string_view{};
}

// Unused entries of a target's needs are empty and are skipped, and an id already present is not
// added again. The order of first appearance stays: echo, then reverb, gives "s_on", "dly_on",
// "rev_on".
void add_needs(std::vector<std::string>& needs, const ModTarget& target) {
    for (std::string_view id : target.needs)
        if (!id.empty() && std::ranges::find(needs, id) == needs.end()) needs.emplace_back(id);
}

std::string capitalised(std::string text) {
    // std::toupper takes an int in the range of unsigned char, so a negative char passed without
    // the cast would be undefined behaviour.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// The template text for two targets: "it" becomes "them".
std::string plural_text(std::string_view desc) {
    // The padding lets the search for " it " also find the word at the very start or end of the
    // text. The loop resumes six characters on, just behind the inserted " them ".
    std::string text = fmt::format(" {} ", desc);
    for (std::size_t at = text.find(" it "); at != std::string::npos; at = text.find(" it ", at + 6))
        text.replace(at, 4, " them ");
    // Takes the padding off again. A blank desc has no first character to find and must return
    // here, since substr with npos would throw.
    const auto first = text.find_first_not_of(" \t\n\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
}

// [SECTION] Post steps

void make_negative(ModRoute& route) {
    // Goes through the absolute value, so a depth that is already negative stays so and a second
    // call changes nothing: 0.22 and -0.22 both give -0.22.
    route.depth = -std::abs(route.depth);
}

// Replaces the curve on level routes only. Their depth is negative, so with a straight curve a
// full step, value 1, would have the largest pull on the level, where the pattern means it to be
// open.
void gate_curve(std::vector<ModPreset>& list) {
    const std::vector<GPoint> inverted = curve_points("Inverted");
    for (ModPreset& p : list)
        for (ModRoute& r : p.cfg.routes)
            if (r.target == "out") r.curve = inverted;
}

// Relies on preset names starting with the template name, as build_mod_preset_category makes them:
// "Sing-Ducked Reverb" goes from 0.22 to -0.22. The curves replace whatever make_mod_route chose.
void voice_shaping(std::vector<ModPreset>& list) {
    const std::vector<GPoint> inverted = curve_points("Inverted");
    const std::vector<GPoint> only_loud = curve_points("Only Loud");
    for (ModPreset& p : list)
        for (ModRoute& r : p.cfg.routes) {
            if (p.name.starts_with("Sing-Ducked")) make_negative(r);
            if (p.name.starts_with("Whisper") || p.name.starts_with("Low-Note")) r.curve = inverted;
            if (p.name.starts_with("Loud")) r.curve = only_loud;
        }
}

// A pump sits below the level it ducks: a gentler dip on the whole output.
constexpr float PUMPED_OUT_DEPTH = -0.18f;

void ducking(std::vector<ModPreset>& list) {
    for (ModPreset& p : list) {
        // Kick-Punched stays out: "Punched" does not contain "Pump". The test sees the whole name,
        // so a target tag containing one of these words would also pull its presets in.
        if (!p.name.contains("Ducked") && !p.name.contains("Pump")) continue;
        for (ModRoute& r : p.cfg.routes) {
            make_negative(r);
            // Has to follow make_negative, since it sets a depth with the sign already in it: the
            // level goes from 0.25 to -0.25 and then to -0.18.
            if (r.target == "out") r.depth = PUMPED_OUT_DEPTH;
        }
    }
}

// A pan swings both ways around its centre: no one-way curve.
void pan_curves(std::vector<ModPreset>& list) {
    // Removes the One Way curve that make_mod_route gives to bipolar sources. Only STEREO MOTION
    // comes through here, so echo pan routes built by other categories keep theirs.
    for (ModPreset& p : list)
        for (ModRoute& r : p.cfg.routes)
            if (r.target == "pndl" || r.target == "outpan") r.curve.clear();
}

// Step rows 1-4 belong to the user's everyday patterns: the arp chops play from rows 5-8.
void arp_step_move(std::vector<ModPreset>& list) {
    for (ModPreset& p : list) {
        const bool arp_source = std::ranges::any_of(
            p.cfg.routes, [](const ModRoute& r) { return r.src == SRC_ARP_GATE || r.src == SRC_ARP_NOTE; });
        // The arp has to run for its gate and note to move anything, whatever the target is.
        // Targets such as "arpmix" have brought the id already, hence the check for a duplicate.
        if (arp_source && std::ranges::find(p.needs, "arp_on") == p.needs.end())
            p.needs.emplace_back("arp_on");
        for (ModRoute& r : p.cfg.routes) {
            // A source that is not a step sequencer is not found and gives the size of the table,
            // so the test below skips it together with rows that are already in the upper half.
            const auto row = std::ranges::find(SEQ_SOURCE_IDS, r.src) - SEQ_SOURCE_IDS.begin();
            if (row >= 4) continue;
            // Copies the row and leaves the lower one filled as well; what changes is the row the
            // route listens to. Index 0 goes to 4 and index 2 to 6.
            p.cfg.seq[static_cast<std::size_t>(row) + 4] = p.cfg.seq[static_cast<std::size_t>(row)];
            // Must be taken before r.src changes, or the search would look for the new name. The
            // colon and the spaces match the format of build_mod_preset_category, so the name is
            // found only where the builder put it.
            const std::string was = fmt::format(": {} ", source_name(r.src));
            r.src = SEQ_SOURCE_IDS[static_cast<std::size_t>(row) + 4];
            if (const auto at = p.desc.find(was); at != std::string::npos)
                p.desc.replace(at, was.size(), fmt::format(": {} ", source_name(r.src)));
        }
    }
}

// Called just for categories built apart; one that is marked as not apart skips its step whatever
// post says.
void run_post_step(PostStep post, std::vector<ModPreset>& list) {
    switch (post) {
        case PostStep::none:
            break;
        case PostStep::gate_curve:
            gate_curve(list);
            break;
        case PostStep::voice_shaping:
            voice_shaping(list);
            break;
        case PostStep::ducking:
            ducking(list);
            break;
        case PostStep::pan_curves:
            pan_curves(list);
            break;
        case PostStep::arp_step_move:
            arp_step_move(list);
            break;
    }
}

// [SECTION] The bank

const ModTarget& target_by_id(std::string_view id) {
    // Dereferences the result of the search, so the id must exist in TARGETS. For "out" this is
    // row 13, the first of the two.
    return *std::ranges::find(TARGETS, id, &ModTarget::id);
}

// Fills LFO 9 to 16 and Step Seq 5 to 8 alike in each layered preset, even those the row does not
// route, and leaves the lower slots at their defaults.
ModPreset layered_preset(const LayeredRow& row) {
    ModConfig cfg = filled_default();
    // The start phases are spread in eighths, from 0 for LFO 9 to 0.875 for LFO 16, so that LFOs
    // with the same div do not line up: LFO 9 and LFO 13 both have div 2 and start at 0 and 0.5.
    for (std::size_t i = 8; i < LFO_COUNT; ++i)
        set_lfo(cfg, i, LAYERED_LFO_SHAPES[i - 8], LAYERED_LFO_DIVS[i - 8], static_cast<float>(i % 8) / 8.0f);
    // Has to run before the Heartbeat line, which writes row index 4, Step Seq 5, over again.
    for (std::size_t r = 4; r < SEQ_COUNT; ++r)
        set_step_pattern(cfg, r, LAYERED_SEQ_PATTERNS[r - 4], 13, 0.1f);
    for (const RouteRow& route : row.routes)
        cfg.routes.push_back(make_mod_route(route.target, route.src, route.depth));
    // Its double thump needs a pattern of its own.
    if (row.name == "Heartbeat") set_step_pattern(cfg, 4, "x.x.............", 13, 0.05f);
    cfg.rand_smooth = LAYERED_RAND_SMOOTH;
    return ModPreset{.name = std::string(row.name),
                     .desc = std::string(row.desc),
                     .cfg = std::move(cfg),
                     .needs = {row.needs.begin(), row.needs.end()},
                     .category = "LAYERED MOTION"};
}

// The third route of a genre by k mod 4, on the genre's step row for the last kind.
RouteRow genre_third_route(std::size_t k, std::size_t row) {
    // These depths are smaller than the ones in TARGETS for the same targets, and the reverb's is
    // negative: 0.15 down against 0.22 up in the table.
    switch (k % 4) {
        case 0:
            return {"rev", SRC_VOCAL_ENVELOPE, -0.15f};
        case 1:
            return {"dly", SRC_ONSET, 0.2f};
        case 2:
            return {"air", SRC_PITCH_FOLLOWER, 0.08f};
        // Stands for the remainder 3; as a default it also gives the function a return on each
        // path.
        default:
            return {"dly", SEQ_SOURCE_IDS[row], 0.2f};
    }
}

// Puts both targets of a genre on one LFO, so they move together, and adds a third route from
// another source. For Drill, k = 1: LFO slot index 1, step row index 1, pattern 1, and the echo on
// the Onset source.
ModPreset genre_preset(std::size_t k) {
    const GenreRow& g = GENRES[k];
    ModConfig cfg = filled_default();
    const std::size_t slot = k % LFO_COUNT;
    set_lfo(cfg, slot, g.shape, g.div, 0.0f);
    const std::uint8_t src = LFO_SOURCE_IDS[slot];
    const ModTarget& first = target_by_id(g.targets[0]);
    const ModTarget& second = target_by_id(g.targets[1]);
    // Assigns the whole list, while the other builders append to the routes of the default config.
    cfg.routes = {make_mod_route(first.id, src, first.depth), make_mod_route(second.id, src, second.depth)};
    const std::size_t row = k % SEQ_COUNT;
    set_step_pattern(cfg, row, GENRE_SEQ_PATTERNS[k % 3], 13, 0.08f);
    const RouteRow third = genre_third_route(k, row);
    // Keeps a target from being routed twice. In the current table this happens once: Dancehall, k
    // = 15, would get the echo on its step row, but its own LFO moves the echo already.
    if (std::ranges::find(cfg.routes, third.target, &ModRoute::target) == cfg.routes.end())
        cfg.routes.push_back(make_mod_route(third.target, third.src, third.depth));
    std::vector<std::string> needs = collect_target_needs(first, &second);
    // Also runs when the third route was dropped. Its target is then one of the first two, so no
    // new id is added.
    add_needs(needs, target_by_id(third.target));
    return ModPreset{.name = fmt::format("{} Motion", g.genre),
                     .desc = fmt::format("{}: {}, on {} ({}).", g.genre, g.blurb, source_name(src),
                                         LFO_SHAPE_NAMES[g.shape]),
                     .cfg = std::move(cfg),
                     .needs = std::move(needs),
                     .category = "GENRE MOTION"};
}

}  // namespace

// The span views a constant table and stays valid for the whole run. Ids are not unique in it,
// since "out" appears twice with different depths.
std::span<const ModTarget> mod_preset_targets() noexcept {
    return TARGETS;
}

// Writes the template's settings into config and returns the id of the source to route. n only
// picks the slot for LFO and step templates, and the modulo accepts a number of any size: with 16
// LFOs, n = 18 uses slot index 2.
std::uint8_t apply_mod_tweak(ModConfig& config, const ModTemplate& tmpl, std::size_t n) {
    switch (tmpl.kind) {
        case TweakKind::lfo: {
            const std::size_t slot = n % LFO_COUNT;
            set_lfo(config, slot, tmpl.shape, tmpl.div, 0.0f);
            return LFO_SOURCE_IDS[slot];
        }
        case TweakKind::step: {
            const std::size_t row = n % SEQ_COUNT;
            set_step_pattern(config, row, tmpl.pattern, tmpl.div, tmpl.glide);
            return SEQ_SOURCE_IDS[row];
        }
        case TweakKind::fixed:
            // Templates such as Mod Wheel have no settings and pass a null pointer, which must not
            // be called.
            if (tmpl.fields) tmpl.fields(config);
            return tmpl.src;
        case TweakKind::cc:
            return CC_SOURCE_IDS[tmpl.src % CC_SOURCE_IDS.size()];
        case TweakKind::macro:
            return MACRO_SOURCE_IDS[tmpl.src % MACRO_SOURCE_IDS.size()];
    }
    // The cases above return for each named kind; this line covers a value outside the enum and
    // keeps the function from ending without a result.
    return tmpl.src;
}

// Bipolar sources run from -1 to 1 and get the One Way curve, others an empty one, which is
// straight. Post steps may replace or clear it later. The range test comes first, so that
// mod_source_is_bipolar is asked about known ids only.
ModRoute make_mod_route(std::string_view target, std::uint8_t src, float depth) {
    ModRoute route{.target = std::string(target), .src = src, .depth = depth, .curve = {}};
    if (src <= MOD_SOURCE_MAX_ID && mod_source_is_bipolar(src)) route.curve = curve_points("One Way");
    return route;
}

// Maps a pattern character to a step level from 0 to 1. Digits spread over the range in ninths, so
// '3' is 0.333 and '9' is 1; a dot, a space or another unknown character is a silent step.
float pattern_step_values(char c) noexcept {
    switch (c) {
        case 'x':
            return 1.0f;
        case 'o':
            return 0.5f;
        case '-':
            return 0.25f;
        default:
            return c >= '0' && c <= '9' ? static_cast<float>(c - '0') / 9.0f : 0.0f;
    }
}

void set_step_pattern(ModConfig& config, std::size_t row, std::string_view pattern, std::uint8_t div,
                      float glide) {
    // A row that does not exist leaves the config untouched, without a report to the caller.
    if (row >= config.seq.size()) return;
    // An empty pattern becomes one step of value 0, because a sequence needs at least one, and a
    // pattern that is too long is cut at SEQ_MAX_STEPS. vals has the full size in either case:
    // "x.xx.x" gives 6 steps with 1, 0, 1, 1, 0, 1 and zeros behind them.
    SeqDef seq{.steps = static_cast<std::uint8_t>(std::clamp<std::size_t>(pattern.size(), 1, SEQ_MAX_STEPS)),
               .div = div,
               .vals = std::vector<float>(SEQ_MAX_STEPS, 0.0f),
               .glide = glide};
    for (std::size_t i = 0; i < std::min(pattern.size(), SEQ_MAX_STEPS); ++i)
        seq.vals[i] = pattern_step_values(pattern[i]);
    config.seq[row] = std::move(seq);
}

// A null second means a preset with one target. An id that both targets need appears once.
std::vector<std::string> collect_target_needs(const ModTarget& first, const ModTarget* second) {
    std::vector<std::string> needs;
    add_needs(needs, first);
    if (second) add_needs(needs, *second);
    return needs;
}

// Adds up to MOD_CATEGORY_SIZE presets to out and their names to taken. Each pass shifts the
// targets by one against the templates, so the early presets vary both, and after as many passes
// as there are targets each template has met each target once. An empty target list runs no pass,
// which also avoids the modulo by zero.
void build_mod_preset_category(std::string_view category, std::span<const ModTemplate> templates,
                               std::span<const ModTarget> targets, bool pair_mode,
                               std::vector<ModPreset>& out, std::set<std::string>& taken) {
    const std::size_t g = targets.size();
    std::size_t produced = 0;
    for (std::size_t pass = 0; pass < g; ++pass)
        for (std::size_t t = 0; t < templates.size(); ++t) {
            // Counts what this call has made, not out.size(), because out may hold earlier
            // categories.
            if (produced == MOD_CATEGORY_SIZE) return;
            const ModTemplate& tmpl = templates[t];
            const ModTarget& first = targets[(t + pass) % g];
            const ModTarget* second = nullptr;
            // In a list of one or three targets the third entry on is the first target again. The
            // preset then keeps a single route, with the singular name and text.
            if (pair_mode && targets[((t + pass) % g + 3) % g].id != first.id)
                second = &targets[((t + pass) % g + 3) % g];
            std::string name = second ? fmt::format("{} {} + {}", tmpl.name, first.tag, second->tag)
                                      : fmt::format("{} {}", tmpl.name, first.tag);
            // A skipped pair does not count towards the size, so later pairs can fill its place,
            // and the next preset gets the slot number this one would have had.
            if (taken.contains(name)) continue;
            ModConfig cfg = filled_default();
            // out already contains the presets made so far, so this number rises by two per
            // preset: a list that starts empty hands out 0, 2, 4 and so on.
            const std::uint8_t src = apply_mod_tweak(cfg, tmpl, out.size() + produced);
            cfg.routes.push_back(make_mod_route(first.id, src, first.depth));
            if (second) cfg.routes.push_back(make_mod_route(second->id, src, second->depth));
            const std::string phrase =
                second ? fmt::format("{} and {}", first.phrase, second->phrase) : std::string(first.phrase);
            const std::string text = second ? plural_text(tmpl.desc) : std::string(tmpl.desc);
            // Must come before the name is moved into the preset below, or an empty string would
            // be remembered.
            taken.insert(name);
            out.push_back(
                ModPreset{.name = std::move(name),
                          .desc = fmt::format("{}: {} {}.", capitalised(phrase), source_name(src), text),
                          .cfg = std::move(cfg),
                          .needs = collect_target_needs(first, second),
                          .category = std::string(category)});
            ++produced;
        }
}

// Returns the categories in table order, then the layered and the genre presets. The names passed
// in block the category presets that would carry them, and the set then grows with each one built.
std::vector<ModPreset> factory_mod_presets(std::span<const std::string> taken_names) {
    std::set<std::string> taken(taken_names.begin(), taken_names.end());
    std::vector<ModPreset> bank;
    bank.reserve(FACTORY_MOD_PRESET_COUNT);
    for (const TemplateCategory& c : TEMPLATE_CATEGORIES) {
        if (!c.apart) {
            build_mod_preset_category(c.name, c.templates, c.targets, c.pair_mode, bank, taken);
            continue;
        }
        std::vector<ModPreset> own;
        build_mod_preset_category(c.name, c.templates, c.targets, c.pair_mode, own, taken);
        // Runs before the move into the bank, while the list holds this category alone.
        run_post_step(c.post, own);
        std::ranges::move(own, std::back_inserter(bank));
    }
    for (const LayeredRow& row : layered_rows()) bank.push_back(layered_preset(row));
    for (std::size_t k = 0; k < GENRES.size(); ++k) bank.push_back(genre_preset(k));
    return bank;
}

}  // namespace keld
