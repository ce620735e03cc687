// The CUSTOM COLORS page and its tile.
//
// Index
// [SECTION] Shared painting
// [SECTION] Tile
// [SECTION] Header: DONE, mode switch, START FROM, RANDOM
// [SECTION] Colour rows
// [SECTION] Wheel, BRIGHT bar, preview, code field, swatches
// [SECTION] SAVE THIS LOOK
// [SECTION] Page
#include "keld/editor/toolkit/custom_colors_page.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "keld/editor/core/custom_colors_edit.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/color_wheel.h"
#include "keld/editor/toolkit/custom_colors_apply.h"
#include "keld/editor/toolkit/theme_start_list.h"

namespace keld {

namespace {

constexpr float FULL_TURN_RAD = 2.0f * std::numbers::pi_v<float>;
constexpr Rgba WHITE{255, 255, 255, 255};
constexpr Rgba BLACK{0, 0, 0, 255};
constexpr Rgba SHADE{0, 0, 0, 160};  // black at alpha 160: swatch outlines

FitFont sans(float points) noexcept {
    return {FontFamily::Proportional, points};
}

// [SECTION] Shared painting

void fill_rect(ImDrawList* draw, const ControlRect& r, Rgba color, float rounding) {
    draw->AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(color), rounding);
}

void outline_rect(ImDrawList* draw, const ControlRect& r, Rgba color, float rounding, float width) {
    draw->AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(color), rounding, 0, width);
}

Rgba opaque(Rgb c) noexcept {
    return {c[0], c[1], c[2], 255};
}

ImGuiID child_id(std::string_view text, std::int32_t index) {
    return combine_id(combine_id(area_id(), text), index);
}

// A single-line text field over `text` filling `rect` (inner margin 6 points), in the monospace
// font; true when the text changed in this frame.
bool text_field(const Ui& ui, const char* id, const ControlRect& rect, std::string& text, float points,
                const char* hint, Rgba hint_color) {
    constexpr float MARGIN = 6.0f;
    ImFont* font = editor_font(ui.fonts, points, true).font;
    if (font != nullptr) ImGui::PushFont(font);
    const float pad_y = std::max(0.0f, (rect.height() - ImGui::GetFontSize()) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, v2(MARGIN, pad_y));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(hint_color));
    ImGui::SetCursorScreenPos(v2(rect.x0, rect.y0));
    ImGui::SetNextItemWidth(rect.width());
    const bool changed =
        hint != nullptr ? ImGui::InputTextWithHint(id, hint, &text) : ImGui::InputText(id, &text);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (font != nullptr) ImGui::PopFont();
    return changed;
}

// Characters typed in the frame in which a press elsewhere took the focus are dropped by the
// field, which is no longer active when it runs: they were typed into it, so they are added
// here. Without this a code finished in the frame of a wheel press would be lost.
bool hex_field(const Ui& ui, const ControlRect& rect, std::string& text) {
    const ImGuiID id = ImGui::GetID("##hex");
    const ImGuiContext& g = *GImGui;
    const bool focus_just_left = g.ActiveIdPreviousFrame == id && g.ActiveId != id;
    bool changed = text_field(ui, "##hex", rect, text, 14.0f, nullptr, Rgba{});
    if (!focus_just_left) return changed;
    for (const ImWchar c : ImGui::GetIO().InputQueueCharacters)
        if (c > 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
            changed = true;
        }
    return changed;
}

bool theme_name_field(const Ui& ui, const ControlRect& rect, std::string& text, Rgba hint_color) {
    return text_field(ui, "##themename", rect, text, 12.0f, "Theme name\u2026", hint_color);
}

// [SECTION] Tile

constexpr float TILE_ROUNDING = 10.0f;
constexpr float RING_OFFSET = 40.0f, RING_RADIUS = 22.0f, RING_WIDTH = 7.0f;
constexpr int RING_SEGMENTS = 36;
constexpr float TILE_TEXT_LEFT = 76.0f, TILE_TEXT_MARGIN = 84.0f;

