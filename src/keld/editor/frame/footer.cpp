#include "keld/editor/frame/footer.h"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>

#include "keld/editor/core/chain_order_edit.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/descriptor.h"
#include "update/open_link.h"

namespace keld {

namespace {

constexpr FitFont FOOTER_FONT{FontFamily::Proportional, 11.5f};
constexpr FitFont HIDE_FONT{FontFamily::Proportional, 10.5f};
constexpr std::string_view SOLO_PREFIX = "SOLO ";
constexpr std::string_view ELLIPSIS = "\u2026";

std::size_t char_count(std::string_view text) noexcept {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string update_text(const update::PendingUpdate& notice) {
    if (notice.note.empty())
        return fmt::format("ZT KELD {} is available. Click here to get it from My purchases.", notice.latest);
    return fmt::format("ZT KELD {} is available: {}  \u00b7  Click here to get it from My purchases.",
                       notice.latest, notice.note);
}

}  // namespace

FooterLine footer_line(const EditorState& state) {
    if (!state.hint.empty()) return {state.hint, FooterKind::Hint};
    const std::uint64_t solo = state.shared->solo_mask.load(std::memory_order_relaxed);
    if (state.update_notice && solo == 0) return {update_text(*state.update_notice), FooterKind::Update};
    if (solo != 0)
        return {fmt::format(
                    "SOLO {}: you hear only the soloed section(s). Click SOLO again to hear the full chain.",
                    solo_section_names(solo)),
                FooterKind::Solo};
    return {fmt::format("ZT KELD v{} \u00b7 Quillmoor Keld \u00b7 chain: {}", KELD_VERSION,
                        chain_order_text(*state.shared)),
            FooterKind::Product};
}

std::string cut_footer_text(std::string text, float available, float text_width) {
    if (!(text_width > available)) return text;
    const double fit = std::floor(static_cast<double>(available) * static_cast<double>(char_count(text)) /
                                  static_cast<double>(text_width));
    const auto n = static_cast<std::size_t>(std::max(fit - 2.0, 0.0));
    std::string cut = truncate_chars(text, n);
    cut.append(ELLIPSIS);
    return cut;
}

ThemeSlot footer_color(std::string_view shown, FooterKind kind) noexcept {
    if (shown.size() >= SOLO_PREFIX.size() && shown.starts_with(SOLO_PREFIX)) return HIGHLIGHT;
    return kind == FooterKind::Update ? ACCENT_2 : TEXT_DIM;
}

FooterAction draw_footer(const Ui& ui, EditorState& state, const ControlRect& w) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    FooterLine line = footer_line(state);
    const float available = (w.x1 - 14) - (w.x0 + 14);
    const float width = painter.measure.measure(line.text, FOOTER_FONT).w;
    const std::string shown = cut_footer_text(std::move(line.text), available, width);
    painter_fit_text(painter, w.x0 + 14, w.y1 - 16, {0, 1}, shown, FOOTER_FONT,
                     theme[footer_color(shown, line.kind)]);
    if (line.kind != FooterKind::Update) return FooterAction::None;

    const ControlRect hide{w.x1 - 60, w.y1 - 26, w.x1 - 14, w.y1 - 6};
    const ControlResponse r = control_response(combine_id(area_id(), "upd_hide"), hide, Sense::Click);
    painter_fit_text(painter, hide.cx(), hide.cy(), {1, 1}, "HIDE", HIDE_FONT,
                     theme[r.hovered ? TEXT : TEXT_DIM]);
    if (r.clicked) return FooterAction::HideUpdate;
    const ControlRect go{w.x0 + 14, w.y1 - 26, w.x1 - 60, w.y1 - 6};
    const ControlResponse link = control_response(combine_id(area_id(), "upd_go"), go, Sense::Click);
    if (link.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return link.clicked ? FooterAction::OpenUpdateLink : FooterAction::None;
}

void apply_footer_action(EditorState& state, FooterAction action) {
    switch (action) {
        case FooterAction::HideUpdate:
            update::dismiss_update(keld_update_product());
            state.update_notice.reset();
            break;
        case FooterAction::OpenUpdateLink:
            update::open_link(update::default_update_settings().customer_link);
            break;
        case FooterAction::None:
            break;
    }
}

}  // namespace keld
