/*
 * Checks how plug-in parameters and four editor-written fields (pad list, arp grid, section
 * options, placement bits) become one Settings record. The first tests need no fixture: they cover
 * the parameter handles, their rounding, and the field tables, whose rows are walked recursively
 * and laid against the record's bytes. The fixture tests then change the inputs through set() or a
 * field's write lock and read the result of build_settings(src()). That source remembers the
 * fields it last read, so a build made before a lock is held or broken decides what later builds
 * return. The last tests compare kept_settings with a fresh walk and count allocations.
 */
#include "keld/plugin/settings_snapshot.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "keld/plugin/field_walk.h"
#include "keld/plugin/note_map.h"
#include "keld/plugin/param_handles.h"
#include "keld/plugin/settings_dump.h"
#include "snapshot_fixture.h"
#include "support/alloc_counter.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test_snapshot::SnapshotFixture;
using SettingsSnapshot = SnapshotFixture;

using test::NaN;

// Each way a table names a parameter, and the parameters read beside the fields: every id the map
// lacks is named, a parameter every element shares only once.
TEST(ParamHandles, NameEveryIdTheMapLacks) {
    KeldParams params{KeldParamsInit{}};
    fw::ParamList map = param_map(params);
    constexpr std::array<std::string_view, 10> gone{"hpf",  "hpan_7", "rclc", "mbg3",    "pad8",
                                                    "wdar", "sm_mid", "f_12", "hgender", "n_12"};
    std::erase_if(map, [&](const fw::ParamEntry& e) { return std::ranges::find(gone, e.id) != gone.end(); });
    const auto handles = ParamHandles::resolve(map);
    ASSERT_FALSE(handles.has_value());
    for (std::string_view id : gone) {
        SCOPED_TRACE(id);
        // The space before and the comma after make the search match a whole id: without them
        // "hpf" would also be found inside a longer id such as "schpf". The error text gets the
        // same two characters at its ends so that its first and last ids can match too.
        const std::string named = fmt::format(" {},", id);
        const std::string text = " " + handles.error() + ",";
        const std::size_t first = text.find(named);
        EXPECT_NE(first, std::string::npos) << handles.error();
        // The second search starts one character past the first hit, so a repeat that follows
        // directly, as in " hpf, hpf,", is still found.
        EXPECT_EQ(text.find(named, first + 1), std::string::npos) << "named twice";
    }
}

// The handles' own rounding gives what rounding through the maths library gives, at the halves,
// past the i32 range and for NaN (it was also checked over every float once).
TEST(ParamHandles, RoundLikeTheMathsLibrary) {
    // Several of these break the shortcut of adding 0.5 and truncating in float. 0.49999997 + 0.5
    // rounds to 1.0, which would give 1 instead of 0. 8388609 is 2^23 + 1, where floats are 1
    // apart, so adding 0.5 ties to 8388610. std::round takes halves away from zero, so -2.5 must
    // give -3. 2147483520 is the largest float below 2^31, and 3e9 and -3e9 lie outside the i32
    // range on either side.
    constexpr std::array<float, 14> cases{0.5f,         -0.5f,      1.5f,           -2.5f,   0.49999997f,
                                          -0.49999997f, 2.4999998f, 1e-45f,         8388609, 3e9f,
                                          -3e9f,        2147483520, -2147483648.0f, NaN};
    for (const float v : cases) {
        SCOPED_TRACE(v);
        EXPECT_EQ(rounded_int32(v), saturating_cast<std::int32_t>(std::round(v)));
    }
}

// Byte span of every field the tables list without a table of its own, relative to `top`.
struct Span {
    // A half-open range: begin is the field's first byte and end is one past its last, so a field
    // that directly follows another has a begin equal to the other's end.
    std::size_t begin, end;
    std::string name;
};

// Declared ahead of its body because leaf_span and leaf_spans call each other, once for each level
// of nested records.
template <typename R>
void leaf_spans(const R& r, const void* top, const std::string& path, std::vector<Span>& out);