// [SECTION] Header

constexpr float HEADER_TOP = 10.0f, HEADER_BOTTOM = 38.0f;
constexpr float START_FROM_LEFT = 408.0f, START_FROM_RIGHT = 598.0f, POPUP_TOP = 42.0f;
constexpr float START_FROM_WIDTH = START_FROM_RIGHT - START_FROM_LEFT;  // the list is as wide

struct StartFromPopup {
    std::optional<std::size_t> picked;
    ControlRect rect;
};

// The list's popup area in front of the page, top-left at `at`, not movable.
StartFromPopup start_from_popup(const Ui& ui, ImVec2 at, std::size_t current) {
    const Theme palette = current_palette();
    constexpr float OUTLINE = 1.5f;
    ImGui::SetNextWindowPos(at);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, im_color(palette[PANELS]));
    ImGui::PushStyleColor(ImGuiCol_Border, im_color(palette[ACCENT_3]));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, OUTLINE);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, ImGui::GetStyle().PopupRounding);
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    StartFromPopup out;
    if (ImGui::Begin("##startfrom list", nullptr, FLAGS)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        out.picked = theme_start_list(ui, START_FROM_WIDTH, current);
    }
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    out.rect = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);
    return out;
}

bool any_press_this_frame() {
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b)
        if (ImGui::IsMouseClicked(b)) return true;
    return false;
}

// Returns true when the look changed.
bool page_header(const Ui& ui, EditorState& state, const ControlRect& page,
                 std::chrono::system_clock::time_point now) {
    CustomColorsEdit& edit = *state.custom_colors;
    const Theme palette = current_palette();
    const float x0 = page.x0, y0 = page.y0 + HEADER_TOP, y1 = page.y0 + HEADER_BOTTOM;
    bool changed = false;

    const ControlResponse simple =
        button_at(ui, {x0 + 200, y0, x0 + 290, y1}, "SIMPLE", edit.simple, palette[ACCENT_1]);
    const ControlResponse advanced =
        button_at(ui, {x0 + 294, y0, x0 + 394, y1}, "ADVANCED", !edit.simple, palette[ACCENT_1]);
    if (simple.hovered)
        state.hint =
            "SIMPLE: pick a background, text and 4 accent colors; every other shade is worked out to match";
    if (advanced.hovered) state.hint = "ADVANCED: set every one of the 19 interface colors yourself";
    if (simple.clicked) changed |= switch_to_simple(edit);
    if (advanced.clicked) switch_to_advanced(edit);

    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID open_key = combine_id(area_id(), "startfrom");
    const bool open = memory.GetBool(open_key, false);
    const ControlRect start_rect{x0 + START_FROM_LEFT, y0, x0 + START_FROM_RIGHT, y1};
    const ControlResponse start = button_at(ui, start_rect, "START FROM A THEME...", open, palette[ACCENT_3]);
    if (start.hovered)
        state.hint = "Load the colors of a built-in theme as a starting point: pick one from the list";
    if (start.clicked) memory.SetBool(open_key, !open);
    if (memory.GetBool(open_key, false)) {
        const StartFromPopup popup = start_from_popup(ui, v2(x0 + START_FROM_LEFT, page.y0 + POPUP_TOP),
                                                      static_cast<std::size_t>(edit.start_from));
        if (popup.picked) {
            state.assist_log.push_back(AssistLine{false, start_from_builtin(edit, *popup.picked)});
            memory.SetBool(open_key, false);
            changed = true;
        } else if (any_press_this_frame() && !start.clicked) {
            // A press on the button itself is its own toggle's, not an outside press.
            const ImVec2 p = ImGui::GetIO().MousePos;
            if (!popup.rect.contains(p) && !start_rect.contains(p)) memory.SetBool(open_key, false);
        }
    }

    const ControlResponse random =
        button_at(ui, {x0 + 604, y0, x0 + 700, y1}, "RANDOM", false, palette[HIGHLIGHT]);
    if (random.hovered) state.hint = "Surprise me: a random dark background with matching accent colors";
    if (random.clicked) {
        randomize(edit, random_seed(now));
        changed = true;
    }
    return changed;
}

