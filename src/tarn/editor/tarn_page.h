#pragma once
// ZT TARN's one page: search and pick the headphones on the left, see and set the correction
// on the right, the switch and the export warning in the header, the update notice over it
// all. Parameters change only through host gestures.

#include <cstdint>
#include <string_view>

#include "framework/plugin.h"
#include "tarn/editor/tarn_editor_state.h"
#include "tarn/editor/tarn_fonts.h"
#include "tarn/editor/tarn_graph.h"

struct ImDrawList;

namespace tarn {

// The parameters in host order: the gesture index of each.
enum class TarnParam : std::uint32_t { On = 0, Hp = 1, Amount = 2, Tilt = 3, Out = 4 };

// Host gestures on ZT TARN's parameters. [editor thread]
class TarnSetter {
  public:
    explicit TarnSetter(fw::EditorHost& host) noexcept : host_(host) {}
    void begin(TarnParam p) noexcept { host_.begin_gesture(static_cast<std::uint32_t>(p)); }
    void set(TarnParam p, float normalized) noexcept {
        host_.set_parameter(static_cast<std::uint32_t>(p), normalized);
    }
    void end(TarnParam p) noexcept { host_.end_gesture(static_cast<std::uint32_t>(p)); }
    // Begin, one value, end.
    void set_once(TarnParam p, float normalized) noexcept {
        begin(p);
        set(p, normalized);
        end(p);
    }

  private:
    fw::EditorHost& host_;
};

// What the update notice asked for in a frame; carried out by `tarn_editor_update`.
struct NoticeRequest {
    bool open_link = false;
    bool hide = false;
};

// The frame: a full-window panel in the page background with `tarn_main_panel` in it; then
// the notice's requests: the link opened, or the version dismissed and the notice dropped.
// [editor thread, inside an ImGui frame]
void tarn_editor_update(const TarnFonts& fonts, TarnSetter& setter, TarnEditorState& state);

// The page in `page` (left, top, right, bottom in points) and this frame's parameter changes.
[[nodiscard]] NoticeRequest tarn_main_panel(const TarnFonts& fonts, TarnSetter& setter,
                                            TarnEditorState& state, const Rect& page);

// The page's fixed rectangles.
struct TarnLayout {
    Rect list_panel;  // panel background behind the rows
    Rect graph;
    Rect boxes[3];  // AMOUNT, TILT, OUTPUT
};
[[nodiscard]] TarnLayout tarn_layout(const Rect& page) noexcept;

// "{brand} {model}: measured by {source}."
[[nodiscard]] std::string headphone_hover_text(const HeadphoneModel& row);
// The help text under the value boxes: the hovered row's text, else the greeting with no model
// chosen, else the preamp explanation.
[[nodiscard]] std::string tarn_help_text(std::string_view hover, std::int32_t hp, float preamp_db);

}  // namespace tarn
