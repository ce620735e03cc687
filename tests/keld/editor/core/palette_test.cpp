/*
 * Checks the built-in theme table, the process-wide choice of theme and the colour maths that
 * derives a palette from a few base colours. An index selects a built-in theme or the installed
 * custom one, and installing a custom theme also selects it. That state outlives a test: the
 * fixture resets the index, but an installed custom theme stays, so the order of the tests
 * matters. Derived palettes work on gamma-encoded values, which is why the HSV round trip is
 * checked first.
 */
#include "keld/editor/core/palette.h"

#include <gtest/gtest.h>

#include "keld/editor/core/theme_derive.h"
#include "support/alloc_counter.h"

#include <array>
#include <string>

#include <fmt/format.h>

namespace keld {
namespace {

// Each test leaves the process-wide theme as it found it: index 0, whatever custom is installed.
class CurrentTheme : public ::testing::Test {
  protected:
    ~CurrentTheme() override { set_current_theme_index(0); }
};

TEST(BuiltinThemes, TableHoldsNamesAndColours) {
    const auto& themes = builtin_themes();
    EXPECT_EQ(themes[0].name, "Quillmoor Neon");
    EXPECT_EQ(themes[9].name, "Midnight Studio");
    EXPECT_EQ(themes[12].name, "Carbon Pro");
    // First, last and one inner slot of the first and last rows.
    EXPECT_EQ(themes[0][BACKGROUND_TOP], (Rgba{0x0a, 0x08, 0x1e, 255}));
    EXPECT_EQ(themes[0][TEXT_DIM], (Rgba{0x8d, 0x86, 0xb8, 255}));
    EXPECT_EQ(themes[12][ACCENT_1], (Rgba{0x3c, 0xdc, 0xff, 255}));
    EXPECT_EQ(themes[12][TEXT_DIM], (Rgba{0x96, 0x96, 0xa5, 255}));
    for (const Theme& t : themes)
        for (const Rgba& c : t.colors) EXPECT_EQ(c.a, 255) << t.name;
    EXPECT_EQ(theme_slot_named("Edges / lines"), EDGES);
    EXPECT_EQ(theme_slot_named("Text (dim)"), TEXT_DIM);
    EXPECT_EQ(theme_slot_named("text"), std::nullopt);
}

TEST_F(CurrentTheme, IndexSelectsBuiltInOrInstalledCustom) {
    struct Case {
        std::uint64_t index;
        std::string_view want;
    };
    // Index 12 is the last built-in theme, and larger indices such as 13 and 1000 fall back to it.
    constexpr std::array cases{Case{0, "Quillmoor Neon"}, Case{9, "Midnight Studio"}, Case{12, "Carbon Pro"},
                               Case{13, "Carbon Pro"}, Case{1000, "Carbon Pro"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        set_current_theme_index(c.index);
        EXPECT_EQ(current_palette().name, c.want);
    }
}

// Runs before any test installs a custom theme: gtest keeps the order of one file's tests.
TEST_F(CurrentTheme, CustomIndexBeforeAnyInstallGivesThemeZeroWhole) {
    set_current_theme_index(CUSTOM_THEME_INDEX);
    // The comparison covers the name as well, so before an install the custom index does not
    // report "Custom".
    EXPECT_EQ(current_palette(), builtin_themes()[0]);
}

TEST_F(CurrentTheme, InstallSelectsCustomAndPaletteAllocatesNothing) {
    const CustomTheme custom{.name = "Mine", .slots = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    install_custom_theme(custom_theme_to_palette(custom));
    EXPECT_EQ(current_theme_index(), CUSTOM_THEME_INDEX);
    // Starts after the install, so it covers reading the custom theme, switching the index and
    // reading a built-in one, including the two copies made here.
    test::AllocationCounter counter;
    const Theme now = current_palette();
    set_current_theme_index(3);
    const Theme builtin = current_palette();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(now.name, "Custom");
    // PANELS is the third slot, so it takes the third colour of the short list.
    EXPECT_EQ(now[PANELS], (Rgba{7, 8, 9, 255}));
    EXPECT_EQ(builtin.name, "Rose Gold & Pink");
}

TEST(CustomThemePalette, ShortListsBorrowThemeZeroLongOnesAreCut) {
    const Theme& zero = builtin_themes()[0];
    const Theme short_theme =
        custom_theme_to_palette({.name = "A", .slots = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
    EXPECT_EQ(short_theme.name, "Custom");
    EXPECT_EQ(short_theme[BACKGROUND_TOP], (Rgba{1, 2, 3, 255}));
    // The list fills slots 0 to 2; from slot 3 on the colours are those of theme zero.
    for (std::size_t k = 3; k < THEME_SLOT_COUNT; ++k) EXPECT_EQ(short_theme.colors[k], zero.colors[k]) << k;

    CustomTheme long_theme{.name = "B", .slots = {}};
    // Entry k is the grey k, so a colour tells which entry it came from. TEXT_DIM is the last
    // slot, number 18, and the entries after it are dropped.
    for (std::uint8_t k = 0; k < 25; ++k) long_theme.slots.push_back({k, k, k});
    const Theme cut = custom_theme_to_palette(long_theme);
    EXPECT_EQ(cut.name, "Custom");
    EXPECT_EQ(cut[TEXT_DIM], (Rgba{18, 18, 18, 255}));
}

TEST(ColorConversions, HsvRoundTripsEveryGreyAndPrimary) {
    struct Case {
        Rgb color;
        float h, s;
    };
    // The hue is a fraction of a full turn, so green is a third. Greys and black have no hue of
    // their own and report 0.
    constexpr std::array cases{Case{{255, 0, 0}, 0.0f, 1.0f}, Case{{0, 255, 0}, 1.0f / 3.0f, 1.0f},
                               Case{{0, 0, 255}, 2.0f / 3.0f, 1.0f}, Case{{128, 128, 128}, 0.0f, 0.0f},
                               Case{{0, 0, 0}, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{},{},{}", c.color[0], c.color[1], c.color[2]));
        const Hsv hsv = color_to_hsv(c.color);
        EXPECT_NEAR(hsv.h, c.h, 1e-6f);
        EXPECT_NEAR(hsv.s, c.s, 1e-6f);
        const Rgba back = hsv_to_color(hsv.h, hsv.s, hsv.v);
        EXPECT_EQ((Rgb{back.r, back.g, back.b}), c.color);
    }
    // The value is gamma-encoded: mid grey stays near 0.5, not its linear 0.2.
    EXPECT_NEAR(color_to_hsv({128, 128, 128}).v, 128.0f / 255.0f, 0.002f);
    // Every byte survives the trip through linear light.
    for (int x = 0; x < 256; ++x) {
        const auto b = static_cast<std::uint8_t>(x);
        const Hsv hsv = color_to_hsv({b, b, b});
        EXPECT_EQ(hsv_to_color(hsv.h, hsv.s, hsv.v).r, b) << x;
    }
}

TEST(DerivePalette, BlackBackgroundKeepsOnlyTheMixedSlots) {
    // Black stays black when its value is scaled, which leaves colour only where a slot is mixed
    // with an accent or the text, or copied from a base colour.
    const BaseColors base{.background = {0, 0, 0},
                          .text = {200, 100, 50},
                          .accent1 = {100, 200, 255},
                          .accent2 = {1, 2, 3},
                          .accent3 = {4, 5, 6},
                          .highlight = {7, 8, 9}};
    const auto slots = derive_palette(base);
    // From black, 22 % of 100, 200 and 255 is 22, 44 and 56.1, rounded to 56.
    EXPECT_EQ(slots[SELECTED], (Rgb{22, 44, 56}));   // 22 % of the way to accent 1
    EXPECT_EQ(slots[EDGES], (Rgb{15, 30, 38}));      // 15 %
    // Moving 45 % towards black leaves 55 %: 110, 55 and 27.5, which rounds up to 28.
    EXPECT_EQ(slots[TEXT_DIM], (Rgb{110, 55, 28}));  // 45 % from the text to black
    EXPECT_EQ(slots[ACCENT_1], base.accent1);
    EXPECT_EQ(slots[HIGHLIGHT], base.highlight);
    EXPECT_EQ(slots[TEXT], base.text);
    for (const ThemeSlot k : {BACKGROUND_TOP, BACKGROUND_BOTTOM, PANELS, PANELS_RAISED, HOVER, HOVER_BRIGHT,
                              KNOB, KNOB_CENTER, SCREENS, METER_TRACK, METER_OFF})
        EXPECT_EQ(slots[k], (Rgb{0, 0, 0})) << THEME_SLOT_NAMES[k];
}

TEST(DerivePalette, GreyOfValueSixTenthsFollowsTheDarkRules) {
    // Grey 153 is the grey of value 0.6 (0.59999996 after the trip through linear light), 154 the
    // first above it: dark rules darken the top background, bright rules lighten it.
    const auto top_of = [](std::uint8_t grey) {
        return derive_palette({.background = {grey, grey, grey},
                               .text = {},
                               .accent1 = {},
                               .accent2 = {},
                               .accent3 = {},
                               .highlight = {}})[BACKGROUND_TOP][0];
    };
    // The factors are far apart: 153 goes down to about 84, while 154 goes up to about 223, so one
    // step of grey reveals which rules applied.
    EXPECT_LT(top_of(153), 153);  // dark: 0.55 of the value
    EXPECT_GT(top_of(154), 154);  // bright: 1.45 of the value
    // 250 times 1.45 is 362.5, beyond the largest byte, so the value stops at full white.
    EXPECT_EQ(top_of(250), 255);  // capped at value 1
}

}  // namespace
}  // namespace keld