// [SECTION] Colour rows

void color_rows(const Ui& ui, EditorState& state, const ControlRect& page) {
    CustomColorsEdit& edit = *state.custom_colors;
    const Theme palette = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList* draw = painter.draw_list;
    const float x0 = page.x0, y0 = page.y0;
    fill_rect(draw, {x0 + 18, y0 + 52, x0 + 248, page.y1 - 16}, palette[SCREENS], 10.0f);

    constexpr float SIMPLE_PITCH = 40.0f, MAX_PITCH = 30.0f;
    const float pitch =
        edit.simple ? SIMPLE_PITCH : std::min((page.y1 - y0 - 80.0f) / THEME_SLOT_COUNT, MAX_PITCH);
    const FitFont font = sans(edit.simple ? 13.0f : 11.5f);
    const float h = pitch - 3.0f;
    if (!(h > 0.0f)) return;
    const std::size_t rows = color_row_count(edit);
    for (std::size_t i = 0; i < rows; ++i) {
        const float top = y0 + 58 + static_cast<float>(i) * pitch;
        const ControlRect row{x0 + 24, top, x0 + 242, top + h};
        const ControlResponse r =
            control_response(child_id("slot", static_cast<std::int32_t>(i)), row, Sense::Click);
        const bool selected = i == edit.selected;
        if (selected)
            fill_rect(draw, row, palette[SELECTED], 6.0f);
        else if (r.hovered)
            fill_rect(draw, row, palette[HOVER], 6.0f);
        const Rgb color = edit.simple ? edit.base[i] : edit.slots[i];
        if (h > 6.0f) {
            const ControlRect swatch{row.x0 + 6, row.y0 + 3, row.x0 + 6 + (h - 6), row.y0 + 3 + (h - 6)};
            fill_rect(draw, swatch, opaque(color), 4.0f);
            outline_rect(draw, swatch, SHADE, 4.0f, 1.0f);
        }
        painter_fit_text(painter, row.x0 + h + 10, row.cy(), {0, 1}, color_row_name(edit, i), font,
                         selected ? palette[TEXT] : palette[TEXT_DIM]);
        if (r.clicked) edit.selected = i;
    }
    if (edit.simple) {
        const FitFont note = sans(10.5f);
        painter_fit_text(painter, x0 + 30, y0 + 312, {0, 1}, "Panels, knobs, edges and hover", note,
                         palette[TEXT_DIM]);
        painter_fit_text(painter, x0 + 30, y0 + 328, {0, 1}, "colors follow your background.", note,
                         palette[TEXT_DIM]);
        painter_fit_text(painter, x0 + 30, y0 + 352, {0, 1}, "Use ADVANCED to set them too.", note,
                         palette[TEXT_DIM]);
    }
}

// [SECTION] Wheel, BRIGHT bar, preview, code field, swatches

void paint_mesh(ImDrawList* draw, const ColorWheelMesh& mesh) {
    const ImVec2 uv = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
    draw->PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.vertices.size()));
    // Read after the reservation: it may start a new vertex range.
    const auto base = static_cast<ImDrawIdx>(draw->_VtxCurrentIdx);
    for (const std::uint16_t i : mesh.indices) draw->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    for (const MeshVertex& v : mesh.vertices) draw->PrimWriteVtx(v2(v.x, v.y), uv, im_color(v.color));
}

// The mesh's lists, kept from frame to frame so the wheel allocates once. [editor-thread]
ColorWheelMesh& wheel_mesh_storage() {
    thread_local ColorWheelMesh mesh;
    return mesh;
}

std::optional<ImVec2> pointer() {
    const ImVec2 p = ImGui::GetIO().MousePos;
    if (!ImGui::IsMousePosValid(&p)) return std::nullopt;
    return p;
}

