#include "tarn/editor/tarn_page.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "tarn/descriptor.h"
#include "tarn/editor/text_elide.h"
#include "tarn/headphone_search.h"
#include "update/open_link.h"
#include "update/update_check.h"
#include "update/update_settings.h"

namespace tarn {

namespace {

// [SECTION] Colours

constexpr ImU32 PAGE_BG = IM_COL32(0x10, 0x0C, 0x1E, 255);
constexpr ImU32 PANEL_BG = IM_COL32(0x0A, 0x08, 0x14, 255);
constexpr ImU32 DARK_BOX = IM_COL32(0x1C, 0x16, 0x30, 255);
constexpr ImU32 BUTTON_IDLE = IM_COL32(0x24, 0x1E, 0x3E, 255);
constexpr ImU32 BUTTON_HOVER = IM_COL32(0x30, 0x28, 0x4E, 255);
constexpr ImU32 BORDER = IM_COL32(0x46, 0x3C, 0x6E, 255);
constexpr ImU32 LIGHT_TEXT = IM_COL32(0xE6, 0xE4, 0xF5, 255);
constexpr ImU32 DIM_TEXT = IM_COL32(0x8C, 0x84, 0xAA, 255);
constexpr ImU32 CYAN = IM_COL32(0x28, 0xDC, 0xE6, 255);
constexpr ImU32 PINK = IM_COL32(0xFF, 0x46, 0xA0, 255);
constexpr ImU32 VIOLET = IM_COL32(0x96, 0x6E, 0xFF, 255);
constexpr ImU32 WARNING_RED = IM_COL32(0xFF, 0x5A, 0x5A, 255);

// The colour with a new alpha (ImGui blends unmultiplied colours).
constexpr ImU32 with_alpha(ImU32 colour, std::uint8_t alpha) noexcept {
    return (colour & ~IM_COL32_A_MASK) | (ImU32{alpha} << IM_COL32_A_SHIFT);
}

// [SECTION] Drawing helpers

ImVec2 v2(Point p) noexcept {
    return {p.x, p.y};
}

enum class Align : std::uint8_t { Left, Centre, Right };

// Text anchored at `at`, vertically centred; `font` null draws with ImGui's current font.
void draw_text(ImDrawList& dl, ImFont* font, float points, Point at, Align align, ImU32 colour,
               std::string_view text, const ImVec4* clip = nullptr) {
    if (text.empty()) return;  // ImGui reads a null range as a C string
    if (!font) font = ImGui::GetFont();
    const ImVec2 size = font->CalcTextSizeA(points, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    float x = at.x;
    if (align == Align::Centre) x -= size.x * 0.5f;
    if (align == Align::Right) x -= size.x;
    dl.AddText(font, points, ImVec2(x, at.y - size.y * 0.5f), colour, text.data(), text.data() + text.size(),
               0.0f, clip);
}

// Text wrapped to `width` with its top-left corner at `at`; returns its height.
float wrapped_text_height(ImFont* font, float points, float width, std::string_view text) {
    if (!font) font = ImGui::GetFont();
    return font->CalcTextSizeA(points, FLT_MAX, width, text.data(), text.data() + text.size()).y;
}

void draw_wrapped(ImDrawList& dl, ImFont* font, float points, Point at, float width, ImU32 colour,
                  std::string_view text) {
    if (!font) font = ImGui::GetFont();
    dl.AddText(font, points, v2(at), colour, text.data(), text.data() + text.size(), width);
}

void polyline(ImDrawList& dl, std::span<const Point> points, ImU32 colour, float thickness) {
    std::array<ImVec2, std::max(LOGO_POINTS, CURVE_POINTS)> buffer;
    const std::size_t n = std::min(points.size(), buffer.size());
    for (std::size_t i = 0; i < n; ++i) buffer[i] = v2(points[i]);
    dl.AddPolyline(buffer.data(), static_cast<int>(n), colour, ImDrawFlags_None, thickness);
}

// An invisible item over `r` with id `id`.
void item_over(const Rect& r, const char* id) {
    ImGui::SetCursorScreenPos(ImVec2(r.left, r.top));
    ImGui::InvisibleButton(id, ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
}

// [SECTION] Controls

// A switch-like button; true when clicked.
bool tarn_button(const TarnFonts& fonts, const Rect& r, std::string_view caption, bool active, ImU32 accent) {
    const std::string id = fmt::format("btn{}_{}", static_cast<int>(r.left), static_cast<int>(r.top));
    item_over(r, id.c_str());
    const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    constexpr std::uint8_t ACTIVE_ALPHA = 89;  // 35 %
    const ImU32 fill = active ? with_alpha(accent, ACTIVE_ALPHA) : hovered ? BUTTON_HOVER : BUTTON_IDLE;
    dl.AddRectFilled(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), fill, 6.0f);
    // ImGui strokes on the edge: half a point in keeps the line inside it.
    dl.AddRect(ImVec2(r.left + 0.5f, r.top + 0.5f), ImVec2(r.right - 0.5f, r.bottom - 0.5f),
               active ? accent : BORDER, 6.0f, ImDrawFlags_None, 1.0f);
    draw_text(dl, tarn_sans(fonts, 12.5f), 12.5f, r.centre(), Align::Centre, LIGHT_TEXT, caption);
    return clicked;
}

// A value box edited by dragging: right and up raise it, 300 points for the whole range (1500
// with Shift); a double click restores the default.
void tarn_drag_box(const TarnFonts& fonts, TarnSetter& setter, const Rect& r, fw::FloatParam& param,
                   TarnParam which, std::string_view caption, ImU32 accent) {
    const std::string id = fmt::format("drag{}", caption);
    item_over(r, id.c_str());
    // Per box: whether a drag gesture is open, and where the drag is before the parameter's
    // step snaps it (a parameter read back each frame would swallow moves smaller than a step).
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    const ImGuiID open_key = ImGui::GetID(id.c_str());
    const ImGuiID position_key = ImGui::GetID((id + "#position").c_str());
    const bool hovered = ImGui::IsItemHovered();
    const ImGuiIO& io = ImGui::GetIO();

    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        setter.set_once(which, param.default_normalized());
    } else if (ImGui::IsItemActivated()) {
        setter.begin(which);
        storage.SetBool(open_key, true);
        storage.SetFloat(position_key, param.unmodulated_normalized());
    }
    const bool dragging = storage.GetBool(open_key, false);
    if (dragging && ImGui::IsItemActive() && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
        constexpr float POINTS_PER_RANGE = 300.0f;
        constexpr float FINE = 0.2f;
        float step = (io.MouseDelta.x - io.MouseDelta.y) / POINTS_PER_RANGE;
        if (io.KeyShift) step *= FINE;
        const float position = std::clamp(storage.GetFloat(position_key) + step, 0.0f, 1.0f);
        storage.SetFloat(position_key, position);
        setter.set(which, position);
    }
    if (dragging && !ImGui::IsItemActive()) {
        setter.end(which);
        storage.SetBool(open_key, false);
    }

    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), PANEL_BG, 6.0f);
    dl.AddRect(ImVec2(r.left + 0.5f, r.top + 0.5f), ImVec2(r.right - 0.5f, r.bottom - 0.5f),
               hovered ? accent : BORDER, 6.0f, ImDrawFlags_None, 1.0f);
    const float n = std::clamp(param.unmodulated_normalized(), 0.0f, 1.0f);
    if (n > 0.0f)
        dl.AddRectFilled(ImVec2(r.left, r.bottom - 3.0f), ImVec2(r.left + n * r.width(), r.bottom), accent,
                         2.0f);
    const float cy = r.centre().y;
    draw_text(dl, tarn_sans(fonts, 10.5f), 10.5f, {r.left + 8.0f, cy}, Align::Left, DIM_TEXT, caption);
    draw_text(dl, fonts.mono, 12.0f, {r.right - 8.0f, cy}, Align::Right, LIGHT_TEXT,
              param.plain_to_text(param.unmodulated_plain()));
}

