// The FX pads without drawing: the kit catalogue and its named pads, pad_sets.json (its shape,
// SAVE SET, a malformed file, two writers, the LOAD SET list's reading), the EDIT PADS board's
// edits and typed amounts, and HOLD TO HEAR.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "editor_fixture.h"
#include "keld/editor/perform/pad_board.h"
#include "keld/editor/perform/pad_catalogue.h"
#include "keld/editor/perform/pad_kits.h"
#include "keld/editor/perform/pad_playing.h"
#include "keld/editor/perform/pad_sets.h"
#include "keld/params/persisted_fields.h"
#include "keld/stages/rack/perform_pads.h"
#include "support/test_files.h"

namespace keld {
namespace {

using test_editor::Gesture;

class PadBoard : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    std::vector<PadConfig> stored() const { return *state_->params->fields.pad_cfg.read(); }
    std::string last_toast() const { return state_->assist_log.back().text; }
};

std::vector<std::string> names_of(const std::vector<PadSet>& sets) {
    std::vector<std::string> names;
    for (const PadSet& s : sets) names.push_back(s.name);
    return names;
}

// A pad's caption as the board and the page show it: its name, or "(EFFECT)" when unnamed.
std::string shown(const PadConfig& p) {
    return p.name.empty() ? fmt::format("({})", pad_effect_name(p.effect)) : p.name;
}

constexpr float NOTE_1_4 = 13.0f / 18.0f;

// [SECTION] Catalogue

TEST(PadCatalogue, HoldsEveryKitFromTheNamedPads) {
    const std::vector<PadKit> catalogue = pad_kit_catalogue({});
    ASSERT_EQ(catalogue.size(), 9u + 110u);
    std::map<int, int> per_category;
    std::set<std::string> kit_names;
    for (const PadKit& kit : catalogue) {
        ++per_category[kit.category];
        EXPECT_TRUE(kit_names.insert(kit.name).second) << kit.name;
        ASSERT_EQ(kit.pads.size(), 8u) << kit.name;
        if (kit.category == 0) continue;
        std::set<std::string> pad_names;
        for (std::size_t k = 0; k < 8; ++k) {
            const PadConfig& p = kit.pads[k];
            EXPECT_EQ(p.color, k) << kit.name;
            EXPECT_EQ(p.mix, 1.0f) << kit.name;
            const std::array<float, 3> defaults = pad_effect_defaults(p.effect);
            if (p.name.empty()) {  // an unnamed pad: its effect with every default
                EXPECT_EQ((std::array<float, 3>{p.a, p.b, p.c}), defaults) << kit.name;
                continue;
            }
            EXPECT_TRUE(pad_names.insert(p.name).second) << kit.name << ": " << p.name << " twice";
            const NamedPad* named = find_named_pad(p.name);
            ASSERT_NE(named, nullptr) << kit.name << ": " << p.name;
            EXPECT_EQ(p.effect, named->effect) << p.name;
            const auto value = [&](float v, std::size_t i) { return std::isfinite(v) ? v : defaults[i]; };
            EXPECT_EQ((std::array<float, 3>{p.a, p.b, p.c}),
                      (std::array<float, 3>{value(named->a, 0), value(named->b, 1), value(named->c, 2)}))
                << p.name;
        }
    }
    EXPECT_EQ(per_category, (std::map<int, int>{{0, 9},
                                                {1, 10},
                                                {2, 10},
                                                {3, 10},
                                                {4, 10},
                                                {5, 10},
                                                {6, 10},
                                                {7, 10},
                                                {8, 20},
                                                {9, 10},
                                                {10, 10}}));
    std::set<std::string_view> vocabulary;
    for (const NamedPad& n : NAMED_PADS) EXPECT_TRUE(vocabulary.insert(n.name).second) << n.name;

    // Named pads read what their names promise.
    struct Expect {
        std::string_view name, effect;
        std::array<float, 3> values;
    };
    const std::vector<Expect> named{
        {"Throw 1/4", "THROW", {NOTE_1_4, 0.6f, 0.8f}},
        {"Long Throw 1 Bar", "THROW", {1.0f, 0.82f, 0.8f}},
        {"Slap 1/8T", "THROW", {9.0f / 18.0f, 0.3f, 0.8f}},
        {"Fade Stutter 1/32", "STUTTER", {4.0f / 18.0f, 0.6f, 0.0f}},
        {"Room Splash", "WASH", {0.6f, 0.35f, 0.7f}},
        {"Walkie-Talkie", "PHONE", {0.5f, 0.2f, 0.85f}},
        {"Fifth Up", "Pitch Shifter", {0.6458f, 0.5f, 0.5f}},
        {"High-Pass", "Filter", {0.75f, 0.5f, 1.0f}},
        {"Mute Drop", "Gain", {0.0f, 0.5f, 0.5f}},
        {"Old Tape", "Vinyl & Tape Age", {0.6f, 0.8f, 0.8f}},
    };
    for (const Expect& e : named) {
        const NamedPad* n = find_named_pad(e.name);
        ASSERT_NE(n, nullptr) << e.name;
        const PadConfig p =
            pads_from_catalogue_row({"", 0, {{{n->name, n->effect, n->a, n->b, n->c, 0}}}}).front();
        EXPECT_EQ(pad_effect_name(p.effect), e.effect) << e.name;
        EXPECT_EQ((std::array<float, 3>{p.a, p.b, p.c}), e.values) << e.name;
    }
}

TEST(PadCatalogue, TellingKitsHoldTheirPadsInBoardOrder) {
    const std::vector<PadKit> catalogue = pad_kit_catalogue({});
    const auto kit = [&](std::string_view name) {
        return *std::ranges::find(catalogue, name, &PadKit::name);
    };
    const std::map<std::string_view, std::vector<std::string>> telling{
        {"Ad-Lib Essentials",
         {"Throw 1/4", "Throw 1/8D", "(WASH)", "Chipmunk", "Monster", "Phone", "Stutter 1/16", "Octave Up"}},
        {"Build-Up",
         {"High-Pass", "(FILTER)", "Chop 1/16", "Stutter 1/16", "Stutter 1/32", "Pump", "Octave Up",
          "Big Wash"}},
        {"Drop Tools",
         {"Mute Drop", "(TAPE STOP)", "Reverse", "Big Wash", "Filter Down", "Stutter 1/8", "Long Stop",
          "Hard Chop"}},
        {"Last Word Throws",
         {"Long Throw 1/4", "Long Throw 1/4D", "Long Throw 1/2", "Long Throw 1 Bar", "Big Wash", "Dark Wash",
          "Long Reverse", "Freeze"}},
    };
    for (const auto& [name, pads] : telling) {
        std::vector<std::string> got;
        for (const PadConfig& p : kit(name).pads) got.push_back(shown(p));
        EXPECT_EQ(got, pads) << name;
    }
    EXPECT_EQ(kit("Build-Up").category, 2);  // Transitions
    const PadConfig wash = kit("Ad-Lib Essentials").pads[2];
    EXPECT_EQ(wash, (PadConfig{PAD_WASH, 0.92f, 0.35f, 0.9f, 1.0f, "", 2}));
    const auto genre = std::ranges::count(catalogue, std::uint8_t{8}, &PadKit::category);
    EXPECT_EQ(genre, 20);
}

// [SECTION] pad_sets.json

TEST_F(PadBoard, PadSetsRoundTripInTheirFileShape) {
    const std::vector<PadConfig> board = pad_kit_catalogue({})[12].pads;
    ASSERT_TRUE(put_pad_set("Live", board));
    const std::string text = test::file_bytes(pad_sets_path());
    EXPECT_TRUE(text.starts_with("[\n  [\n    \"Live\",\n    [\n      {\n        \"effect\": ")) << text;
    const std::size_t effect = text.find("\"effect\""), a = text.find("\"a\""), mix = text.find("\"mix\""),
                      name = text.find("\"name\""), color = text.find("\"color\"");
    EXPECT_TRUE(effect < a && a < mix && mix < name && name < color) << text;
    EXPECT_EQ(load_pad_sets(), (std::vector<PadSet>{{"Live", board}}));

    // Read as it comes: arrays of seven values, values out of range brought in; a set with a
    // pad lacking a field is dropped, the others stay.
    test::put_file(pad_sets_path(), R"([
      ["Arrays", [[9, 0.5, 0.5, 0.5, 1.0, "Jet", 1], [99, 2.0, -1.0, 0.5, 3.0, "", 13]]],
      ["Broken", [{"effect": 0, "a": 0.5, "b": 0.5, "c": 0.5, "mix": 1.0, "name": ""}]],
      ["Objects", [{"color": 2, "name": "x", "mix": 0.5, "c": 0.1, "b": 0.2, "a": 0.3, "effect": 4}]]
    ])");
    const std::vector<PadSet> sets = load_pad_sets();
    ASSERT_EQ(names_of(sets), (std::vector<std::string>{"Arrays", "Objects"}));
    EXPECT_EQ(sets[0].pads[0], (PadConfig{9, 0.5f, 0.5f, 0.5f, 1.0f, "Jet", 1}));
    EXPECT_EQ(sets[0].pads[1], (PadConfig{40, 1.0f, 0.0f, 0.5f, 1.0f, "", 5}));
    EXPECT_EQ(sets[1].pads[0], (PadConfig{4, 0.3f, 0.2f, 0.1f, 0.5f, "x", 2}));
}