// Returns true when the look changed.
bool color_tools(const Ui& ui, EditorState& state, const ControlRect& page) {
    CustomColorsEdit& edit = *state.custom_colors;
    const Theme palette = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList* draw = painter.draw_list;
    const float x0 = page.x0;
    const ColorToolsLayout l = color_tools_layout({page.x0, page.y0, page.x1, page.y1});
    const float cx = l.cx, cy = l.cy, r = l.radius;
    bool changed = false;

    const Hsv hsv = color_to_hsv(active_color(edit));
    // Where the wheel and the BRIGHT bar were picked: applied after the code field, to the colour
    // a code typed in this frame gives.
    std::optional<ImVec2> wheel_at, bar_at;
    if (l.has_wheel()) {
        ColorWheelMesh& mesh = wheel_mesh_storage();
        color_wheel_mesh(mesh, cx, cy, r, hsv.v);
        paint_mesh(draw, mesh);
        draw->AddCircle(v2(cx, cy), r, im_color(palette[EDGES]), 0, 1.5f);
        const ImVec2 mark(cx + r * hsv.s * std::cos(FULL_TURN_RAD * hsv.h),
                          cy - r * hsv.s * std::sin(FULL_TURN_RAD * hsv.h));
        draw->AddCircle(mark, 8.0f, im_color(WHITE), 0, 2.5f);
        draw->AddCircle(mark, 9.5f, im_color(BLACK), 0, 1.0f);
        const ControlResponse wheel = control_response(combine_id(area_id(), "wheel"),
                                                       {cx - r, cy - r, cx + r, cy + r}, Sense::ClickAndDrag);
        if (wheel.dragged || wheel.clicked) wheel_at = pointer();

        const float bx = cx + r + 24;
        const float h = hsv.h - std::floor(hsv.h);
        draw->AddRectFilledMultiColor(
            v2(bx, cy - r), v2(bx + 22, cy + r), im_color(hsv_to_color(h, hsv.s, 1.0f)),
            im_color(hsv_to_color(h, hsv.s, 1.0f)), im_color(BLACK), im_color(BLACK));
        outline_rect(draw, {bx, cy - r, bx + 22, cy + r}, palette[EDGES], 4.0f, 1.0f);
        const float ym = (cy + r) - 2.0f * r * hsv.v;
        outline_rect(draw, {bx - 3, ym - 3, bx + 25, ym + 3}, WHITE, 2.0f, 2.0f);
        const ControlResponse bar = control_response(
            combine_id(area_id(), "vbar"), {bx - 4, cy - r - 4, bx + 26, cy + r + 4}, Sense::ClickAndDrag);
        if (bar.dragged || bar.clicked) bar_at = pointer();
        painter_fit_text(painter, bx + 11, cy + r + 12, {1, 1}, "BRIGHT", sans(8.5f), palette[TEXT_DIM]);
    }

    const float below = l.below_wheel();
    const ControlRect preview{x0 + 274, below + 26, x0 + 334, below + 70};
    fill_rect(draw, preview, opaque(active_color(edit)), 4.0f);
    outline_rect(draw, preview, SHADE, 4.0f, 1.0f);
    sync_hex_text(edit);
    const Rgb shown = active_color(edit);
    if (hex_field(ui, {x0 + 344, below + 32, x0 + 454, below + 62}, edit.hex_text) && hex_text_typed(edit))
        changed = true;
    if (wheel_at || bar_at) {
        Hsv picked = color_to_hsv(active_color(edit));
        if (wheel_at) picked = wheel_pick(picked, wheel_at->x - cx, wheel_at->y - cy, r);
        if (bar_at) picked.v = value_bar_pick(bar_at->y, cy, r);
        const Rgba c = hsv_to_color(picked.h - std::floor(picked.h), std::clamp(picked.s, 0.0f, 1.0f),
                                    std::clamp(picked.v, 0.0f, 1.0f));
        active_color(edit) = {c.r, c.g, c.b};
        changed = true;
    }
    painter_fit_text_owned(painter, x0 + 466, below + 47, {0, 1},
                           fmt::format("R {}  G {}  B {}", shown[0], shown[1], shown[2]), sans(11.0f),
                           palette[TEXT_DIM]);

    if (l.has_swatches()) {
        const float c = l.cell;
        for (std::size_t i = 0; i < SWATCH_COUNT; ++i) {
            const float left = x0 + 274 + static_cast<float>(i % SWATCH_COLUMNS) * c;
            const float top = below + 82 + static_cast<float>(i / SWATCH_COLUMNS) * 0.75f * c;
            const ControlRect cell{left, top, left + c - 4, top + 0.75f * c - 4};
            fill_rect(draw, cell, opaque(SWATCH_PALETTE[i]), 4.0f);
            outline_rect(draw, cell, SHADE, 4.0f, 1.0f);
            if (control_response(child_id("pal", static_cast<std::int32_t>(i)), cell, Sense::Click).clicked) {
                active_color(edit) = SWATCH_PALETTE[i];
                changed = true;
            }
        }
    }
    return changed;
}