// The search field; true when its text changed.
bool headphone_search_box(const TarnFonts& fonts, const Rect& r, std::string& text) {
    ImGui::SetCursorScreenPos(ImVec2(r.left, r.top));
    ImFont* font = tarn_sans(fonts, 12.0f);
    if (font) ImGui::PushFont(font);
    // The field's height is the font's plus the vertical padding: the padding fills the rectangle.
    const float pad_y = std::max((r.height() - ImGui::GetFontSize()) * 0.5f, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6.0f, std::max(pad_y, 5.0f)));
    ImGui::SetNextItemWidth(r.width());
    const bool changed =
        ImGui::InputTextWithHint("##headphone_search", "Search… (M50x, HD 600, DT 770, 7506)", &text);
    ImGui::PopStyleVar();
    if (font) ImGui::PopFont();
    return changed;
}

struct ListOutcome {
    std::optional<std::int32_t> clicked;  // the "hp" value of the clicked row
    std::string hover;
};

// The result rows in their scrolling area.
ListOutcome headphone_list(const TarnFonts& fonts, const Rect& area, std::span<const std::size_t> rows,
                           std::int32_t hp) {
    ListOutcome out;
    ImGui::SetCursorScreenPos(ImVec2(area.left, area.top));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 1.0f));
    if (ImGui::BeginChild("tarn_list_scroll", ImVec2(area.width(), area.height()), false)) {
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        if (rows.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, DIM_TEXT);
            ImGui::TextUnformatted(R"(No match: try the model only ("m50", "600"))");
            ImGui::PopStyleColor();
        } else {
            constexpr float ROW_HEIGHT = 21.0f;
            ImFont* font = tarn_sans(fonts, 11.5f);
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(rows.size()), ROW_HEIGHT + 1.0f);
            while (clipper.Step()) {
                for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                    const std::size_t r = rows[static_cast<std::size_t>(i)];
                    const HeadphoneModel& row = HEADPHONE_MODELS[r];
                    const ImVec2 min = ImGui::GetCursorScreenPos();
                    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
                    ImGui::PushID(i);
                    ImGui::InvisibleButton("row", ImVec2(width, ROW_HEIGHT));
                    ImGui::PopID();
                    const bool hovered = ImGui::IsItemHovered();
                    const bool chosen = hp == static_cast<std::int32_t>(r) + 1;
                    const ImVec2 max(min.x + width, min.y + ROW_HEIGHT);
                    if (chosen)
                        dl.AddRectFilled(min, max, with_alpha(CYAN, 77), 4.0f);
                    else if (hovered)
                        dl.AddRectFilled(min, max, BUTTON_HOVER, 4.0f);
                    const ImVec4 clip(min.x + 4.0f, min.y, max.x - 4.0f, max.y);
                    const std::string name =
                        elide_at_word(font, 11.5f, fmt::format("{} {}", row.brand, row.model),
                                      max.x - 6.0f - (min.x + 6.0f));
                    draw_text(dl, font, 11.5f, {min.x + 6.0f, (min.y + max.y) * 0.5f}, Align::Left,
                              LIGHT_TEXT, name, &clip);
                    if (hovered) out.hover = headphone_hover_text(row);
                    if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
                        out.clicked = static_cast<std::int32_t>(r) + 1;
                }
            }
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    return out;
}

