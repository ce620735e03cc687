// The rows of the 392 top-level parameters, in the host's order.
//
// Index
// - [SECTION] Row makers
// - [SECTION] Output, mic, clipper and section mixes (positions 0..54)
// - [SECTION] Macros, quick controls, dynamics, tune, tone and doubler (55..113)
// - [SECTION] Echo, reverb, imager, rack, pans and widths (114..180)
// - [SECTION] Arpeggiator (181..215)
// - [SECTION] Pads, morph, tempo, backing, restore and vocal bus (216..259)
// - [SECTION] Multiband, smooth, mid/side, character, rider, ducking and harmony (260..307)
// - [SECTION] Match, beat pocket, doubler filter, taps, cleanup, EQ switch and dynamics (308..336)
// - [SECTION] Tune, tone, FX, space and imager (337..391)
// - [SECTION] The whole table

#include <array>

#include "keld/params/enum_text.h"
#include "keld/params/param_builders.h"
#include "keld/params/top_level_params.h"
#include "keld/params/value_text.h"

namespace keld {

namespace {

// [SECTION] Row makers: one per builder, and three for rows set up directly.

using Id = std::string_view;

constexpr TopLevelRow builder(Make make, Id id, Id name, float def = 0, float min = 0, float max = 0) {
    return TopLevelRow{.id = id, .name = name, .make = make, .def = def, .min = min, .max = max};
}
constexpr TopLevelRow db(Id id, Id name, float def, float min, float max) {
    return builder(Make::Db, id, name, def, min, max);
}
constexpr TopLevelRow hz(Id id, Id name, float def, float min, float max) {
    return builder(Make::Hz, id, name, def, min, max);
}
constexpr TopLevelRow ms(Id id, Id name, float def, float min, float max) {
    return builder(Make::Ms, id, name, def, min, max);
}
constexpr TopLevelRow pct(Id id, Id name, float def) {
    return builder(Make::Pct, id, name, def);
}
constexpr TopLevelRow pct200(Id id, Id name) {
    return builder(Make::Pct200, id, name);
}
constexpr TopLevelRow wide_pct(Id id, Id name) {
    return builder(Make::WidePct, id, name);
}
constexpr TopLevelRow rate_hz(Id id, Id name, float def) {
    return builder(Make::RateHz, id, name, def);
}
constexpr TopLevelRow ratio(Id id, Id name, float def) {
    return builder(Make::Ratio, id, name, def);
}
constexpr TopLevelRow pan(Id id, Id name) {
    return builder(Make::Pan, id, name);
}
constexpr TopLevelRow width(Id id, Id name) {
    return builder(Make::Width, id, name);
}
constexpr TopLevelRow bar_division(Id id, Id name, float def) {
    return builder(Make::BarDivision, id, name, def);
}
constexpr TopLevelRow room_shape(Id id, Id name) {
    return builder(Make::RoomShape, id, name);
}
constexpr TopLevelRow motion_path(Id id, Id name) {
    return builder(Make::MotionPath, id, name);
}
constexpr TopLevelRow motion_speed(Id id, Id name) {
    return builder(Make::MotionSpeed, id, name);
}
constexpr TopLevelRow oversampling(Id id, Id name) {
    return builder(Make::Oversampling, id, name);
}

// What a directly made float has beside its name, default and limits.
struct Look {
    float step = 0.0f;  // 0: none
    float skew = 1.0f;  // 1: linear
    std::string_view unit;
    FloatTextFn text = nullptr;
    FloatParseFn parse = nullptr;
};

constexpr TopLevelRow number(Id id, Id name, float def, float min, float max, Look look) {
    return TopLevelRow{.id = id,
                       .name = name,
                       .make = Make::Float,
                       .def = def,
                       .min = min,
                       .max = max,
                       .step = look.step,
                       .skew = look.skew,
                       .unit = look.unit,
                       .float_text = look.text,
                       .float_parse = look.parse};
}

// An integer min..max; `text` null shows the plain number.
constexpr TopLevelRow choice(Id id, Id name, float def, float min, float max, IntTextFn text) {
    return TopLevelRow{
        .id = id, .name = name, .make = Make::Int, .def = def, .min = min, .max = max, .int_text = text};
}

constexpr TopLevelRow toggle(Id id, Id name, bool on, BoolTextFn text = nullptr) {
    return TopLevelRow{
        .id = id, .name = name, .make = Make::Bool, .def = on ? 1.0f : 0.0f, .max = 1, .bool_text = text};
}

constexpr TopLevelRow relabel(TopLevelRow row, FloatTextFn text) {
    row.replace_text = true;
    row.float_text = text;
    row.unit = "";
    return row;
}
constexpr TopLevelRow flagged(TopLevelRow row, std::uint32_t flags) {
    row.flags |= flags;
    return row;
}
constexpr TopLevelRow saved(TopLevelRow row, SavedMicDefault from) {
    row.saved_mic = from;
    return row;
}

constexpr bool ON = true;
constexpr bool OFF = false;
constexpr float SKEW_M1_5 = SKEW_2_POW_M1_5;

// [SECTION] Output, mic, clipper and section mixes (positions 0..54)

constexpr std::array OUTPUT_ROWS{
    db("in", "Input", 0, -24, 24),
    db("out", "Output", 0, -24, 12),
    number("outpan", "Output Pan", 0, -100, 100, {.step = 1, .text = pan_text, .parse = pan_parse}),
    pct("mix", "Mix", 100),
    flagged(toggle("byp", "Bypass", OFF), fw::PARAM_BYPASS),
    db("ceil", "Ceiling", -1, -12, 0),
    toggle("lon", "Limiter On", ON),
    db("ldrv", "Limiter Drive", 0, 0, 24),
    ms("lrel", "Limiter Release", 60, 5, 500),
    toggle("micon", "Mic Modeler On", OFF),
    saved(choice("micfrom", "Mic: Recorded With", 0, 0, 7, my_mic_kind_text), SavedMicDefault::GenericType),
    choice("micto", "Mic: Sound Like", 0, 0, 9, target_mic_text),
    pct("micamt", "Mic Modeler Amount", 100),
    saved(choice("micfromdb", "Mic: Recorded With (list)", 0, 0, 4095, mic_choice_param_text),
          SavedMicDefault::DbIndex),
    choice("mictodb", "Mic: Sound Like (list)", 0, 0, 4095, mic_choice_param_text),
    number("micdist", "Mic: Distance", 0, 0, 60, {.step = 1, .text = cm_text}),
    saved(choice("micfromsw", "Mic: Recorded With (setting)", 0, 0, 31, setting_text),
          SavedMicDefault::Setting),
    choice("mictosw", "Mic: Sound Like (setting)", 0, 0, 31, setting_text),
    toggle("clipon", "Clipper On", OFF),
    db("clipdrv", "Clipper Push", 0, 0, 12),
    pct("clipsoft", "Clipper Softness", 50),
    choice("omode", "Monitor", 0, 0, 5, channel_mode_text),
    flagged(choice("latmode", "Latency Mode", 0, 0, 2, latency_mode_text), fw::PARAM_NOT_AUTOMATABLE),
    pct("cmix", "Cleanup Mix", 100),
    pct("eqmix", "EQ Mix", 100),
    pct("dmix", "Compressor Mix", 100),
    pct("dsmix", "De-Esser Mix", 100),
    pct("tmix", "Tune Mix", 100),
    pct("emix", "Tone Mix", 100),
    pct("fmix", "FX Mix", 100),
    pct("imix", "Imager Mix", 100),
    toggle("dbl_on", "Doubler On", ON),
    toggle("dly_on", "Delay On", ON),
    toggle("rev_on", "Reverb On", ON),
    pct("dblsec", "Doubler Mix", 100),
    pct("dlysec", "Delay Mix", 100),
    pct("revsec", "Reverb Mix", 100),
    pct("hsec", "Harmony Mix", 100),
    number("hlead", "Harmony Lead Level", 0, -60, 0,
           {.skew = SKEW_2_POW_1, .unit = " dB", .text = level_off_text}),
    pct("dlyduck", "Delay Ducking", 0),
    pct("revduck", "Reverb Ducking", 0),
    hz("revlc", "Reverb Low Cut", 200, 20, 20000),
    hz("revhc", "Reverb High Cut", 12000, 20, 20000),
    wide_pct("revwid", "Reverb Width"),
    number("grange", "Gate Range", 40, 3, 80,
           {.step = 0.5f, .unit = " dB", .text = minus0_text, .parse = cut_amount_parse}),
    ms("grel", "Gate Release", 90, 10, 1000),
    pct("breath", "Breath Control", 0),
    choice("dehum", "De-Hum", 0, 0, 2, hum_text),
    toggle("os", "Oversampling", ON),
    toggle("tp", "True Peak Limiting", ON),
    toggle("lmatch", "Level-Matched Bypass", ON),
    toggle("track", "Tracking Mode", OFF),
    toggle("aut_on", "Auto Loudness", OFF),
    toggle("aut_ctr", "Auto Center", OFF),
    number("aut_tgt", "Loudness Target", -14, -30, -4, {.step = 0.5f, .unit = " LUFS"}),
};

// [SECTION] Macros, quick controls, dynamics, tune, tone and doubler (55..113)

constexpr std::array MACRO_ROWS{
    pct("mac1", "Macro 1", 0),
    pct("mac2", "Macro 2", 0),
    pct("mac3", "Macro 3", 0),
    pct("mac4", "Macro 4", 0),
    pct("mac5", "Macro 5", 0),
    pct("mac6", "Macro 6", 0),
    pct("mac7", "Macro 7", 0),
    pct("mac8", "Macro 8", 0),
    pct("qk1", "Quick Tune", 50),
    pct("qk2", "Quick Clean", 50),
    pct("qk3", "Quick Space", 50),
    pct("qk4", "Quick Width", 50),
    pct("qk5", "Quick Stack", 50),
    pct("qk6", "Quick Arp", 50),
    toggle("midiinst", "Instant Controller Layout", ON),
    toggle("midifb", "MIDI Feedback", OFF),
    pct("declick", "De-Click", 0),
    choice("ckind", "Comp 1 Type", 0, 0, 9, comp_type_text),
    number("schpf", "Sidechain HPF", 20, 20, 20000, {.skew = SKEW_2_POW_M1, .text = hz_off_text}),
    toggle("c2_on", "Comp 2 On", OFF),
    choice("c2kind", "Comp 2 Type", 2, 0, 9, comp_type_text),
    number("knee", "Comp 1 Knee", 6, 0, 24, {.text = knee_text}),
    number("knee2", "Comp 2 Knee", 6, 0, 24, {.text = knee_text}),
    pct("mbup", "MB Upward", 0),
    number("mbdep", "MB Depth", 100, 0, 200, {.step = 0.1f, .unit = "%", .text = fixed0_text}),
    db("thr2", "Comp 2 Threshold", -20, -50, 0),
    number("ratio2", "Comp 2 Ratio", 2.5f, 1, 20, {.skew = SKEW_M1_5, .text = ratio_text}),
    ms("atk2", "Comp 2 Attack", 15, 0.1f, 100),
    ms("rel2", "Comp 2 Release", 250, 10, 1000),
    db("mkup2", "Comp 2 Makeup", 2, 0, 24),
    hz("dsfreq", "De-Ess Freq", 6500, 20, 20000),
    pct("deess2", "De-Ess Band B", 0),
    hz("dsfreq2", "De-Ess Band B Freq", 4000, 20, 20000),
    toggle("dslisten", "De-Ess Listen", OFF),
    toggle("dssmart", "De-Ess Smart", OFF),
    toggle("eqlin", "EQ Linear Phase", OFF),
    number("chmorph", "Chain Morph", 0, 0, 1, {.text = unit_pct_text}),
    toggle("scnchain", "Scenes Carry The Chain", OFF),
    oversampling("os_tone", "Tone Oversampling"),
    oversampling("os_fx", "FX Oversampling"),
    toggle("tmidi", "MIDI Tune", OFF),
    toggle("hmidi", "MIDI Harmony", OFF),
    number("vibd", "Vibrato Depth", 0, 0, 100, {.step = 1, .unit = " ct", .text = fixed0_text}),
    number("vibr", "Vibrato Rate", 5.5f, 0.5f, 12, {.unit = " Hz", .text = fixed1_text}),
    ms("vibdl", "Vibrato Delay", 250, 0, 1500),
    ms("trans", "Note Transition", 0, 0, 500),
    choice("satk", "Saturation Type", 0, 0, 11, saturation_type_text),
    choice("satk2", "Saturation Type B", 5, 0, 11, saturation_type_text),
    pct("satbl", "Saturation Blend", 0),
    db("tilt", "Tilt", 0, -12, 12),
    pct("exc", "Exciter", 0),
    hz("excf", "Exciter Freq", 4000, 20, 20000),
    ms("dblrnd", "Doubler Humanize", 0, 0, 60),
    toggle("dbl3d", "Doubler 3D Headphones", OFF),
    room_shape("droom", "Doubler Room"),
    number("drsize", "Doubler Room Size", 10, 3, 40, {.step = 0.5f, .skew = SKEW_2_POW_M1, .unit = " m"}),
    motion_path("dmotion", "Doubler Motion"),
    motion_speed("dmrate", "Doubler Motion Speed"),
    pct("dmsize", "Doubler Motion Size", 100),
};

// [SECTION] Echo, reverb, imager, rack, pans and widths (114..180)

constexpr std::array ECHO_ROWS{
    toggle("echoms", "Echo Time in ms", OFF),
    ms("echot", "Echo Time ms", 350, 1, 4000),
    toggle("thrmode", "Throw Mode", OFF),
    toggle("throw", "Throw", OFF),
    pct("echodrv", "Echo Drive", 0),
    number("echoptc", "Echo Pitch", 0, -12, 12, {.step = 1, .text = st_off_text}),
    pct("sweepd", "Echo Sweep", 0),
    rate_hz("sweepr", "Echo Sweep Rate", 0.2f),
    choice("revk", "Reverb Type", 0, 0, 15, reverb_type_text),
    pct("shim", "Shimmer", 0),
    pct("revrev", "Reverse Tail", 0),
    toggle("freeze", "Freeze", OFF),
    toggle("frzvoc", "Freeze Follows Vocal", OFF),
    toggle("frzbt", "Freeze Follows Beat", OFF),
    // Layers B and C interleave: switch .. damping of B, of C, then width .. reverse tail of B, of C.
    toggle("rb_on", "Reverb Layer B", OFF),
    choice("rbk", "Layer B Type", 4, 0, 15, reverb_type_text),
    pct("rbl", "Layer B Level", 60),
    pct("rbs", "Layer B Size", 60),
    ms("rbp", "Layer B Pre-Delay", 20, 0, 200),
    pct("rbd", "Layer B Damping", 50),
    toggle("rc_on", "Reverb Layer C", OFF),
    choice("rck", "Layer C Type", 6, 0, 15, reverb_type_text),
    pct("rcl", "Layer C Level", 60),
    pct("rcs", "Layer C Size", 60),
    ms("rcp", "Layer C Pre-Delay", 20, 0, 200),
    pct("rcd", "Layer C Damping", 50),
    wide_pct("rbw", "Layer B Width"),
    hz("rblc", "Layer B Low Cut", 200, 20, 20000),
    hz("rbhc", "Layer B High Cut", 12000, 20, 20000),
    pct("rbdu", "Layer B Ducking", 0),
    pct("rbsh", "Layer B Shimmer", 0),
    pct("rbrv", "Layer B Reverse Tail", 0),
    wide_pct("rcw", "Layer C Width"),
    hz("rclc", "Layer C Low Cut", 200, 20, 20000),
    hz("rchc", "Layer C High Cut", 12000, 20, 20000),
    pct("rcdu", "Layer C Ducking", 0),
    pct("rcsh", "Layer C Shimmer", 0),
    pct("rcrv", "Layer C Reverse Tail", 0),
    number("haas", "Haas", 0, 0, 40, {.step = 0.1f, .unit = " ms", .text = fixed1_text}),
    pct("apd", "Auto-Pan", 0),
    rate_hz("apr", "Auto-Pan Rate", 0.25f),
    toggle("apsync", "Auto-Pan Sync", OFF),
    bar_division("apdiv", "Auto-Pan Sync Rate", 4),
    toggle("rk_on", "Rack On", ON),
    pct("rkmix", "Rack Mix", 100),
    pan("pncl", "Cleanup Pan"),
    pan("pneq", "EQ Pan"),
    pan("pndy", "Dynamics Pan"),
    pan("pnhm", "Harmonies Pan"),
    pan("pnto", "Tone Pan"),
    pan("pnfx", "FX Pan"),
    pan("pnrk", "Rack Pan"),
    pan("pndb", "Doubler Pan"),
    pan("pndl", "Delay Pan"),
    pan("pnrv", "Reverb Pan"),
    pan("pnim", "Imager Pan"),
    width("wdcl", "Cleanup Mix Width"),
    width("wdeq", "EQ Mix Width"),
    width("wddy", "Dynamics Mix Width"),
    width("wdhm", "Harmonies Mix Width"),
    width("wdto", "Tone Mix Width"),
    width("wdfx", "FX Mix Width"),
    width("wdrk", "Rack Mix Width"),
    width("wddb", "Doubler Mix Width"),
    width("wddl", "Delay Mix Width"),
    width("wdrv", "Reverb Mix Width"),
    width("wdim", "Imager Mix Width"),
};

// [SECTION] Arpeggiator (181..215)

constexpr std::array ARP_ROWS{
    toggle("arp_on", "Keld Arp On", OFF),
    choice("arpsrc", "Arp Notes From", 1, 0, 3, harmony_source_text),
    choice("arprt", "Arp Root", 0, 0, 11, key_text),
    choice("arpch", "Arp Chord", 0, 0, 21, chord_type_text),
    choice("arpoct", "Arp Octave", 3, 1, 6, nullptr),
    toggle("arpac", "Arp Auto Chord", ON),
    choice("arpdir", "Arp Direction", 0, 0, 13, arp_pattern_text),
    // Entries 4..15 of the bar-division list: "1/2" .. "1/32".
    choice("arprat", "Arp Rate", 13, 4, 15, bar_division_text),
    number("arpgat", "Arp Gate", 60, 5, 100, {.step = 1, .unit = "%", .text = fixed0_text}),
    pct("arpsw", "Arp Swing", 0),
    choice("arprng", "Arp Octave Range", 1, 1, 4, nullptr),
    toggle("arplat", "Arp Latch", OFF),
    toggle("arpfree", "Arp Play (Free)", OFF),
    choice("arpvc", "Arp Voices", 1, 1, 4, nullptr),
    pct("arpspr", "Arp Spread", 40),
    ms("arpgli", "Arp Glide", 60, 1, 500),
    pct("arpmix", "Arp Mix", 75),
    number("arpfmt", "Arp Character", 0, -6, 6, {.step = 0.1f, .unit = " st", .text = signed1_text}),
    choice("arpsn", "Arp Steps", 16, 1, 32, nullptr),
    pct("arpsib", "Arp Sibilant Pass", 100),
    choice("arpmap", "Arp Chord Style", 1, 0, 5, progression_text),
    number("arpgrd", "Arp Adaptive Guard", 2, 0, 7, {.step = 0.5f, .unit = " st"}),
    ms("arpatk", "Arp Attack", 2, 0.5f, 500),
    ms("arpdec", "Arp Decay", 200, 5, 2000),
    pct("arpsus", "Arp Sustain", 100),
    ms("arprel", "Arp Release", 12, 1, 2000),
    number("arptone", "Arp Tone", 18000, 300, 18000, {.skew = SKEW_2_POW_M2, .text = cutoff_open_text}),
    choice("arpeng", "Arp Engine", 0, 0, 1, natural_chop_text),
    toggle("autokey", "Auto Key", OFF),
    choice("arpbars", "Arp Plays On", 0, 0, 3, bar_rule_text),
    toggle("arphold", "Arp Chop Hold", ON),
    choice("midiout", "MIDI Out", 0, 0, 3, voice_arp_text),
    toggle("midikey", "MIDI Out In Key", ON),
    pan("pnar", "Keld Arp Pan"),
    width("wdar", "Keld Arp Mix Width"),
};

// [SECTION] Pads, morph, tempo, backing, restore and vocal bus (216..259)

constexpr std::array PERFORM_ROWS{
    toggle("pad1", "Pad 1 Throw", OFF),
    toggle("pad2", "Pad 2 Wash", OFF),
    toggle("pad3", "Pad 3 Stutter", OFF),
    toggle("pad4", "Pad 4 Tape Stop", OFF),
    toggle("pad5", "Pad 5 Filter", OFF),
    toggle("pad6", "Pad 6 Phone", OFF),
    toggle("pad7", "Pad 7 Oct Down", OFF),
    toggle("pad8", "Pad 8 Robot", OFF),
    toggle("mphon", "Morph On", OFF),
    number("mphx", "Morph X", 0, 0, 1, {.text = unit_pct_text}),
    number("mphy", "Morph Y", 0, 0, 1, {.text = unit_pct_text}),
    choice("mphmot", "Morph Motion", 0, 0, 6, morph_path_text),
    number("mphrate", "Morph Motion Rate", 0.25f, 0.02f, 8,
           {.skew = SKEW_2_POW_M2, .unit = " Hz", .text = fine_coarse_text}),
    toggle("mphsync", "Morph Motion Sync", ON),
    bar_division("mphdiv", "Morph Motion Sync Rate", 1),
    pct("mphsize", "Morph Motion Size", 30),
    number("sglide", "Scene Glide", 0, 0, 8000, {.skew = SKEW_M1_5, .text = time_off_text}),
    toggle("tmpown", "Own Tempo", OFF),
    number("tmpbpm", "Plugin Tempo", 120, 40, 240, {.step = 0.1f, .unit = " BPM", .text = fixed1_text}),
    choice("hbstyle", "Backing Style", 0, 0, 30, harmony_style_text),
    number("hbtone", "Backing Tone", 0, -100, 100, {.step = 1, .text = dark_airy_text}),
    pct("hbdist", "Backing Distance", 0),
    pct("hbglue", "Backing Glue", 0),
    toggle("hqexp", "Best Quality On Export", ON),
    choice("athrow", "Auto Throw", 0, 0, 3, echo_wash_text),
    pct("athrowlv", "Auto Throw Level", 70),
    choice("athrowev", "Auto Throw Every", 0, 0, 2, phrase_rule_text),
    toggle("rnoise", "Noise Remover", OFF),
    pct("rnamt", "Noise Remover Amount", 50),
    toggle("rroom", "Room Remover", OFF),
    pct("rramt", "Room Remover Amount", 50),
    number("rrsize", "Room Size", 0.5f, 0.15f, 2,
           {.step = 0.01f, .skew = SKEW_2_POW_M1, .unit = " s", .text = fixed2_text}),
    toggle("rfast", "Restore Fast", OFF),
    toggle("rlisten", "Restore Hear Removed", OFF),
    choice("busrole", "Vocal Bus Role", 0, 0, 2, bus_role_text),
    number("busduck", "Bus Duck Under Lead", 4, 0, 12,
           {.step = 0.1f, .unit = " dB", .text = negated1_text, .parse = cut_amount_parse}),
    pct("buscarve", "Bus Carve For Lead", 50),
    toggle("buskey", "Bus Follow Lead Key", ON),
    toggle("bustempo", "Bus Follow Lead Tempo", ON),
    pct("busfollow", "Bus Follow Lead Sound", 0),
    number("octdnf", "Octave Down Character", 0, -6, 6, {.step = 0.1f, .text = st_text}),
    number("octupf", "Octave Up Character", 0, -6, 6, {.step = 0.1f, .text = st_text}),
    choice("scene", "Scene", 0, 0, 3, song_part_text),
    toggle("scn_on", "Scenes Follow Automation", OFF),
};

// [SECTION] Multiband, smooth, mid/side, character, rider, ducking and harmony (260..307)

constexpr std::array MULTIBAND_ROWS{
    toggle("mb_on", "Multiband On", OFF),
    db("mbt1", "MB Low Threshold", -24, -50, 0),
    ratio("mbr1", "MB Low Ratio", 3),
    db("mbg1", "MB Low Gain", 0, -18, 18),
    db("mbt2", "MB Mid Threshold", -24, -50, 0),
    ratio("mbr2", "MB Mid Ratio", 2),
    db("mbg2", "MB Mid Gain", 0, -18, 18),
    db("mbt3", "MB High Threshold", -30, -50, 0),
    ratio("mbr3", "MB High Ratio", 3),
    db("mbg3", "MB High Gain", 0, -18, 18),
    hz("mbxl", "MB Low Split", 250, 20, 20000),
    hz("mbxh", "MB High Split", 4000, 20, 20000),
    ms("mbatk", "MB Attack", 8, 0.5f, 100),
    ms("mbrel", "MB Release", 150, 20, 1000),
    toggle("sm_on", "Smooth On", OFF),
    pct("sm_amt", "Smooth Amount", 50),
    choice("sm_mode", "Smooth Mode", 0, 0, 1, smooth_cut_text),
    pct200("sm_lo", "Smooth Low"),
    pct200("sm_mid", "Smooth Mid"),
    pct200("sm_hi", "Smooth High"),
    hz("sm_xlo", "Smooth Low Split", 300, 60, 2000),
    hz("sm_xhi", "Smooth High Split", 3000, 800, 12000),
    flagged(toggle("sm_lis", "Smooth Listen", OFF), fw::PARAM_NOT_AUTOMATABLE),
    number("mslc", "Side Low Cut", 20, 20, 20000, {.skew = SKEW_2_POW_M1, .text = hz_off_text}),
    db("msair", "Side Air", 0, -12, 12),
    db("mspres", "Mid Presence", 0, -12, 12),
    number("hgender", "Harmony Gender", 0, -100, 100, {.step = 1, .text = gender_text}),
    number("throat", "Throat", 0, -100, 100, {.step = 1, .text = short_long_text}),
    number("nasal", "Nasal", 0, -100, 100, {.step = 1, .text = less_more_text}),
    choice("rdmode", "Rider Mode", 0, 0, 5, rider_mode_text),
    db("rdtgt", "Rider Target", -3, -12, 6),
    number("rdrng", "Rider Range", 6, 1, 18, {.unit = " dB", .text = plusminus0_text}),
    pct("rdspd", "Rider Speed", 50),
    db("rdgain", "Rider Gain", 0, -12, 12),
    toggle("ducksc", "Duck From Sidechain", OFF),
    toggle("duckboth", "Duck From Vocal And Beat", OFF),
    toggle("duckoff", "Ducking Sources Off", OFF),
    toggle("pe_on", "Pitch Edits On", ON),
    toggle("h_on", "Harmony On", ON),
    pct("hmix", "Harmony Level", 100),
    toggle("harm3d", "Harmony 3D Headphones", OFF),
    room_shape("hroom", "Harmony Room"),
    number("hrsize", "Harmony Room Size", 10, 3, 40, {.step = 0.5f, .skew = SKEW_2_POW_M1, .unit = " m"}),
    motion_path("hmotion", "Harmony Motion"),
    motion_speed("hmrate", "Harmony Motion Speed"),
    pct("hmsize", "Harmony Motion Size", 100),
    toggle("hmode", "Harmony In Scale", ON, scale_semitones_text),
    pct("hhum", "Harmony Humanize", 30),
};

// [SECTION] Match, beat pocket, doubler filter, taps, cleanup, EQ switch and dynamics (308..336)

constexpr std::array MATCH_ROWS{
    toggle("mt_on", "Match EQ On", OFF),
    number("mtamt", "Match Amount", 0, -100, 100, {.step = 0.1f, .unit = "%"}),
    toggle("pk_on", "Beat Pocket On", OFF),
    pct("pkamt", "Beat Pocket Amount", 50),
    db("pkmax", "Beat Pocket Max Lift", 4, 0, 9),
    hz("dbllc", "Doubler Low Cut", 150, 20, 20000),
    hz("dblhc", "Doubler High Cut", 12000, 20, 20000),
    choice("dbllcs", "Doubler Low Cut Slope", 0, 0, 3, slope_text),
    choice("dblhcs", "Doubler High Cut Slope", 0, 0, 3, slope_text),
    relabel(pct("dbllcr", "Doubler Low Cut Resonance", 0), reso_pct_text),
    relabel(pct("dblhcr", "Doubler High Cut Resonance", 0), reso_pct_text),
    pct("tapmix", "Taps", 0),
    rate_hz("tapmr", "Taps Mod Rate", 0.3f),
    pct("tapmd", "Taps Mod Depth", 0),
    toggle("c_on", "Cleanup On", ON),
    hz("hpf", "Low Cut", 90, 20, 20000),
    pct("plos", "Plosive", 30),
    relabel(db("gate", "Gate", -80, -90, -10), db_off_text),
    pct("lev", "Leveler", 0),
    db("levt", "Level Target", -18, -30, -8),
    toggle("eq_on", "EQ On", ON),
    toggle("d_on", "Compressor On", ON),
    db("thr", "Threshold", -18, -50, 0),
    number("ratio", "Ratio", 3, 1, 20, {.skew = SKEW_M1_5, .text = ratio_text}),
    ms("atk", "Attack", 5, 0.1f, 100),
    ms("rel", "Release", 120, 10, 1000),
    db("mkup", "Makeup", 3, 0, 24),
    toggle("ds_on", "De-Esser On", ON),
    pct("deess", "De-Ess", 30),
};

// [SECTION] Tune, tone, FX, space and imager (337..391)

constexpr std::array TUNE_ROWS{
    toggle("t_on", "Tune On", ON),
    choice("key", "Key", 0, 0, 11, key_text),
    choice("scale", "Scale", 2, 0, 31, scale_text),
    pct("speed", "Retune Speed", 80),
    pct("amt", "Tune Amount", 100),
    pct("human", "Humanize", 0),
    number("shift", "Pitch Shift", 0, -24, 24, {.step = 1, .unit = " st", .text = signed0_text}),
    number("formant", "Formant", 0, -6, 6, {.step = 0.1f, .unit = " st", .text = signed1_text}),
    pct("octdn", "Octave Down", 0),
    pct("octup", "Octave Up", 0),
    toggle("e_on", "Tone On", ON),
    pct("drive", "Saturation", 0),
    db("low", "Warmth", 0, -12, 12),
    db("pres", "Presence", 0, -12, 12),
    db("air", "Air", 0, -12, 12),
    toggle("f_on", "FX On", ON),
    pct("dist", "Distortion", 0),
    pct("distdrv", "Dist Drive", 40),
    choice("disttype", "Dist Type", 0, 0, 11, drive_type_text),
    choice("disttype2", "Dist Type B", 11, 0, 11, drive_type_text),
    pct("distbl", "Dist Blend", 0),
    hz("disttone", "Dist Tone", 7000, 20, 20000),
    pct("lofi", "Lo-Fi", 0),
    pct("cho", "Chorus", 0),
    rate_hz("chorate", "Chorus Rate", 0.8f),
    toggle("chosync", "Chorus Sync", OFF),
    bar_division("chodiv", "Chorus Sync Rate", 2),
    pct("chodep", "Chorus Depth", 50),
    pct("ens", "Ensemble", 0),
    rate_hz("ensrate", "Ensemble Rate", 0.6f),
    toggle("enssync", "Ensemble Sync", OFF),
    bar_division("ensdiv", "Ensemble Sync Rate", 1),
    pct("ensdep", "Ensemble Depth", 60),
    pct("pha", "Phaser", 0),
    rate_hz("pharate", "Phaser Rate", 0.3f),
    toggle("phasync", "Phaser Sync", OFF),
    bar_division("phadiv", "Phaser Sync Rate", 1),
    toggle("s_on", "Space On", ON),
    pct("dbl", "Doubler", 0),
    pct("dly", "Delay", 0),
    choice("dlydiv", "Delay Time", 14, 0, 19, delay_division_text),
    number("dlyfb", "Feedback", 30, 0, 95, {.unit = "%", .text = fixed0_text}),
    hz("dlytone", "Delay Tone", 5000, 20, 20000),
    toggle("pp", "Ping-Pong", OFF),
    pct("rev", "Reverb", 12),
    pct("rsize", "Size", 50),
    pct("rdamp", "Damping", 50),
    ms("rpre", "Pre-Delay", 20, 0, 200),
    toggle("i_on", "Imager On", ON),
    wide_pct("wlow", "Low Width"),
    wide_pct("wmid", "Mid Width"),
    wide_pct("whigh", "High Width"),
    pct("spread", "Spread", 0),
    hz("xlow", "Low Crossover", 250, 20, 20000),
    hz("xhigh", "High Crossover", 4000, 20, 20000),
};

// [SECTION] The whole table

static_assert(OUTPUT_ROWS.size() == 55 && MACRO_ROWS.size() == 59 && ECHO_ROWS.size() == 67);
static_assert(ARP_ROWS.size() == 35 && PERFORM_ROWS.size() == 44 && MULTIBAND_ROWS.size() == 48);
static_assert(MATCH_ROWS.size() == 29 && TUNE_ROWS.size() == 55);

template <std::size_t... N>
constexpr auto concat(const std::array<TopLevelRow, N>&... parts) {
    std::array<TopLevelRow, (N + ...)> all{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + at), at += N), ...);
    return all;
}

constexpr std::array TOP_LEVEL_ROWS =
    concat(OUTPUT_ROWS, MACRO_ROWS, ECHO_ROWS, ARP_ROWS, PERFORM_ROWS, MULTIBAND_ROWS, MATCH_ROWS, TUNE_ROWS);
static_assert(TOP_LEVEL_ROWS.size() == TOP_LEVEL_PARAM_COUNT);

}  // namespace

std::span<const TopLevelRow, TOP_LEVEL_PARAM_COUNT> top_level_rows() noexcept {
    return TOP_LEVEL_ROWS;
}

}  // namespace keld