// [SECTION] SAVE THIS LOOK

// Returns true when the look changed.
bool save_column(const Ui& ui, EditorState& state, const ControlRect& page) {
    CustomColorsEdit& edit = *state.custom_colors;
    const Theme palette = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList* draw = painter.draw_list;
    const float x1 = page.x1, y0 = page.y0;
    bool changed = false;

    fill_rect(draw, {x1 - 234, y0 + 52, x1 - 18, page.y1 - 16}, palette[SCREENS], 10.0f);
    painter_fit_text(painter, x1 - 224, y0 + 66, {0, 1}, "SAVE THIS LOOK", sans(10.5f), palette[ACCENT_1]);
    theme_name_field(ui, {x1 - 226, y0 + 78, x1 - 26, y0 + 106}, edit.name, palette[TEXT_DIM]);
    if (button_at(ui, {x1 - 226, y0 + 112, x1 - 26, y0 + 140}, "SAVE THEME", false, palette[ACCENT_1])
            .clicked) {
        save_theme_clicked(state);
        changed = true;
    }
    painter_fit_text(painter, x1 - 224, y0 + 160, {0, 1}, "YOUR THEMES", sans(10.5f), palette[ACCENT_1]);
    if (edit.saved.empty())
        painter_fit_text(painter, x1 - 224, y0 + 186, {0, 1}, "Saved themes show up here.", sans(10.5f),
                         palette[TEXT_DIM]);

    std::optional<std::size_t> to_delete, to_load;
    for (std::size_t i = 0; i < edit.saved.size(); ++i) {
        const float t = y0 + 174 + 34.0f * static_cast<float>(i);
        if (t + 30 > page.y1 - 20) break;  // no scrolling: later rows are not reachable here
        const Theme look = custom_theme_to_palette(edit.saved[i]);
        const auto n = static_cast<std::int32_t>(i);
        // The "x" first: over it, the row underneath is not hovered.
        const ControlResponse del =
            control_response(child_id("ctdel", n), {x1 - 46, t + 7, x1 - 30, t + 23}, Sense::Click);
        const ControlRect row_rect{x1 - 226, t, x1 - 26, t + 30};
        const ControlResponse row = control_response(child_id("ctheme", n), row_rect, Sense::Click);
        fill_rect(draw, row_rect, look[PANELS], 6.0f);
        outline_rect(draw, row_rect, look[ACCENT_1], 6.0f, row.hovered ? 1.5f : 1.0f);
        constexpr std::array<ThemeSlot, 4> DOTS{ACCENT_1, ACCENT_2, ACCENT_3, HIGHLIGHT};
        for (std::size_t k = 0; k < DOTS.size(); ++k)
            draw->AddCircleFilled(v2(x1 - 214 + 12.0f * static_cast<float>(k), t + 15), 5.0f,
                                  im_color(look[DOTS[k]]));
        painter_fit_text_display(painter, x1 - 164, t + 15, {0, 1}, edit.saved[i].name, sans(11.5f),
                                 look[TEXT]);
        painter_fit_text(painter, x1 - 38, t + 15, {1, 1}, "x", sans(11.0f),
                         del.hovered ? palette[HIGHLIGHT] : look[TEXT_DIM]);
        if (del.clicked)
            to_delete = i;
        else if (row.clicked)
            to_load = i;
    }
    if (to_delete)
        delete_theme_clicked(state, *to_delete);
    else if (to_load && load_saved_look(edit, *to_load))
        changed = true;  // the apply step runs at the frame's end
    return changed;
}

}  // namespace