template <typename R, std::size_t I>
void leaf_span(const R& r, const void* top, const std::string& path, std::vector<Span>& out) {
    const auto& row = row_at<I>(Fields<R>::rows);
    using T = typename std::remove_cvref_t<decltype(row)>::Type;
    using Shape = ArrayShape<T>;
    const T& field = r.*row.member;
    const std::string name = fmt::format("{}.{}", path, row.name);
    if constexpr (FieldRecord<T>) {
        leaf_spans(field, top, name, out);
    } else if constexpr (FieldRecord<typename Shape::Elem>) {
        for (std::size_t k = 0; k < Shape::size; ++k)
            leaf_spans(field[k], top, fmt::format("{}[{}]", name, k), out);
    } else {
        // The offset is taken from the outermost record, not from r, so spans from different
        // nesting depths share one scale and can be compared. This needs r to lie inside the
        // object that top points to, which holds because the walk only descends into members.
        const auto begin = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&field) -
                                                    static_cast<const unsigned char*>(top));
        out.push_back({begin, begin + sizeof(T), name});
    }
}

template <typename R>
void leaf_spans(const R& r, const void* top, const std::string& path, std::vector<Span>& out) {
    // The fold over the comma operator runs the rows from left to right, so the spans arrive in
    // table order. The order check in the test below depends on that.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (leaf_span<R, I>(r, top, path, out), ...);
    }
    (std::make_index_sequence<ROW_COUNT<R>>{});
}

// The tables list every field of the record and its sub-records once, in declaration order: the
// fields they leave out, list twice or list out of order are named.
TEST(SettingsFields, ListEveryFieldOnceInDeclarationOrder) {
    const Settings s{};
    std::vector<Span> spans;
    leaf_spans(s, &s, "Settings", spans);
    // A gap between neighbours is allowed, since padding may sit there. A row listed twice or out
    // of order begins before the end of the one ahead of it and fails here. A row left out only
    // leaves a gap, which is why the byte loop below is needed as well.
    for (std::size_t i = 1; i < spans.size(); ++i) {
        EXPECT_GE(spans[i].begin, spans[i - 1].end) << spans[i - 1].name << " then " << spans[i].name;
    }
    // A byte holds a value when flipping it changes the record (padding never does).
    for (std::size_t i = 0; i < sizeof(Settings); ++i) {
        // The flip is made on a raw copy of the bytes, one byte at a time from the same starting
        // record, and copied back into a Settings. Touching only bit 0 keeps a bool at 0 or 1, so
        // comparing the changed record stays valid.
        alignas(Settings) std::array<unsigned char, sizeof(Settings)> raw;
        std::memcpy(raw.data(), &s, sizeof(Settings));
        raw[i] ^= 1u;
        Settings changed;
        std::memcpy(&changed, raw.data(), sizeof(Settings));
        if (changed == s) continue;
        const bool listed =
            std::ranges::any_of(spans, [&](const Span& sp) { return sp.begin <= i && i < sp.end; });
        EXPECT_TRUE(listed) << "byte " << i << " of Settings belongs to no row";
    }
}