// Rows to show: the search's hits, or the whole table in order for a blank query.
std::vector<std::size_t> rows_to_show(std::string_view query) {
    constexpr std::size_t SEARCH_LIMIT = 400;
    const auto first = query.find_first_not_of(" \t\n\r\f\v");
    if (first != std::string_view::npos) return search_headphones(query, SEARCH_LIMIT);
    std::vector<std::size_t> all(HEADPHONE_COUNT);
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}

bool model_chosen(std::int32_t hp) noexcept {
    return hp >= 1 && hp <= static_cast<std::int32_t>(HEADPHONE_COUNT);
}

// [SECTION] Page parts

void header(const TarnFonts& fonts, TarnSetter& setter, TarnEditorState& state, const Rect& page) {
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const float l = page.left, t = page.top, r = page.right;
    const auto logo = logo_outline({l + 40.0f, t + 34.0f});
    polyline(dl, logo, CYAN, 2.5f);
    draw_text(dl, tarn_sans(fonts, 24.0f), 24.0f, {l + 72.0f, t + 24.0f}, Align::Left, LIGHT_TEXT, "ZT TARN");
    draw_text(dl, tarn_sans(fonts, 10.0f), 10.0f, {l + 72.0f, t + 46.0f}, Align::Left, PINK,
              "QUILLMOOR · HEADPHONE CORRECTION");

    TarnParams& p = *state.params;
    const bool on = p.on.value();
    if (tarn_button(fonts, {r - 252.0f, t + 18.0f, r - 130.0f, t + 48.0f},
                    on ? "CORRECTION ON" : "OFF (as is)", on, CYAN))
        setter.set_once(TarnParam::On, on ? 0.0f : 1.0f);

    const Rect warn{r - 122.0f, t + 14.0f, r - 14.0f, t + 52.0f};
    const bool lit = on && state.playing_cell->load(std::memory_order_relaxed) && p.hp.value() >= 1;
    dl.AddRectFilled(ImVec2(warn.left, warn.top), ImVec2(warn.right, warn.bottom),
                     lit ? with_alpha(WARNING_RED, 89) : DARK_BOX, 6.0f);
    dl.AddRect(ImVec2(warn.left + 0.75f, warn.top + 0.75f), ImVec2(warn.right - 0.75f, warn.bottom - 0.75f),
               WARNING_RED, 6.0f, ImDrawFlags_None, 1.5f);
    const Point c = warn.centre();
    draw_text(dl, tarn_sans(fonts, 11.5f), 11.5f, {c.x, c.y - 7.0f}, Align::Centre, WARNING_RED, "TURN OFF");
    draw_text(dl, tarn_sans(fonts, 10.0f), 10.0f, {c.x, c.y + 8.0f}, Align::Centre, WARNING_RED,
              "BEFORE EXPORT");
}