TEST_F(PadBoard, SaveSetNamesNumbersAndReplacesAtTheEnd) {
    const std::vector<PadConfig> board = current_pads(*state_);
    ASSERT_TRUE(put_pad_set("First", board));
    ASSERT_TRUE(put_pad_set("Second", board));
    state_->pad_set_name = "   ";
    save_pad_set(*state_, board);
    EXPECT_EQ(last_toast(), "Pad set \"My Pads 3\" saved.");
    EXPECT_EQ(state_->pad_set_name, "   ");  // the field keeps its text

    set_pad_name(*state_, 0, "Changed");
    state_->pad_set_name = " First ";
    save_pad_set(*state_, current_pads(*state_));
    EXPECT_EQ(last_toast(), "Pad set \"First\" saved.");
    const std::vector<PadSet> sets = load_pad_sets();
    EXPECT_EQ(names_of(sets), (std::vector<std::string>{"Second", "My Pads 3", "First"}));
    EXPECT_EQ(sets[2].pads[0].name, "Changed");
}

TEST_F(PadBoard, AMalformedFileIsKeptAsideByteForByteBeforeASave) {
    const std::string broken = "[[\"Mine\", [{\"effect\": 0,]]]";
    test::put_file(pad_sets_path(), broken);
    EXPECT_TRUE(load_pad_sets().empty());
    save_pad_set(*state_, current_pads(*state_));
    const std::filesystem::path aside = pad_sets_path().string() + ".bad";
    EXPECT_EQ(test::file_bytes(aside), broken);
    EXPECT_EQ(last_toast(),
              "Pad set \"My Pads 1\" saved. The old pad_sets.json could not be read and was kept as "
              "pad_sets.json.bad.");
    EXPECT_EQ(names_of(load_pad_sets()), std::vector<std::string>{"My Pads 1"});
}