// Fields copied straight from a parameter, or fixed, are compared exactly; those that went through
// a division, such as mix / 100, are compared with a float tolerance.
TEST_F(SettingsSnapshot, DefaultsCarryTheFixedAndDerivedValues) {
    const Settings s = build_settings(src());
    EXPECT_EQ(s.input_db, value("in"));
    EXPECT_FLOAT_EQ(s.mix, value("mix") / 100.0f);
    EXPECT_TRUE(s.space_on) << "the snapshot always has the space sections on";
    EXPECT_EQ(s.capture_at, 255);
    EXPECT_EQ(s.order, DEFAULT_ORDER);
    EXPECT_EQ(s.fx_tempo, 0.0);
    EXPECT_EQ(s.cmp_ref, 0.0f);
    EXPECT_FALSE(s.capture_on);
    EXPECT_FALSE(s.cpu_probe);
    EXPECT_EQ(s.tune.held, 0u);
    EXPECT_EQ(s.arp.played_n, 0);
    EXPECT_FALSE(s.auto_loud.has_value()) << "\"aut_on\" is off by default";
    EXPECT_EQ(s.high_x, 4000.0f) << "4000 is above 1.25 x 250";
    EXPECT_EQ(s.tune.mask, note_map(src().params));
    EXPECT_EQ(s.arp.mask, s.tune.mask);
    // Default pads are the default pad list; section options are the default CopyOpt.
    EXPECT_EQ(s.pad_fx[0].effect, 0u);
    EXPECT_FLOAT_EQ(s.pad_fx[0].a, 13.0f / 18.0f);
    EXPECT_FLOAT_EQ(s.pad_fx[2].a, 7.0f / 18.0f);
    EXPECT_EQ(s.pad_fx[7].effect, 7u);
    EXPECT_FLOAT_EQ(s.pad_fx[7].b, 0.85f);
    for (const CopyOpt& o : s.stage_opts) EXPECT_EQ(o, CopyOpt{});
    // The default arp grid: full velocity on the beat.
    EXPECT_FLOAT_EQ(s.arp.steps[0].vel, 1.0f);
    // Steps 0 and 4 carry full velocity and step 1 carries 0.75. This grid pattern is not the same
    // as the default ArpStep, whose velocity of 0.8 turns up once a grid has been stored.
    EXPECT_FLOAT_EQ(s.arp.steps[1].vel, 0.75f);
    EXPECT_FLOAT_EQ(s.arp.steps[4].vel, 1.0f);
    // Tune and pitch edit have no placement controls.
    EXPECT_EQ(s.sec_pan[section::TUNE], 0.0f);
    EXPECT_EQ(s.sec_width[section::TUNE], 1.0f);
    EXPECT_EQ(s.sec_width[section::PITCH_EDIT], 1.0f);
}

// One conversion of the snapshot: parameters set, a field read back.
struct Conversion {
    // The field reader is a plain function pointer, so the lambdas in the table must not capture
    // anything. The default tolerance of 1e-5 suits results near 1; rows with frequencies or
    // rounded decibel gains give a wider one.
    const char* name;
    std::vector<std::pair<const char*, float>> set;
    float (*field)(const Settings&);
    float want;
    float tol = 1e-5f;
};