// The left column; returns the hover text of this frame.
std::string chooser(const TarnFonts& fonts, TarnSetter& setter, TarnEditorState& state, const Rect& page,
                    const TarnLayout& layout) {
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const float l = page.left, t = page.top;
    draw_text(dl, tarn_sans(fonts, 11.0f), 11.0f, {l + 16.0f, t + 76.0f}, Align::Left, VIOLET,
              fmt::format("YOUR HEADPHONES ({} measured)", HEADPHONE_COUNT));
    headphone_search_box(fonts, {l + 16.0f, t + 88.0f, l + 300.0f, t + 114.0f}, state.search_text);
    const std::vector<std::size_t> rows = rows_to_show(state.search_text);

    TarnParams& p = *state.params;
    const std::int32_t hp = p.hp.value();
    std::string chosen = "▶ none picked";
    if (model_chosen(hp)) {
        const HeadphoneModel& row = HEADPHONE_MODELS[static_cast<std::size_t>(hp - 1)];
        chosen = fmt::format("▶ {} {}", row.brand, row.model);
    }
    draw_text(dl, tarn_sans(fonts, 12.0f), 12.0f, {l + 18.0f, t + 126.0f}, Align::Left, CYAN,
              elide_at_word(tarn_sans(fonts, 12.0f), 12.0f, chosen, layout.list_panel.right - (l + 18.0f)));

    const Rect& panel = layout.list_panel;
    dl.AddRectFilled(ImVec2(panel.left, panel.top), ImVec2(panel.right, panel.bottom), PANEL_BG, 6.0f);
    constexpr float INSET = 3.0f;
    const Rect area{panel.left + INSET, panel.top + INSET, panel.right - INSET, panel.bottom - INSET};
    ListOutcome list = headphone_list(fonts, area, rows, hp);

    if (list.clicked) {
        setter.set_once(TarnParam::Hp,
                        static_cast<float>(p.hp.plain_to_normalized(static_cast<float>(*list.clicked))));
        // Choosing headphones switches the correction on.
        if (!p.on.value()) setter.set_once(TarnParam::On, 1.0f);
    }
    return std::move(list.hover);
}

