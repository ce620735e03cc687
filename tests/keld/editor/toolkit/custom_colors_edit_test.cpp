#include <gtest/gtest.h>

#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "editor_fixture.h"
#include "keld/editor/core/custom_colors_edit.h"
#include "keld/editor/core/theme_files.h"
#include "keld/editor/toolkit/custom_colors_apply.h"

namespace keld::test_editor {
namespace {

using namespace std::chrono_literals;

CustomColorsEdit edit_over_theme(std::size_t theme) {
    return custom_colors_edit_new(builtin_themes()[theme], {});
}

std::size_t builtin_index(std::string_view name) {
    const auto& themes = builtin_themes();
    for (std::size_t i = 0; i < themes.size(); ++i)
        if (themes[i].name == name) return i;
    ADD_FAILURE() << name;
    return 0;
}

Rgb rgb(Rgba c) {
    return {c.r, c.g, c.b};
}

TEST(HexCode, ParsesSixDigitsAfterTrimAndHashesOnly) {
    struct Case {
        const char* text;
        std::optional<Rgb> want;
    };
    const std::array cases{Case{" ##ff8800 ", Rgb{255, 136, 0}}, Case{"#FF3C50", Rgb{255, 60, 80}},
                           Case{"+0FF00", Rgb{0, 255, 0}},       Case{"\t000000\n", Rgb{0, 0, 0}},
                           Case{"FF880", std::nullopt},          Case{"#abc", std::nullopt},
                           Case{"-0FF00", std::nullopt},         Case{"0x0F00", std::nullopt},
                           Case{"ff 880", std::nullopt},         Case{"+", std::nullopt},
                           Case{"++0F00", std::nullopt},         Case{"#FF88001", std::nullopt},
                           Case{"GG8800", std::nullopt},         Case{"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_hex_code(c.text), c.want);
    }
    EXPECT_EQ(hex_code({255, 60, 80}), "#FF3C50");
    EXPECT_EQ(hex_code({0, 10, 255}), "#000AFF");
}

TEST(HexCode, TypedTextStaysUntilAnotherToolChangesTheColour) {
    CustomColorsEdit edit = edit_over_theme(0);
    sync_hex_text(edit);
    EXPECT_EQ(edit.hex_text, hex_code(edit.base[2]));

    edit.hex_text = " ##ff8800 ";
    ASSERT_TRUE(hex_text_typed(edit));
    EXPECT_EQ(active_color(edit), (Rgb{255, 136, 0}));
    sync_hex_text(edit);
    EXPECT_EQ(edit.hex_text, " ##ff8800 ");

    for (const char* bad : {"FF880", "#abc"}) {
        edit.hex_text = bad;
        EXPECT_FALSE(hex_text_typed(edit));
        sync_hex_text(edit);
        EXPECT_EQ(edit.hex_text, bad);
        EXPECT_EQ(active_color(edit), (Rgb{255, 136, 0}));
    }

    // A swatch click: the field shows the swatch's code in upper case.
    active_color(edit) = SWATCH_PALETTE[10];
    sync_hex_text(edit);
    EXPECT_EQ(edit.hex_text, "#3CA0FF");
}

TEST(RandomLook, DarkBackgroundNearWhiteTextWarmHighlight) {
    for (std::uint64_t seed : {1ULL, 2ULL, 1'700'000'000'123'456'789ULL, 0xFFFF'FFFF'FFFF'FFFFULL, 42ULL}) {
        SCOPED_TRACE(seed);
        const auto base = random_base_colors(seed);
        const Hsv background = color_to_hsv(base[0]);
        EXPECT_LE(background.v, 0.21f + 0.5f / 255.0f);
        const Hsv text = color_to_hsv(base[1]);
        EXPECT_GT(text.v, 0.95f);
        EXPECT_LT(text.s, 0.1f);
        const Hsv highlight = color_to_hsv(base[5]);
        EXPECT_GE(highlight.h, 0.10f - 0.005f);
        EXPECT_LE(highlight.h, 0.15f + 0.005f);
        EXPECT_EQ(random_base_colors(seed), base);  // the same nanosecond, the same look
    }
    EXPECT_NE(random_base_colors(1), random_base_colors(2));

    using std::chrono::system_clock;
    EXPECT_EQ(random_seed(system_clock::time_point{} - 1s), 1u);
    EXPECT_EQ(random_seed(system_clock::time_point{} + 3s + 5ns), 3'000'000'005u);

    CustomColorsEdit edit = edit_over_theme(0);
    switch_to_advanced(edit);
    randomize(edit, 7);
    EXPECT_TRUE(edit.simple);
    EXPECT_EQ(edit.base, random_base_colors(7));
}

TEST(CustomColorsModes, SelectionFollowsTheModeAndSimpleRederives) {
    CustomColorsEdit edit = edit_over_theme(3);
    EXPECT_EQ(edit.selected, 2u);
    EXPECT_EQ(edit.base[0], rgb(builtin_themes()[3][BACKGROUND_BOTTOM]));
    EXPECT_EQ(edit.base[5], rgb(builtin_themes()[3][HIGHLIGHT]));

    edit.selected = 4;
    switch_to_advanced(edit);
    EXPECT_FALSE(edit.simple);
    EXPECT_EQ(edit.selected, 13u);
    EXPECT_EQ(color_row_name(edit, 13), "Accent 1");

    edit.slots[KNOB] = {1, 2, 3};
    EXPECT_TRUE(switch_to_simple(edit));
    EXPECT_EQ(edit.selected, 5u);
    EXPECT_EQ(color_row_name(edit, 5), "Highlight");
    EXPECT_NE(look_slots(edit)[KNOB], (Rgb{1, 2, 3}));  // replaced by its derived colour
    EXPECT_FALSE(switch_to_simple(edit));               // the mode in force: nothing
}

TEST(SavedLooks, BlankNamesAreNumberedAndNamesMatchByteForByte) {
    CustomColorsEdit edit = edit_over_theme(0);
    for (const char* n : {"One", "Two", "Three"}) {
        edit.name = n;
        save_look(edit);
    }
    edit.name = "  ";
    EXPECT_EQ(save_look(edit), "My Theme 4");
    EXPECT_EQ(edit.name, "My Theme 4");
    ASSERT_EQ(edit.saved.size(), 4u);
    EXPECT_EQ(edit.saved.back().name, "My Theme 4");
    EXPECT_EQ(edit.saved.back().slots.size(), THEME_SLOT_COUNT);

    edit.name = "one";
    save_look(edit);
    EXPECT_EQ(edit.saved.size(), 5u);  // "One" and "one" are both kept

    // Two numbered looks; deleting the first and saving blank reuses "My Theme 2" at the end.
    CustomColorsEdit two = edit_over_theme(0);
    two.name.clear();
    save_look(two);
    two.name.clear();
    save_look(two);
    ASSERT_TRUE(delete_saved_look(two, 0));
    two.name.clear();
    two.base[0] = {9, 9, 9};
    EXPECT_EQ(save_look(two), "My Theme 2");
    ASSERT_EQ(two.saved.size(), 1u);
    EXPECT_EQ(two.saved[0].slots[BACKGROUND_BOTTOM], (Rgb{9, 9, 9}));
    EXPECT_FALSE(delete_saved_look(two, 1));
}

TEST(SavedLooks, LoadingTakesSlotsNameAndAdvancedMode) {
    CustomColorsEdit edit = edit_over_theme(0);
    const auto base = edit.base;
    edit.saved.push_back(CustomTheme{"Short", {{1, 2, 3}, {4, 5, 6}}});
    ASSERT_TRUE(load_saved_look(edit, 0));
    EXPECT_FALSE(edit.simple);
    EXPECT_EQ(edit.selected, 13u);
    EXPECT_EQ(edit.name, "Short");
    EXPECT_EQ(edit.slots[1], (Rgb{4, 5, 6}));
    EXPECT_EQ(edit.slots[2], rgb(builtin_themes()[0][PANELS]));  // missing slots from theme 0
    EXPECT_EQ(edit.base, base);
    EXPECT_FALSE(load_saved_look(edit, 1));
}

// The apply step and the file writes, through an editor state.
class CustomColorsApply : public EditorFixture, public ::testing::Test {
  protected:
    CustomColorsApply() { state_->custom_colors = custom_colors_from_palette(); }
    ~CustomColorsApply() override { set_current_theme_index(0); }
    CustomColorsEdit& edit() { return *state_->custom_colors; }
    std::optional<CustomTheme> stored() {
        auto reader = state_->params->fields.theme_custom.read();
        return *reader;
    }
};

TEST_F(CustomColorsApply, WritesBothFieldsInstallsAndStoresTheSettings) {
    randomize(edit(), 99);
    apply_custom_colors(*state_);

    EXPECT_EQ(*state_->params->fields.theme.read(), CUSTOM_THEME_INDEX);
    const auto custom = stored();
    ASSERT_TRUE(custom.has_value());
    EXPECT_EQ(custom->name, "Custom");
    const auto derived = derive_palette(BaseColors{edit().base[0], edit().base[1], edit().base[2],
                                                   edit().base[3], edit().base[4], edit().base[5]});
    EXPECT_EQ(custom->slots, std::vector<Rgb>(derived.begin(), derived.end()));
    EXPECT_EQ(edit().slots, derived);

    EXPECT_EQ(current_theme_index(), CUSTOM_THEME_INDEX);
    EXPECT_EQ(rgb(current_palette()[ACCENT_1]), derived[ACCENT_1]);
    EXPECT_NE(state_->applied_theme, CUSTOM_THEME_INDEX);  // the next frame rebuilds the style

    const nlohmann::json settings = load_settings_map();
    EXPECT_EQ(settings.value("theme", nlohmann::json()), nlohmann::json(18446744073709551615ULL));
    EXPECT_EQ(load_custom_theme_setting(), custom);

    edit().name = "  Night  ";
    apply_custom_colors(*state_);
    EXPECT_EQ(stored()->name, "Night");
}

TEST_F(CustomColorsApply, StartFromOceanTealKeepsTheBaseSlotsInSimpleAndAllInAdvanced) {
    const std::size_t teal = builtin_index("Ocean Teal");
    const Theme& theme = builtin_themes()[teal];
    for (const bool simple : {true, false}) {
        SCOPED_TRACE(simple ? "SIMPLE" : "ADVANCED");
        if (simple)
            switch_to_simple(edit());
        else
            switch_to_advanced(edit());
        state_->assist_log.push_back(AssistLine{false, start_from_builtin(edit(), teal)});
        EXPECT_EQ(state_->assist_log.back().text, "Theme editor: starting from Ocean Teal.");
        EXPECT_EQ(edit().start_from, teal);
        apply_custom_colors(*state_);
        const auto slots = stored()->slots;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < THEME_SLOT_COUNT; ++k) kept += slots[k] == rgb(theme.colors[k]);
        if (simple) {
            for (const ThemeSlot k : BASE_COLOR_SLOTS) EXPECT_EQ(slots[k], rgb(theme[k])) << k;
            EXPECT_EQ(slots[PANELS],
                      derive_palette(BaseColors{rgb(theme[BACKGROUND_BOTTOM]), rgb(theme[TEXT]),
                                                rgb(theme[ACCENT_1]), rgb(theme[ACCENT_2]),
                                                rgb(theme[ACCENT_3]), rgb(theme[HIGHLIGHT])})[PANELS]);
            EXPECT_LT(kept, THEME_SLOT_COUNT);
        } else {
            EXPECT_EQ(kept, THEME_SLOT_COUNT);
        }
    }
}

TEST_F(CustomColorsApply, SaveThemeWritesTheFileAndSaysSo) {
    save_theme_clicked(*state_);
    EXPECT_EQ(state_->assist_log.back().text,
              "Saved theme \"My Theme 1\". Find it any time under Settings > Custom Colors.");
    ASSERT_EQ(load_custom_themes().size(), 1u);
    EXPECT_EQ(load_custom_themes()[0].name, "My Theme 1");

    delete_theme_clicked(*state_, 0);
    EXPECT_TRUE(edit().saved.empty());
    EXPECT_TRUE(load_custom_themes().empty());
}

TEST_F(CustomColorsApply, UnreadableFileIsKeptAndAFailedWriteIsReported) {
    std::filesystem::create_directories(themes_path().parent_path());
    std::ofstream(themes_path()) << "not json";
    state_->custom_colors = custom_colors_from_palette();
    EXPECT_TRUE(edit().saved.empty());
    save_theme_clicked(*state_);
    ASSERT_GE(state_->assist_log.size(), 2u);
    EXPECT_EQ(state_->assist_log[state_->assist_log.size() - 2].text,
              "themes.json could not be read: it is kept as themes.json.bad, and a new one was written.");
    std::ifstream bad(themes_path().string() + ".bad");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), "not json");
    EXPECT_EQ(load_custom_themes().size(), 1u);

    // themes.json a folder: nothing can replace it.
    std::filesystem::remove(themes_path());
    std::filesystem::create_directory(themes_path());
    edit().name = "Kept";
    save_theme_clicked(*state_);
    EXPECT_TRUE(state_->assist_log.back().text.starts_with("Theme \"Kept\" was not saved"))
        << state_->assist_log.back().text;
}

TEST_F(CustomColorsApply, ThemesAnotherEditorSavedMeanwhileAreKept) {
    state_->custom_colors = custom_colors_from_palette();
    ASSERT_TRUE(save_custom_theme({.name = "Theirs", .slots = {}}));  // after this page read the file
    edit().name = "Mine";
    save_theme_clicked(*state_);
    ASSERT_EQ(edit().saved.size(), 2u);
    EXPECT_EQ(edit().saved[0].name, "Theirs");
    EXPECT_EQ(load_custom_themes().size(), 2u);
    delete_theme_clicked(*state_, 1);
    ASSERT_EQ(load_custom_themes().size(), 1u);
    EXPECT_EQ(load_custom_themes()[0].name, "Theirs");
}

TEST_F(CustomColorsApply, SettingsTooLargeToChangeIsSaidOnce) {
    std::filesystem::create_directories(settings_path().parent_path());
    std::ofstream(settings_path()) << "{}";
    std::filesystem::resize_file(settings_path(), 70u << 20);
    apply_custom_colors(*state_);
    const std::size_t lines = state_->assist_log.size();
    EXPECT_EQ(state_->assist_log.back().text, "settings.json is larger than 64 MB: not changed");
    apply_custom_colors(*state_);
    EXPECT_EQ(state_->assist_log.size(), lines);
    EXPECT_EQ(std::filesystem::file_size(settings_path()), 70u << 20);
}

}  // namespace
}  // namespace keld::test_editor