TEST_F(SettingsSnapshot, ConversionsFollowTheirRules) {
    // Worked values: the upper crossover is at least 1.25 times the lower, so 300 gives 375 and
    // 1000 gives 1250. Decibels become gain by 10^(dB/20), so -6 gives 0.501187 and +12 gives
    // 3.98107, with a cut to exact 0 near the bottom of the range. Front is the percentage over
    // 100 and behind is (1 - front) / 2, so -40 gives -0.4 and 0.7. The back switch overrides the
    // percentage and gives front -1 and behind 1, a difference of 2.
    const std::vector<Conversion> cases{
        {"high_x raised to 1.25 x xlow",
         {{"xlow", 300}, {"xhigh", 300}},
         [](const Settings& s) { return s.high_x; },
         375,
         0.01f},
        {"high_x above 1.25 x xlow stays",
         {{"xlow", 250}, {"xhigh", 4000}},
         [](const Settings& s) { return s.high_x; },
         4000,
         0.01f},
        {"mb_xhi raised",
         {{"mbxl", 1000}, {"mbxh", 900}},
         [](const Settings& s) { return s.mb_xhi; },
         1250,
         0.05f},
        {"smooth xhi raised",
         {{"sm_xlo", 1000}, {"sm_xhi", 900}},
         [](const Settings& s) { return s.sm.xhi; },
         1250,
         0.05f},
        {"harm_lead silent at -60", {{"hlead", -60}}, [](const Settings& s) { return s.harm_lead; }, 0},
        {"harm_lead silent at -59.9", {{"hlead", -59.9f}}, [](const Settings& s) { return s.harm_lead; }, 0},
        {"harm_lead at -6 dB",
         {{"hlead", -6}},
         [](const Settings& s) { return s.harm_lead; },
         0.501187f,
         1e-4f},
        {"harm_lead at 0 dB", {{"hlead", 0}}, [](const Settings& s) { return s.harm_lead; }, 1},
        {"sc_hpf off at its minimum", {{"schpf", 20}}, [](const Settings& s) { return s.sc_hpf; }, 0},
        {"sc_hpf above 20.5 Hz",
         {{"schpf", 20.6f}},
         [](const Settings& s) { return s.sc_hpf; },
         20.6f,
         0.01f},
        {"harm_mix 0 with harmony off",
         {{"h_on", 0}, {"hmix", 100}},
         [](const Settings& s) { return s.harm_mix; },
         0},
        {"harm_mix 2 at 100 %",
         {{"h_on", 1}, {"hmix", 100}},
         [](const Settings& s) { return s.harm_mix; },
         2},
        {"behind 1 when pushed back",
         {{"hback_2", 1}, {"hfb_2", 100}},
         [](const Settings& s) { return s.harm_behind[1]; },
         1},
        {"front -1 when pushed back",
         {{"hback_2", 1}, {"hfb_2", 100}},
         [](const Settings& s) { return s.harm_front[1]; },
         -1},
        {"behind 0 at front",
         {{"hback_3", 0}, {"hfb_3", 100}},
         [](const Settings& s) { return s.harm_behind[2]; },
         0},
        {"front 1 at front",
         {{"hback_3", 0}, {"hfb_3", 100}},
         [](const Settings& s) { return s.harm_front[2]; },
         1},
        {"behind 0.7 at -40",
         {{"hback_4", 0}, {"hfb_4", -40}},
         [](const Settings& s) { return s.harm_behind[3]; },
         0.7f},
        {"front -0.4 at -40",
         {{"hback_4", 0}, {"hfb_4", -40}},
         [](const Settings& s) { return s.harm_front[3]; },
         -0.4f},
        {"double voice pushed back",
         {{"vback_1", 1}, {"vfb_1", 50}},
         [](const Settings& s) { return s.dbl_voices[0].behind - s.dbl_voices[0].front; },
         2},
        {"voice level silent at -39.9",
         {{"hlev_1", -39.9f}},
         [](const Settings& s) { return s.tune.harm[0].level; },
         0},
        {"voice level at -20 dB",
         {{"hlev_1", -20}},
         [](const Settings& s) { return s.tune.harm[0].level; },
         0.1f,
         1e-5f},
        {"voice level at +12 dB",
         {{"hlev_1", 12}},
         [](const Settings& s) { return s.tune.harm[0].level; },
         3.98107f,
         1e-4f},
        {"gender +100 shifts 4 st",
         {{"hgender", 100}, {"hfor_1", 0}},
         [](const Settings& s) { return s.tune.harm[0].formant; },
         4},
        {"gender -50 shifts -2 st",
         {{"hgender", -50}, {"hfor_1", 0}},
         [](const Settings& s) { return s.tune.harm[0].formant; },
         -2},
        {"dehum 2 is 60 Hz", {{"dehum", 2}}, [](const Settings& s) { return s.dehum; }, 60},
        {"dehum 1 is 50 Hz", {{"dehum", 1}}, [](const Settings& s) { return s.dehum; }, 50},
        {"every 4th phrase", {{"athrowev", 2}}, [](const Settings& s) { return float(s.athrow_every); }, 4},
        {"every phrase", {{"athrowev", 0}}, [](const Settings& s) { return float(s.athrow_every); }, 1},
        {"athrow 3", {{"athrow", 3}}, [](const Settings& s) { return float(s.athrow_mode); }, 3},
        {"out_pan is a fraction", {{"outpan", -50}}, [](const Settings& s) { return s.out_pan; }, -0.5f},
        {"auto_loud absent while off",
         {{"aut_on", 0}, {"aut_tgt", -10}},
         [](const Settings& s) { return s.auto_loud ? 1.0f : 0.0f; },
         0},
        {"auto_loud carries the target",
         {{"aut_on", 1}, {"aut_tgt", -10}},
         [](const Settings& s) { return s.auto_loud.value_or(0); },
         -10},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is reset between cases, so a value set by one row is still there for the later
        // ones: h_on stays at 1 after the harm_mix rows. A new row should set each parameter its
        // field depends on, as the gender rows do by putting hfor_1 back to 0.
        for (const auto& [id, v] : c.set) set(id, v);
        EXPECT_NEAR(c.field(build_settings(src())), c.want, c.tol);
    }
}

