#pragma once
// Text fitting: with the text-size factor above 1, each caption drawn through fitting keeps its
// full enlarged size where it has room and otherwise is drawn a few steps smaller (0.95, 0.9,
// 0.86), at worst at the size it has at factor 1. A per-thread registry remembers where the
// texts of this frame (final boxes) and of the previous frame (minimum boxes) were placed, so a
// text drawn early also leaves room for texts drawn after it.
//
// The logic here measures text through a `TextMeasure` (the editor's fonts in the editor, a fake
// in tests) and paints nothing; fit_painters.h paints with Dear ImGui. No Dear ImGui here.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keld {

enum class FontFamily : std::uint8_t { Proportional, Monospace };

// A font family and a size in points, before the text-size factor (the fonts apply it).
struct FitFont {
    FontFamily family = FontFamily::Proportional;
    float size = 12.0f;
    bool operator==(const FitFont&) const = default;
};
[[nodiscard]] constexpr FitFont proportional_font(float size) noexcept {
    return {FontFamily::Proportional, size};
}

struct FitRect {
    float min_x = 0.0f, min_y = 0.0f, max_x = 0.0f, max_y = 0.0f;
    bool operator==(const FitRect&) const = default;
};
inline constexpr float FIT_INFINITY = std::numeric_limits<float>::infinity();
inline constexpr FitRect WHOLE_PLANE{-FIT_INFINITY, -FIT_INFINITY, FIT_INFINITY, FIT_INFINITY};

// Where a text is anchored: 0 left / top, 1 centre, 2 right / bottom.
struct FitAnchor {
    std::uint8_t h = 0, v = 0;
    [[nodiscard]] constexpr std::uint8_t code() const noexcept {
        return static_cast<std::uint8_t>(3 * h + v);
    }
};
// The anchors the painters place text by.
inline constexpr FitAnchor LEFT_TOP{0, 0}, LEFT_MIDDLE{0, 1}, LEFT_BOTTOM{0, 2};
inline constexpr FitAnchor CENTRE{1, 1};
inline constexpr FitAnchor RIGHT_TOP{2, 0}, RIGHT_MIDDLE{2, 1}, RIGHT_BOTTOM{2, 2};

// A painter's layer: its order (0 the background layer of the panels) and its id. In the editor a
// layer is a Dear ImGui window: order 0 for the main panel and its child windows, one id per root
// window; popups and tooltips lie above.
struct FitLayer {
    std::uint8_t order = 0;
    std::uint64_t id = 0;
    bool operator==(const FitLayer&) const = default;
};

// What fitting needs of a painter: its layer and clip rectangle.
struct FitPainter {
    FitLayer layer;
    FitRect clip = WHOLE_PLANE;
};

struct TextSize {
    float w = 0.0f, h = 0.0f;
};

// One-line layout sizes of the toolkit's fonts.
class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    // Width and height of `text` on one line (no wrapping) in `font`. [editor-thread]
    [[nodiscard]] virtual TextSize measure(std::string_view text, const FitFont& font) const = 0;
};

// One placed text: its ink box, its anchor position times 2 (rounded half away from zero) and
// anchor code. Two placements are the same text when layer, x2, y2 and anchor are all equal.
struct FitPlacement {
    FitLayer layer;
    FitRect rect;
    std::int32_t x2 = 0, y2 = 0;
    std::uint8_t anchor = 0;
};

struct FitRegistry {
    float text_scale = 1.0f;  // the text-size factor, set at the start of every frame
    FitRect region = WHOLE_PLANE;
    std::vector<FitPlacement> previous_minima;  // minimum boxes of the previous frame
    std::vector<FitPlacement> current_minima;   // minimum boxes of this frame
    std::vector<FitPlacement> placements;       // final boxes of this frame
};

// Creates the calling thread's registry on its first use: lists empty, region the whole plane,
// text scale 1. [editor-thread]
void editor_fit_tls_init();
// The registry fitting uses on this thread: the thread's own, or the one `fit_registry_use` chose.
// [editor-thread]
[[nodiscard]] FitRegistry& fit_registry();
// Makes `registry` the one fitting uses on this thread until the next call; nullptr returns to
// the thread's own. Every editor of a process draws on the host's main thread: an editor that
// keeps its own registry never sees another instance's texts as last frame's. [editor-thread]
void fit_registry_use(FitRegistry* registry) noexcept;
// The frame start: text scale set, region the whole plane, this frame's minima become the
// previous ones, this frame's lists emptied (keeping their memory). [editor-thread]
void fit_registry_begin_frame(FitRegistry& registry, float text_scale) noexcept;

// The ink box of a w x h text whose anchored top-left corner is (x, y): 0.5 in from each side,
// 20 % of the height in from top and bottom. [thread-safe]
[[nodiscard]] FitRect ink_box(float x, float y, float w, float h) noexcept;
// The top-left corner of a w x h text anchored at (x, y). [thread-safe]
[[nodiscard]] std::pair<float, float> anchored_corner(float x, float y, FitAnchor anchor, float w,
                                                      float h) noexcept;

struct ScaledLayout {
    FitFont font;
    FitRect ink;
};
// The font with its size times `factor`, and the ink box of the text laid out with it at the
// position. [editor-thread]
[[nodiscard]] ScaledLayout fit_text_layout_scaled(std::string_view text, const FitFont& font, float x,
                                                  float y, FitAnchor anchor, float factor,
                                                  const TextMeasure& measure);

// The font to draw the text with at (x, y): the largest candidate that collides with nothing on
// its layer (and, on the background layer, stays in the region), else the factor-1 size. Records
// the text in the registry when fitting applies (text scale above 1.001, text not empty, position
// finite, minimum box touching the painter's clip). [editor-thread]
[[nodiscard]] FitFont fit_text_layout(std::string_view text, const FitFont& font, float x, float y,
                                      FitAnchor anchor, const FitPainter& painter,
                                      const TextMeasure& measure);

// Where and how large a fitted text is drawn.
struct FitTextPlan {
    FitFont font;
    float x = 0.0f, y = 0.0f;  // top-left corner
    float w = 0.0f, h = 0.0f;
};
inline constexpr float MIN_FIT_POINTS = 6.5f;
// The plan of `draw_fit_text`: fitted font; with a maximum width above 4 and a wider text, the
// size times max_width / width, not below 6.5 points. max_width <= 4 sets no limit. [editor-thread]
[[nodiscard]] FitTextPlan plan_fit_text(std::string_view text, const FitFont& font, float x, float y,
                                        FitAnchor anchor, const FitPainter& painter,
                                        const TextMeasure& measure, float max_width);

// The first n characters (Unicode scalar values; a UTF-8 sequence is never split); the whole text
// when shorter; empty for n = 0. Callers add their own ellipsis. [thread-safe]
[[nodiscard]] std::string truncate_chars(std::string_view text, std::size_t n);

}  // namespace keld