TEST_F(PadBoard, ASaveThatCannotWriteSaysSoInsteadOfSuccess) {
    // The user folder's place taken by a file: nothing can be made inside it.
    folders_.set("HOME", folders_.root() / "blocked");
    test::put_file(folders_.root() / "blocked" / ".config", "not a folder");
    state_->pad_set_name = "New";
    save_pad_set(*state_, current_pads(*state_));
    EXPECT_TRUE(last_toast().starts_with("Pad set \"New\" was not saved: ")) << last_toast();
    EXPECT_FALSE(std::filesystem::exists(pad_sets_path()));
}

TEST_F(PadBoard, TwoWritersAtOnceKeepEverySet) {
    const std::vector<PadConfig> board = current_pads(*state_);
    constexpr int SAVES = 12;
    const auto writer = [&](char who) {
        for (int i = 0; i < SAVES; ++i) ASSERT_TRUE(put_pad_set(fmt::format("{} {}", who, i), board));
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    const std::vector<PadSet> sets = load_pad_sets();
    EXPECT_EQ(sets.size(), 2u * SAVES);
    for (int i = 0; i < SAVES; ++i)
        for (const char who : {'a', 'b'})
            EXPECT_EQ(std::ranges::count(sets, fmt::format("{} {}", who, i), &PadSet::name), 1);
}

TEST_F(PadBoard, TheLoadSetListParsesTheFileOnlyWhenItChanged) {
    EXPECT_TRUE(listed_pad_sets(*state_).empty());
    ASSERT_TRUE(put_pad_set("One", current_pads(*state_)));
    EXPECT_EQ(names_of(listed_pad_sets(*state_)), std::vector<std::string>{"One"});

    // Same size and modification time: the list is not parsed again.
    const std::filesystem::path file = pad_sets_path();
    const auto time = std::filesystem::last_write_time(file);
    std::string text = test::file_bytes(file);
    text.replace(text.find("\"One\""), 5, "\"Two\"");
    test::put_file(file, text);
    std::filesystem::last_write_time(file, time);
    EXPECT_EQ(names_of(listed_pad_sets(*state_)), std::vector<std::string>{"One"});
    std::filesystem::last_write_time(file, time + std::chrono::seconds(2));
    EXPECT_EQ(names_of(listed_pad_sets(*state_)), std::vector<std::string>{"Two"});
    std::filesystem::remove(file);
    EXPECT_TRUE(listed_pad_sets(*state_).empty());
}

TEST_F(PadBoard, LoadingASetOfThreeFillsTheBoardWithThrows) {
    const std::vector<PadConfig> kit = pad_kit_catalogue({})[20].pads;
    const std::vector<PadConfig> three(kit.begin(), kit.begin() + 3);
    load_pad_set(*state_, "Short", three);
    const std::vector<PadConfig> pads = stored();
    ASSERT_EQ(pads.size(), 8u);
    EXPECT_TRUE(std::equal(three.begin(), three.end(), pads.begin()));
    for (std::size_t i = 3; i < 8; ++i)
        EXPECT_EQ(pads[i], (PadConfig{PAD_THROW, NOTE_1_4, 0.6f, 0.8f, 1.0f, "", 0}));
    EXPECT_EQ(state_->pad_set_name, "Short");
    EXPECT_EQ(last_toast(), "Pad set \"Short\" loaded.");
}

// [SECTION] Board edits

TEST(PadAmounts, TypedAmountsReadAsPercentOrFraction) {
    const std::vector<std::pair<std::string_view, std::optional<float>>> cases{
        {"50", 0.5f},        {"50%", 0.5f},        {"0.5", 0.5f},           {"1", 0.01f},
        {"1.0", 1.0f},       {"75", 0.75f},        {"0.3", 0.3f},           {" 12 %%", 0.12f},
        {"150", 1.0f},       {"-20", 0.0f},        {"abc", std::nullopt},   {"", std::nullopt},
        {"%", std::nullopt}, {"5x", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const auto& [text, want] : cases) {
        const std::optional<float> got = parse_pad_amount(text);
        ASSERT_EQ(got.has_value(), want.has_value()) << text;
        if (want) {
            EXPECT_FLOAT_EQ(*got, *want) << text;
        }
    }
    EXPECT_EQ(typed_pad_value("D", 0.35f), 0.35f);
    EXPECT_EQ(typed_pad_value("Default", 1.0f), 1.0f);
    EXPECT_EQ(typed_pad_value("75", 0.35f), 0.75f);
}

TEST_F(PadBoard, EffectChoicesResetAndEditsWriteOnePadOfEight) {
    // A short stored list is filled to eight before the one pad changes.
    *state_->params->fields.pad_cfg.write() = build_pad_defaults(0, 3);
    const auto [a, b, c] = pad_effect_defaults(PAD_STUTTER);
    set_pad_effect(*state_, 0, PAD_STUTTER, a, b, c);
    ASSERT_EQ(stored().size(), 8u);
    const PadConfig stutter = stored()[0];
    const ShownKnobs knobs = shown_pad_knobs(stutter.effect);
    ASSERT_EQ(knobs.count, 2u);
    EXPECT_EQ(pad_param_text(stutter.effect, 0, stutter.a), "1/16");
    EXPECT_EQ(pad_param_text(stutter.effect, 1, stutter.b), "15%");
    EXPECT_EQ(stutter.color, 0);  // colour and name stay

    set_pad_name(*state_, 8, "nowhere");  // past the board: nothing
    set_pad_value(*state_, 8, PadValue::mix, 0.2f);
    EXPECT_EQ(stored().size(), 8u);
    set_pad_name(*state_, 0, "Mine");
    set_pad_color(*state_, 0, 6);
    set_pad_value(*state_, 0, PadValue::mix, 0.4f);
    set_pad_effect(*state_, 0, 9, 0.5f, 0.5f, 0.5f);
    const PadConfig flanger = stored()[0];
    EXPECT_EQ(flanger, (PadConfig{9, 0.5f, 0.5f, 0.5f, 1.0f, "Mine", 6}));
    EXPECT_EQ(pad_effect_name(9), "Flanger");
    EXPECT_EQ((std::array{pad_knob_name(9, 0), pad_knob_name(9, 1), pad_knob_name(9, 2)}),
              (std::array<std::string_view, 3>{"Rate", "Depth", "Feedback"}));
    EXPECT_EQ(shown_pad_knobs(9).count, 3u);
    EXPECT_EQ(pad_effect_name(77), "Vinyl & Tape Age");  // past the last effect: the last

    reset_pad(*state_, 5);
    EXPECT_EQ(stored()[5], (PadConfig{PAD_PHONE, 0.62f, 0.35f, 0.5f, 1.0f, "", 1}));
    EXPECT_EQ(pad_param_text(PAD_PHONE, 0, 0.62f), "62%");
    EXPECT_EQ(pad_value_default(stored()[5], PadValue::b), 0.35f);
    EXPECT_EQ(pad_value_default(stored()[5], PadValue::mix), 1.0f);
}

TEST_F(PadBoard, HoldToHearKeepsItsPadOnForTheWholePress) {
    const std::uint32_t pad3 = param("pad3").index;
    audition_pad(*state_, *setter_, 2, true);
    // The pad grid in edit mode lets go of its own presses every frame; that leaves HOLD TO HEAR.
    hold_pad(*state_, *setter_, 2, false);
    audition_pad(*state_, *setter_, 2, true);
    EXPECT_TRUE(pad_on(*state_, 2));
    audition_pad(*state_, *setter_, 2, false);
    EXPECT_EQ(host_->gestures, (std::vector<Gesture>{{Gesture::Begin, pad3, 0},
                                                     {Gesture::Set, pad3, 1},
                                                     {Gesture::Set, pad3, 0},
                                                     {Gesture::End, pad3, 0}}));
    EXPECT_FALSE(pad_on(*state_, 2));

    // Still held when the board goes: off, gesture ended.
    audition_pad(*state_, *setter_, 4, true);
    release_held_pads(*state_, *setter_);
    EXPECT_FALSE(pad_on(*state_, 4));
    EXPECT_FALSE(state_->pads_auditioned[4]);
    EXPECT_EQ(host_->gestures.back().kind, Gesture::End);
}

}  // namespace
}  // namespace keld