TEST_F(SettingsSnapshot, HarmonyVoicesNeedHarmonyAndTheirOwnSwitch) {
    set("h_on", 1);
    // Parameter names count voices from 1 and the record counts from 0, so hon_5 is harm[4]. With
    // h_on at 1 but the voice switches off, harm_enabled must still be false: it needs the main
    // switch and at least one voice.
    for (int k = 1; k <= 7; ++k) set("hon_" + std::to_string(k), 0);
    Settings s = build_settings(src());
    EXPECT_FALSE(s.tune.harm_enabled);
    for (const HarmVoice& v : s.tune.harm) EXPECT_FALSE(v.on);

    set("hon_5", 1);
    s = build_settings(src());
    EXPECT_TRUE(s.tune.harm_enabled);
    EXPECT_TRUE(s.tune.harm[4].on);

    set("h_on", 0);
    // hon_5 is still 1 here, so this shows that the main switch clears the voice's own flag in the
    // record and not just harm_enabled.
    s = build_settings(src());
    EXPECT_FALSE(s.tune.harm_enabled);
    EXPECT_FALSE(s.tune.harm[4].on);
}

TEST_F(SettingsSnapshot, VoiceScaleModeIsAnOptionalBool) {
    struct Case {
        float hsm;
        OptionalBool want;
    };
    // The parameter's order is not that of a bool: 0 means no choice for this voice, 1 means true
    // and 2 means false. Casting the value directly would turn 2 into true.
    for (const Case c :
         {Case{0, OptionalBool::Absent}, Case{1, OptionalBool::True}, Case{2, OptionalBool::False}}) {
        set("hsm_6", c.hsm);
        EXPECT_EQ(build_settings(src()).tune.harm[5].scale, c.want) << "hsm " << c.hsm;
    }
}

TEST_F(SettingsSnapshot, NoteMapUsesTheNoteParametersOnlyForTheCustomScale) {
    const std::array<float, 12> notes{2, 1, 0, 1, 0, 0, 2, 0, 1, 0, 1, 0};
    for (std::size_t i = 0; i < notes.size(); ++i) set("n_" + std::to_string(i + 1), notes[i]);
    set("key", 2);

    set("scale", 10);
    // The expected map is the notes in their own order although the key is 2, so the custom scale
    // is not rotated by the key. The values 0, 1 and 2 must come through unchanged.
    NoteMap want{};
    for (std::size_t i = 0; i < notes.size(); ++i) want[i] = static_cast<std::uint8_t>(notes[i]);
    EXPECT_EQ(build_settings(src()).tune.mask, want);

    set("scale", 1);  // D major: the Note values play no part
    // Here 0 marks a note of the scale and 1 a note outside it. The zeros stand at 1, 2, 4, 6, 7,
    // 9 and 11, which counted from C are C#, D, E, F#, G, A and B.
    const NoteMap d_major{1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0};
    EXPECT_EQ(build_settings(src()).tune.mask, d_major);
    EXPECT_EQ(build_settings(src()).arp.mask, d_major);
}

TEST_F(SettingsSnapshot, ArpSettingsClampTheirByteFields) {
    set("arprat", 15);
    set("arpsn", 32);
    set("arpgat", 40);
    set("key", 11);
    const ArpSettings a = build_settings(src()).arp;
    EXPECT_EQ(a.rate, 15);
    EXPECT_EQ(a.n_steps, 32);
    EXPECT_FLOAT_EQ(a.gate, 0.4f);
    EXPECT_EQ(a.key, 11u);
    // Range, voices and bars are not set by this test, so only their bounds are checked, while the
    // fields set above have exact expected values.
    EXPECT_GE(a.range, 1);
    EXPECT_LE(a.range, 4);
    EXPECT_GE(a.voices, 1);
    EXPECT_LE(a.bars, 3);
}