void graph(const TarnFonts& fonts, TarnEditorState& state, const Rect& page, const TarnLayout& layout) {
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    draw_text(dl, tarn_sans(fonts, 11.0f), 11.0f, {page.left + 316.0f, page.top + 76.0f}, Align::Left, VIOLET,
              "WHAT IT DOES TO YOUR HEADPHONES");
    const Rect& g = layout.graph;
    dl.AddRectFilled(ImVec2(g.left, g.top), ImVec2(g.right, g.bottom), PANEL_BG, 8.0f);

    ImFont* small = tarn_sans(fonts, 8.5f);
    for (const int v : {-12, -6, 0, 6, 12}) {
        const float y = tarn_graph_y(g, static_cast<float>(v));
        dl.AddLine(ImVec2(g.left, y), ImVec2(g.right, y), with_alpha(DIM_TEXT, v == 0 ? 90 : 30), 1.0f);
        draw_text(dl, small, 8.5f, {g.left + 4.0f, y - 6.0f}, Align::Left, DIM_TEXT, fmt::format("{:+}", v));
    }
    constexpr std::array<std::pair<float, const char*>, 3> DECADES{
        {{100.0f, "100"}, {1000.0f, "1k"}, {10000.0f, "10k"}}};
    for (const auto& [hz, caption] : DECADES) {
        const float x = tarn_graph_x(g, hz);
        dl.AddLine(ImVec2(x, g.top), ImVec2(x, g.bottom), with_alpha(DIM_TEXT, 30), 1.0f);
        draw_text(dl, tarn_sans(fonts, 9.0f), 9.0f, {x + 3.0f, g.bottom - 9.0f}, Align::Left, DIM_TEXT,
                  caption);
    }

    TarnParams& p = *state.params;
    const std::int32_t hp = p.hp.value();
    refresh_curve_cache(state.cache, hp, p.amount.value(), p.tilt.value());
    if (!model_chosen(hp)) {
        draw_text(dl, tarn_sans(fonts, 14.0f), 14.0f, g.centre(), Align::Centre, DIM_TEXT,
                  "Pick your headphones on the left");
        return;
    }
    const auto own = headphone_curve_points(g, HEADPHONE_MODELS[static_cast<std::size_t>(hp - 1)]);
    polyline(dl, own, with_alpha(PINK, 204), 1.5f);
    const auto correction = correction_curve_points(g, state.cache.curve);
    polyline(dl, correction, p.on.value() ? CYAN : DIM_TEXT, 2.5f);
    const float zero = tarn_graph_y(g, 0.0f);
    dl.AddLine(ImVec2(g.left, zero), ImVec2(g.right, zero), IM_COL32(255, 255, 255, 120), 2.0f);

    // Legend under the graph.
    ImFont* legend_font = tarn_sans(fonts, 10.0f);
    if (!legend_font) legend_font = ImGui::GetFont();
    const float y = g.bottom + 9.0f;
    float x = g.left;
    constexpr std::array<std::pair<const char*, ImU32>, 3> ENTRIES{{{"your headphones as they are", PINK},
                                                                    {"ZT TARN correction", CYAN},
                                                                    {"result: neutral", LIGHT_TEXT}}};
    for (const auto& [caption, colour] : ENTRIES) {
        dl.AddLine(ImVec2(x, y), ImVec2(x + 16.0f, y), colour, 2.5f);
        draw_text(dl, legend_font, 10.0f, {x + 20.0f, y}, Align::Left, DIM_TEXT, caption);
        x += 20.0f + legend_font->CalcTextSizeA(10.0f, FLT_MAX, 0.0f, caption).x + 14.0f;
    }
}

constexpr const char* FOOTER_TEXT =
    "Put ZT TARN LAST on your master, after everything else, and TURN IT OFF BEFORE YOU EXPORT: it is for "
    "your "
    "ears only. It corrects your headphone MODEL from real measurements (Pragmatic Audio; Earbench and "
    "Rtings via "
    "AutoEq). Pads, fit and seal still change things a little, mostly the deep bass and the very top.";

// The update notice over the bottom edge of the page.
NoticeRequest update_banner(const TarnFonts& fonts, const update::PendingUpdate& notice, const Rect& page) {
    NoticeRequest request;
    constexpr float HEIGHT = 22.0f;
    constexpr float HIDE_WIDTH = 46.0f;
    const Rect strip{page.left, page.bottom - HEIGHT, page.right, page.bottom};
    const Rect hide{strip.right - HIDE_WIDTH - 4.0f, strip.top + 3.0f, strip.right - 4.0f,
                    strip.bottom - 3.0f};
    const Rect go{strip.left, strip.top, hide.left - 4.0f, strip.bottom};
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(ImVec2(strip.left, strip.top), ImVec2(strip.right, strip.bottom), DARK_BOX);
    dl.AddLine(ImVec2(strip.left, strip.top), ImVec2(strip.right, strip.top), VIOLET, 1.0f);

    item_over(go, "tarn_upd");
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    request.open_link = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    const std::string text =
        notice.note.empty() ? fmt::format("ZT TARN {} is available · click to get it", notice.latest)
                            : fmt::format("ZT TARN {}: {} · click to get it", notice.latest, notice.note);
    const ImVec4 clip(go.left, go.top, go.right, go.bottom);
    draw_text(dl, tarn_sans(fonts, 11.0f), 11.0f, {go.left + 16.0f, go.centre().y}, Align::Left, VIOLET, text,
              &clip);

    item_over(hide, "tarn_upd_hide");
    request.hide = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    dl.AddRectFilled(ImVec2(hide.left, hide.top), ImVec2(hide.right, hide.bottom),
                     ImGui::IsItemHovered() ? BUTTON_HOVER : BUTTON_IDLE, 4.0f);
    draw_text(dl, tarn_sans(fonts, 10.5f), 10.5f, hide.centre(), Align::Centre, LIGHT_TEXT, "HIDE");
    return request;
}

}  // namespace

