#include "keld/editor/frame/full_view.h"

#include "keld/editor/frame/header_layout.h"
#include "keld/editor/frame/page_key.h"
#include "keld/editor/frame/page_model.h"
#include "keld/editor/frame/scene_bar.h"
#include "keld/editor/frame/settings_page.h"
#include "keld/editor/presets/history_page.h"
#include "keld/editor/toolkit/custom_colors_page.h"

namespace keld {

namespace {

void draw_full_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& middle) {
    const FullViewLayout view = full_view_layout(middle);
    state.pitch_rect = view.pitch;
    state.scene_bar_rect = view.scene_bar;
    state.tab_bar_rect = view.tab_bar;
    state.tab_strip_rect = view.tab_strip;
    state.section_rect = view.section;
    set_page_key(ui, FULL_VIEW_PAGE_KEY);
    scene_page_bar(ui, setter, state, view.scene_bar);
}

void draw_page(const Ui& ui, HostSetter& setter, EditorState& state, Page page, const ControlRect& middle) {
    set_page_key(ui, page_key(page));
    switch (page) {
        case Page::CustomColors:
            custom_colors_panel(ui, state, middle);
            break;
        case Page::Settings:
            settings_page(ui, setter, state, middle);
            break;
        case Page::History:
            history_page(ui, setter, state, middle);
            break;
        default:
            break;
    }
}

}  // namespace

void draw_middle_area(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& middle) {
    // The audio side measures the CPU shares while an editor frame asks for them.
    state.shared->cpu_probe.store(1, std::memory_order_relaxed);
    if (const std::optional<Page> page = resolve_pages(state))
        draw_page(ui, setter, state, *page, middle);
    else
        draw_full_view(ui, setter, state, middle);
    set_page_key(ui, 0);
}

}  // namespace keld