TEST_F(SettingsSnapshot, ArpGridFillsAtMost32StepsOverTheDefaultStep) {
    // The write guard lives until the lambda returns, so the lock is free again before the next
    // build. If it were still held, the build would go on using the grid it read before.
    const auto grid_with = [&](std::size_t n) {
        auto w = fields().arp_grid.write();
        w->assign(n, ArpStep{.on = false, .vel = 0.3f, .oct = 1, .semi = -2, .tie = true, .glide = true});
    };
    // 40 steps are more than the record holds: the first 32 are taken and the other eight are
    // dropped.
    grid_with(40);
    Settings s = build_settings(src());
    for (const ArpStep& step : s.arp.steps) EXPECT_FLOAT_EQ(step.vel, 0.3f);

    // Five stored steps fill indices 0 to 4. Index 5, the sixth step, must fall back to the
    // default ArpStep and not keep the 0.3 left by the longer grid of the previous build.
    grid_with(5);
    s = build_settings(src());
    EXPECT_FLOAT_EQ(s.arp.steps[4].vel, 0.3f);
    EXPECT_FALSE(s.arp.steps[4].on);
    EXPECT_FLOAT_EQ(s.arp.steps[5].vel, 0.8f) << "steps 6 .. 32 keep the default step";
    EXPECT_TRUE(s.arp.steps[31].on);

    // A corrupt velocity reads as the default step's.
    fields().arp_grid.write()->at(0).vel = NaN;
    // The fallback is the default ArpStep's 0.8, not the 1.0 that step 0 has in the default grid.
    EXPECT_FLOAT_EQ(build_settings(src()).arp.steps[0].vel, 0.8f);
}

TEST_F(SettingsSnapshot, PlaceOffCentresSectionsExceptTuneAndPitchEdit) {
    set("pnhm", 40);
    set("wdhm", 150);
    set("pneq", -30);
    // Pan and width are percentages over 100, so 40 gives 0.4 and 150 gives 1.5. This record is
    // the reference for the comparison of whole arrays below, so it has to be built before any
    // placement bit is written.
    Settings s = build_settings(src());
    EXPECT_FLOAT_EQ(s.sec_pan[section::HARMONY], 0.4f);
    EXPECT_FLOAT_EQ(s.sec_width[section::HARMONY], 1.5f);

    *fields().place_off.write() = (1u << 3) | (1u << 12);
    EXPECT_EQ(build_settings(src()).sec_pan, s.sec_pan) << "bits 3 and 12 change nothing";
    EXPECT_EQ(build_settings(src()).sec_width, s.sec_width);

    *fields().place_off.write() = 1u << section::HARMONY;
    // Bit n switches off the placement of section n: pan goes to 0 and width to 1 even though pnhm
    // and wdhm still hold 40 and 150.
    s = build_settings(src());
    EXPECT_EQ(s.sec_pan[section::HARMONY], 0.0f);
    EXPECT_EQ(s.sec_width[section::HARMONY], 1.0f);
    EXPECT_FLOAT_EQ(s.sec_pan[section::EQ], -0.3f) << "other sections keep their placement";
}

TEST_F(SettingsSnapshot, SectionOptionsLaterEntryWinsAndStoredValuesAreChecked) {
    const CopyOpt first{.parallel = true, .level = 0.2f};
    const CopyOpt second{.level = 0.9f, .chan = 2, .follow = 6, .thresh = -12.0f, .trim_db = 3.0f};
    const CopyOpt corrupt{.level = NaN,
                          .chan = 9,
                          .follow = 7,
                          .thresh = std::numeric_limits<float>::infinity(),
                          .trim_db = NaN,
                          .invert = true};
    *fields().section_opts.write() = {{2, first}, {14, CopyOpt{.invert = true}}, {2, second}, {5, corrupt}};
    const Settings s = build_settings(src());
    // The later entry replaces the earlier one whole. The first entry's parallel flag must not
    // survive, because the second leaves it at its default.
    EXPECT_EQ(s.stage_opts[2], second);
    // Each bad value falls back by itself, so the valid invert flag of the same entry is kept.
    // Since NaN never equals itself, this comparison also fails if a NaN gets through.
    EXPECT_EQ(s.stage_opts[5], (CopyOpt{.invert = true}))
        << "out-of-range modes and non-finite numbers read as defaults";
    for (std::size_t id : {0u, 1u, 3u, 13u}) EXPECT_EQ(s.stage_opts[id], CopyOpt{}) << "section " << id;
}