// [SECTION] Page

TarnLayout tarn_layout(const Rect& page) noexcept {
    TarnLayout layout;
    layout.list_panel = {page.left + 16.0f, page.top + 140.0f, page.left + 300.0f, page.bottom - 16.0f};
    const Rect g{page.left + 316.0f, page.top + 88.0f, page.right - 16.0f, page.top + 338.0f};
    layout.graph = g;
    constexpr float GAP = 10.0f;
    const float width = (g.width() - 2.0f * GAP) / 3.0f;
    for (int i = 0; i < 3; ++i) {
        const float left = g.left + static_cast<float>(i) * (width + GAP);
        layout.boxes[i] = {left, g.bottom + 24.0f, left + width, g.bottom + 52.0f};
    }
    return layout;
}

std::string headphone_hover_text(const HeadphoneModel& row) {
    return fmt::format("{} {}: measured by {}.", row.brand, row.model, row.source);
}

std::string tarn_help_text(std::string_view hover, std::int32_t hp, float preamp_db) {
    if (!hover.empty()) return std::string(hover);
    if (hp < 1)
        return "Search your headphones, click them, and ZT TARN undoes their coloring: too much bass, a "
               "harsh peak, "
               "a dull top. What you then hear is much closer to what is really in your mix.";
    return fmt::format(
        "Turned down {:.1f} dB inside so the correction can never clip. AMOUNT 100% = fully tarn. TILT +/- = "
        "a "
        "touch brighter or darker. Double-click a box to reset it.",
        0.0f - preamp_db);  // a preamp of 0 reads "0.0", not "-0.0"
}

NoticeRequest tarn_main_panel(const TarnFonts& fonts, TarnSetter& setter, TarnEditorState& state,
                              const Rect& page) {
    const TarnLayout layout = tarn_layout(page);
    header(fonts, setter, state, page);
    const std::string hover = chooser(fonts, setter, state, page, layout);
    graph(fonts, state, page, layout);

    TarnParams& p = *state.params;
    tarn_drag_box(fonts, setter, layout.boxes[0], p.amount, TarnParam::Amount, "AMOUNT", CYAN);
    tarn_drag_box(fonts, setter, layout.boxes[1], p.tilt, TarnParam::Tilt, "TILT", VIOLET);
    tarn_drag_box(fonts, setter, layout.boxes[2], p.out, TarnParam::Out, "OUTPUT", PINK);

    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Rect& g = layout.graph;
    const std::string help =
        tarn_help_text(hover, p.hp.value(), state.preamp_cell->load(std::memory_order_relaxed));
    draw_wrapped(dl, tarn_sans(fonts, 11.0f), 11.0f, {g.left, g.bottom + 66.0f}, g.width(), LIGHT_TEXT, help);
    ImFont* footer_font = tarn_sans(fonts, 10.0f);
    const float footer_height = wrapped_text_height(footer_font, 10.0f, g.width(), FOOTER_TEXT);
    draw_wrapped(dl, footer_font, 10.0f, {g.left, page.bottom - 16.0f - footer_height}, g.width(), DIM_TEXT,
                 FOOTER_TEXT);

    if (!state.notice) return {};
    return update_banner(fonts, *state.notice, page);
}

void tarn_editor_update(const TarnFonts& fonts, TarnSetter& setter, TarnEditorState& state) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, PAGE_BG);
    constexpr ImGuiWindowFlags CENTRAL = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;
    const bool visible = ImGui::Begin("##tarn_page", nullptr, CENTRAL);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    NoticeRequest request;
    if (visible) {
        const Rect page{viewport->Pos.x, viewport->Pos.y, viewport->Pos.x + viewport->Size.x,
                        viewport->Pos.y + viewport->Size.y};
        request = tarn_main_panel(fonts, setter, state, page);
    }
    ImGui::End();
    if (request.open_link) update::open_link(update::default_update_settings().customer_link);
    if (request.hide) {
        update::dismiss_update(tarn_product());
        state.notice.reset();
    }
}

}  // namespace tarn