// [SECTION] Tile

void custom_theme_tile(const Ui& ui, EditorState& state, const ControlRect& rect, bool active) {
    const Theme palette = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList* draw = painter.draw_list;
    const float mid = rect.cy();
    const ControlResponse r = control_response(combine_id(area_id(), "customtile"), rect, Sense::Click);
    fill_rect(draw, rect, palette[SCREENS], TILE_ROUNDING);
    const ImVec2 centre(rect.x0 + RING_OFFSET, mid);
    const auto at = [&](int i) {
        const float a = FULL_TURN_RAD * static_cast<float>(i) / RING_SEGMENTS;
        return v2(centre.x + RING_RADIUS * std::cos(a), centre.y + RING_RADIUS * std::sin(a));
    };
    for (int i = 0; i < RING_SEGMENTS; ++i)
        draw->AddLine(at(i), at(i + 1),
                      im_color(hsv_to_color(static_cast<float>(i) / RING_SEGMENTS, 0.85f, 1.0f)), RING_WIDTH);
    if (active)
        outline_rect(draw, rect, palette[ACCENT_2], TILE_ROUNDING, 2.5f);
    else if (r.hovered)
        outline_rect(draw, rect, palette[ACCENT_1], TILE_ROUNDING, 1.5f);
    else
        outline_rect(draw, rect, palette[EDGES], TILE_ROUNDING, 1.0f);
    const float max_w = rect.width() - TILE_TEXT_MARGIN;
    draw_fit_text(painter, rect.x0 + TILE_TEXT_LEFT, mid - 9, {0, 1}, "CUSTOM COLORS", sans(14.0f),
                  palette[TEXT], max_w);
    draw_fit_text(painter, rect.x0 + TILE_TEXT_LEFT, mid + 10, {0, 1},
                  active ? "ACTIVE \u00b7 click to edit" : "pick any color with a wheel", sans(10.5f),
                  active ? palette[ACCENT_2] : palette[TEXT], max_w);
    if (r.hovered)
        state.hint =
            "Make your own look: choose every color with a color wheel, save it, and use it on any project";
    if (r.clicked) {
        state.custom_colors = custom_colors_from_palette();
        state.custom_colors_open = true;
    }
}

// [SECTION] Page

void custom_colors_panel(const Ui& ui, EditorState& state, const ControlRect& page,
                         std::chrono::system_clock::time_point now) {
    if (!state.custom_colors) state.custom_colors = custom_colors_from_palette();
    const Theme palette = current_palette();
    const Painter painter = ui_painter(ui);
    draw_raised_panel(painter, page, palette[PANELS], 14);
    draw_glow_text(painter, page.x0 + 18, page.y0 + 24, {0, 1}, "CUSTOM COLORS", sans(20.0f), palette[TEXT]);
    if (button_at(ui, {page.x1 - 100, page.y0 + HEADER_TOP, page.x1 - 14, page.y0 + HEADER_BOTTOM}, "DONE",
                  false, palette[ACCENT_2])
            .clicked) {
        state.custom_colors_open = false;  // the record stays for the next visit
        return;
    }
    bool changed = page_header(ui, state, page, now);
    color_rows(ui, state, page);
    changed |= color_tools(ui, state, page);
    changed |= save_column(ui, state, page);
    if (changed) apply_custom_colors(state);
}

}  // namespace keld