TEST_F(SettingsSnapshot, PadListFillsItsPadsOverTheDefaults) {
    // Taken before a list is written, so these are the pads' own defaults. They differ from pad to
    // pad, so a fallback has to use the default of the same pad: pad 2's a goes back to 7/18.
    const std::array<PadFx, PAD_COUNT> defaults = build_settings(src()).pad_fx;
    PadConfigList pads(3);
    pads[0] = PadConfig{.effect = 4, .a = 0.1f, .b = 0.2f, .c = 0.3f, .mix = 0.5f};
    pads[1] = PadConfig{.effect = 57, .a = 0.4f, .b = 0.5f, .c = 0.6f, .mix = 0.7f};
    pads[2] = PadConfig{.effect = 1, .a = NaN, .b = 0.0f, .c = 1.0f, .mix = NaN};
    *fields().pad_cfg.write() = pads;
    const Settings s = build_settings(src());
    EXPECT_EQ(s.pad_fx[0].effect, 4u);
    EXPECT_FLOAT_EQ(s.pad_fx[0].mix, 0.5f);
    EXPECT_EQ(s.pad_fx[1].effect, 40u) << "an effect index is at most 40";
    EXPECT_FLOAT_EQ(s.pad_fx[2].a, defaults[2].a) << "a non-finite knob reads as the pad's default";
    EXPECT_FLOAT_EQ(s.pad_fx[2].mix, defaults[2].mix);
    EXPECT_FLOAT_EQ(s.pad_fx[2].c, 1.0f);
    for (std::size_t n = 3; n < PAD_COUNT; ++n) {
        EXPECT_EQ(s.pad_fx[n].effect, defaults[n].effect);
        EXPECT_EQ(s.pad_fx[n].a, defaults[n].a);
    }
}

// While the editor writes a field, the snapshot keeps what it read last instead of jumping to the
// defaults for a block.
TEST_F(SettingsSnapshot, AFieldBeingWrittenKeepsTheLastCopyRead) {
    *fields().pad_cfg.write() = PadConfigList{PadConfig{.effect = 3, .a = 0.25f, .mix = 0.5f}};
    *fields().section_opts.write() = {{4, CopyOpt{.parallel = true}}};
    *fields().place_off.write() = 1u << section::EQ;
    set("pneq", -30);
    // This build does more than give a reference: it makes the source read the three fields, and
    // those copies are what the build under held locks has to return.
    const Settings before = build_settings(src());

    {
        // All three guards stay alive to the end of this block, through the build inside it. The
        // build runs on the same thread as the guards, so it must not wait for the locks.
        auto pad_lock = fields().pad_cfg.write();
        auto opts_lock = fields().section_opts.write();
        auto place_lock = fields().place_off.write();
        ASSERT_TRUE(pad_lock && opts_lock && place_lock);
        *pad_lock = {};
        *opts_lock = {};
        *place_lock = 0;
        const Settings during = build_settings(src());
        EXPECT_EQ(during.pad_fx[0].effect, 3u);
        EXPECT_FLOAT_EQ(during.pad_fx[0].a, 0.25f);
        EXPECT_TRUE(during.stage_opts[4].parallel);
        // With pneq at -30 the pan would be -0.3 if the placement bits were read as 0. A result of
        // 0 shows that the kept bits are still in use.
        EXPECT_EQ(during.sec_pan[section::EQ], 0.0f);
        EXPECT_EQ(during.sec_pan, before.sec_pan);
    }
    const Settings after = build_settings(src());
    EXPECT_EQ(after.pad_fx[0].effect, 0u) << "the editor's new list counts once it is written";
    EXPECT_FALSE(after.stage_opts[4].parallel);
    EXPECT_FLOAT_EQ(after.sec_pan[section::EQ], -0.3f);
}

TEST_F(SettingsSnapshot, ABrokenFieldKeepsTheLastCopyRead) {
    *fields().section_opts.write() = {{1, CopyOpt{.invert = true}}};
    // The source has to read the entry once while the lock still works; otherwise there would be
    // no copy to fall back on after mark_broken().
    EXPECT_TRUE(build_settings(src()).stage_opts[1].invert);
    fields().section_opts.lock().mark_broken();
    EXPECT_TRUE(build_settings(src()).stage_opts[1].invert);
}

