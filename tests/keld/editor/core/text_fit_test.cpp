#include "keld/editor/core/text_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace keld {
namespace {

// Every character half as wide as the size, lines as tall as the size; remembers the sizes asked.
class FakeMeasure final : public TextMeasure {
  public:
    TextSize measure(std::string_view text, const FitFont& font) const override {
        sizes.push_back(font.size);
        return {static_cast<float>(text.size()) * font.size * 0.5f, font.size};
    }
    mutable std::vector<float> sizes;
};

constexpr FitFont FONT_12{FontFamily::Proportional, 12.0f};
constexpr FitAnchor CENTRE{1, 1};
constexpr FitPainter PANEL{};  // background layer, no clip
const std::string TEN = "ABCDEFGHIJ";

class Fitting : public ::testing::Test {
  protected:
    Fitting() {
        fit_registry_use(&registry_);
        fit_registry_begin_frame(registry_, 1.2f);
    }
    ~Fitting() override { fit_registry_use(nullptr); }
    float fit(std::string_view text, float x, const FitPainter& painter = PANEL) {
        return fit_text_layout(text, FONT_12, x, 0.0f, CENTRE, painter, measure_).size / FONT_12.size;
    }
    FitRegistry registry_;
    FakeMeasure measure_;
};

TEST_F(Fitting, NoEnlargementMeansNoFittingAndNoRecord) {
    for (const float scale : {1.0f, 0.9f, 1.001f}) {
        SCOPED_TRACE(scale);
        fit_registry_begin_frame(registry_, scale);
        EXPECT_EQ(fit(TEN, 50.0f), 1.0f);
        EXPECT_TRUE(registry_.placements.empty());
        EXPECT_TRUE(registry_.current_minima.empty());
    }
    fit_registry_begin_frame(registry_, 1.2f);
    EXPECT_EQ(fit("", 50.0f), 1.0f);
    EXPECT_EQ(fit(TEN, NAN), 1.0f);
    // A minimum box outside the painter's clip: as requested, no record.
    EXPECT_EQ(fit(TEN, 50.0f, FitPainter{.layer = {}, .clip = {500, 500, 600, 600}}), 1.0f);
    EXPECT_TRUE(registry_.placements.empty());
}

TEST_F(Fitting, LoneCaptionKeepsItsFullSize) {
    EXPECT_EQ(fit(TEN, 50.0f), 1.0f);
    EXPECT_EQ(registry_.placements.size(), 1u);
    EXPECT_EQ(registry_.current_minima.size(), 1u);
    // Drawn again at the same point next frame: its own record is no obstacle.
    fit_registry_begin_frame(registry_, 1.2f);
    EXPECT_EQ(fit(TEN, 50.0f), 1.0f);
}

TEST_F(Fitting, LaterCaptionTriesEveryStepThenFallsToFactorOne) {
    // The first spans 20.5..79.5 at full size; the second's minimum box starts at 80 (clear of
    // it), every larger candidate reaches into it.
    EXPECT_EQ(fit(TEN, 50.0f), 1.0f);
    measure_.sizes.clear();
    EXPECT_FLOAT_EQ(fit(TEN, 104.5f), 1.0f / 1.2f);
    const std::vector<float> tried{10.0f, 12.0f, 11.4f, 10.8f,
                                   10.32f};  // minimum first, then 1, 0.95, 0.9, 0.86
    ASSERT_EQ(measure_.sizes.size(), tried.size());
    for (std::size_t i = 0; i < tried.size(); ++i) EXPECT_FLOAT_EQ(measure_.sizes[i], tried[i]) << i;

    // At 1.1 only 1.0 and 0.95 are tried; at 1.05 only 1.0 (placed so that the minimum box is
    // clear of the first and every candidate is not).
    struct Case {
        float scale, x;
        std::size_t layouts;
    };
    for (const auto& c : {Case{1.1f, 107.0f, 3}, Case{1.05f, 108.5f, 2}}) {
        SCOPED_TRACE(c.scale);
        fit_registry_begin_frame(registry_, c.scale);
        registry_.previous_minima.clear();
        (void)fit(TEN, 50.0f);
        measure_.sizes.clear();
        EXPECT_FLOAT_EQ(fit(TEN, c.x), 1.0f / c.scale);
        EXPECT_EQ(measure_.sizes.size(), c.layouts);
    }
}

TEST_F(Fitting, CaptionAlreadyOverlappingAtItsMinimumIgnoresThatNeighbour) {
    EXPECT_EQ(fit(TEN, 50.0f), 1.0f);
    EXPECT_EQ(fit(TEN, 100.0f), 1.0f);  // minimum box 75.5.. touches the first
    // Two captions anchored at the same point never conflict.
    EXPECT_EQ(fit("other text", 50.0f), 1.0f);
}

TEST_F(Fitting, PreviousFrameMinimaLeaveRoomForLaterTexts) {
    (void)fit(TEN, 104.5f);  // alone this frame: full size, minimum box from 80
    fit_registry_begin_frame(registry_, 1.2f);
    // Next frame a text drawn before it reaches 80.5 at full size, 79 at 0.95.
    EXPECT_FLOAT_EQ(fit(TEN, 51.0f), 0.95f);
}

TEST_F(Fitting, BackgroundTextStaysInsideTheRegionOthersIgnoreIt) {
    registry_.region = {0.0f, -100.0f, 100.0f, 100.0f};
    // Centred at 75: full size reaches 104.5, 0.95 103, 0.9 101.5 (all beyond 101); 0.86 100.3.
    EXPECT_FLOAT_EQ(fit(TEN, 75.0f), 0.86f);
    fit_registry_begin_frame(registry_, 1.2f);
    registry_.region = {0.0f, -100.0f, 100.0f, 100.0f};
    EXPECT_EQ(fit(TEN, 75.0f, FitPainter{.layer = {.order = 2, .id = 7}, .clip = WHOLE_PLANE}), 1.0f);
    // A minimum box that sticks out as well: no candidate is refused for it.
    EXPECT_EQ(fit(TEN, 120.0f), 1.0f);
}

TEST_F(Fitting, WidthRuleShrinksToTheMaximumButNotBelowSixAndAHalf) {
    fit_registry_begin_frame(registry_, 1.0f);
    const std::string wide(25, 'x');  // 150 wide at 12 points
    struct Case {
        float max_width, want_size;
    };
    constexpr std::array cases{Case{100, 8.0f}, Case{10, 6.5f}, Case{0, 12.0f}, Case{4, 12.0f},
                               Case{200, 12.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max_width);
        const FitTextPlan plan =
            plan_fit_text(wide, FONT_12, 0.0f, 0.0f, {0, 0}, PANEL, measure_, c.max_width);
        EXPECT_FLOAT_EQ(plan.font.size, c.want_size);
        EXPECT_FLOAT_EQ(plan.w, 25 * c.want_size * 0.5f);
    }
    // Anchored at its final size: right and bottom anchors put the corner a whole size back.
    const FitTextPlan right = plan_fit_text(wide, FONT_12, 200.0f, 50.0f, {2, 2}, PANEL, measure_, 100);
    EXPECT_FLOAT_EQ(right.x, 100.0f);
    EXPECT_FLOAT_EQ(right.y, 42.0f);
}

TEST(TruncateChars, CountsCharactersNeverBytes) {
    const std::string text =
        "ab\xC3\xA9"
        "cd";  // "abécd": the third character takes two bytes
    EXPECT_EQ(truncate_chars(text, 3), "ab\xC3\xA9");
    EXPECT_EQ(truncate_chars(text, 10), text);
    EXPECT_EQ(truncate_chars(text, 5), text);
    EXPECT_EQ(truncate_chars(text, 0), "");
    EXPECT_EQ(truncate_chars("\xF0\x9F\x8E\xA4x", 1), "\xF0\x9F\x8E\xA4");
}

TEST(FitRegistryOfTheThread, StartsEmptyWithTheWholePlane) {
    editor_fit_tls_init();
    FitRegistry& r = fit_registry();
    EXPECT_EQ(r.text_scale, 1.0f);
    EXPECT_EQ(r.region, WHOLE_PLANE);
    EXPECT_TRUE(r.placements.empty());
    EXPECT_EQ(&fit_registry(), &r);
}

}  // namespace
}  // namespace keld