// The kept record is the one a walk gives after every kind of change: each setter, the
// modulation offset included, on parameters drawn at random; a write of the value a parameter
// already has; each of the four fields the walk reads; and a field changed just before a walk
// that found its lock held (its generation is already new, its value not yet read).
TEST_F(SettingsSnapshot, TheKeptRecordIsWhatAWalkGivesAfterEveryChange) {
    const fw::ParamList map = param_map(params());
    // A second source over the same parameters. It is used only with build_settings, which walks
    // afresh, so it gives the expected record without sharing what src() has kept.
    auto fresh = snapshot_source_of(params());
    ASSERT_TRUE(fresh.has_value());
    // The fixed seed repeats the same sequence of steps on each run with a given standard library,
    // so a failing step number can be reproduced.
    std::mt19937 rng{17};
    // Gives an index from 0 to n - 1. n must be at least 1, since n - 1 would wrap around at 0.
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const auto unit = [&] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng); };
    const auto any_param = [&]() -> fw::Param& { return *map[below(map.size())].param; };
    const auto pads = [&] {
        // Lengths run from 0 to PAD_COUNT + 1, so both an empty list and one with more entries
        // than there are pads come up. The arp grid step does the same with 0 to 39 entries for 32
        // steps.
        PadConfigList list(below(PAD_COUNT + 2));
        for (PadConfig& p : list) p = PadConfig{.effect = below(12), .a = unit(), .b = unit(), .mix = unit()};
        return list;
    };
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::array<Step, 9> steps{{
        {"normalised setter", [&] { any_param().set_normalized(unit()); }},
        {"plain setter",
         [&] {
             fw::Param& p = any_param();
             p.set_plain(p.normalized_to_plain(unit()));
         }},
        {"modulation offset", [&] { any_param().set_modulation_offset(unit() - 0.5f); }},
        {"the value it has",
         [&] {
             fw::Param& p = any_param();
             p.set_normalized(p.unmodulated_normalized());
         }},
        {"section-opts",
         [&] {
             *fields().section_opts.write() = {{below(SECTION_COUNT), CopyOpt{.level = unit()}}};
         }},
        {"place-off", [&] { *fields().place_off.write() = static_cast<std::uint32_t>(rng()); }},
        {"pad-cfg", [&] { *fields().pad_cfg.write() = pads(); }},
        {"arp-grid", [&] { *fields().arp_grid.write() = ArpGrid(below(40), ArpStep{.vel = unit()}); }},
        {"pad-cfg, then a walk past its held lock",
         [&] {
             *fields().pad_cfg.write() = pads();
             const auto held = fields().pad_cfg.lock().try_write();  // held without a change
             ASSERT_TRUE(held);
             // Only the effect on src() matters here: this walk sees the new generation but cannot
             // read the new list. If it recorded the field as up to date, the call in the loop
             // below, made after the lock is free, would return the old pads.
             kept_settings(src());
         }},
    }};
    for (int i = 0; i < 600; ++i) {
        const Step& step = steps[below(steps.size())];
        SCOPED_TRACE(fmt::format("step {}: {}", i, step.name));
        step.run();
        const Settings& kept = kept_settings(src());
        // Comparing the dumps instead of the records puts the field names and values of both sides
        // in the failure message. The first mismatch ends the test, since later steps build on the
        // same kept state.
        ASSERT_EQ(settings_dump(kept), settings_dump(build_settings(*fresh)));
        EXPECT_TRUE(src().kept_at.has_value()) << "with every lock free, the next snapshot keeps it";
    }
}

TEST_F(SettingsSnapshot, BuildingOneSnapshotAllocatesNothing) {
    *fields().pad_cfg.write() = build_pad_defaults(0, 8);
    *fields().section_opts.write() = {{2, CopyOpt{}}};
    Settings s;
    {
        // Counts only from here on, so the allocations made by the two writes above are left out.
        // Those writes put entries in the lists first, so the walk has contents to copy. The three
        // calls cover a plain build, a kept_settings call that walks and one that returns the kept
        // record.
        test::AllocationCounter counter;
        s = build_settings(src());
        s = kept_settings(src());  // walked
        s = kept_settings(src());  // kept
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_TRUE(s.space_on);
}

}  // namespace
}  // namespace keld
