#include "keld/editor/frame/full_view.h"

#include "keld/editor/core/page_key.h"
#include "keld/editor/frame/assist_panel.h"
#include "keld/editor/frame/copy_view_swap.h"
#include "keld/editor/frame/header_layout.h"
#include "keld/editor/frame/match_page.h"
#include "keld/editor/frame/page_model.h"
#include "keld/editor/frame/pitch_strip.h"
#include "keld/editor/frame/scene_bar.h"
#include "keld/editor/frame/settings_page.h"
#include "keld/editor/frame/tab_bar.h"
#include "keld/editor/modulation/macro_editor.h"
#include "keld/editor/modulation/modulation_panel.h"
#include "keld/editor/panels/perform_page.h"
#include "keld/editor/panels/quick_view.h"
#include "keld/editor/panels/section_panel_frame.h"
#include "keld/editor/perform/morph_drag.h"
#include "keld/editor/perform/quick_actions.h"
#include "keld/editor/presets/history_page.h"
#include "keld/editor/presets/presets_page.h"
#include "keld/editor/toolkit/custom_colors_page.h"
#include "keld/editor/visuals/mixer_page.h"

namespace keld {

namespace {

// The tab bar is drawn under page key 0, like the header; `tab_clicked` says whether a tab was
// picked in it this frame.
bool draw_tab_bar(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    set_page_key(ui, 0);
    state.tab_clicked = false;
    tab_bar(ui, setter, state, rect);
    return state.tab_clicked;
}

// The open section of the selected tab, as the copy the copy view names while it belongs to that
// tab; the copy's parameter set is put back even when the panel fails.
void draw_open_section(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const std::optional<CopyView> copy = copy_to_draw(state);
    set_page_key(ui, section_page_key(state.selected_tab, copy));
    if (copy) {
        const CopyViewSwap swap(state, *copy);
        section_panel_frame(ui, setter, state, rect);
    } else {
        section_panel_frame(ui, setter, state, rect);
    }
}

void draw_full_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& middle) {
    const FullViewLayout view = full_view_layout(middle);
    state.pitch_rect = view.pitch;
    state.scene_bar_rect = view.scene_bar;
    state.tab_bar_rect = view.tab_bar;
    state.tab_strip_rect = view.tab_strip;
    state.section_rect = view.section;
    set_page_key(ui, FULL_VIEW_PAGE_KEY);
    pitch_view(ui, setter, state, view.pitch);
    scene_page_bar(ui, setter, state, view.scene_bar);
    quick_view_toggle(ui, state, view.quick_toggle);
    // Picking a tab leaves the QUICK view.
    if (draw_tab_bar(ui, setter, state, view.tab_bar)) state.quick_view = false;
    if (state.quick_view) {
        set_page_key(ui, QUICK_VIEW_PAGE_KEY);
        quick_view(ui, setter, state, view.section);
    } else {
        draw_open_section(ui, setter, state, view.section);
    }
}

// PERFORM keeps the section tabs above the page: picking one leaves PERFORM for that section in
// the full view from the next frame, with a way back.
void draw_perform(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& middle) {
    if (draw_tab_bar(ui, setter, state, perform_tab_bar_rect(middle))) {
        state.perform_open = false;
        state.back_to_perform = true;
    }
    set_page_key(ui, page_key(Page::Perform));
    perform_page(ui, setter, state, perform_page_rect(middle));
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
        case Page::Presets:
            presets_panel(ui, setter, state, middle);
            break;
        case Page::Assist:
            assist_panel(ui, setter, state, middle);
            break;
        case Page::History:
            history_page(ui, setter, state, middle);
            break;
        case Page::Mixer:
            mixer_page(ui, setter, state, middle);
            break;
        case Page::Perform:
            draw_perform(ui, setter, state, middle);
            break;
        case Page::Macros:
            macro_editor(ui, state, middle);
            break;
        case Page::Modulation:
            modulation_panel(ui, setter, state, middle);
            break;
        case Page::Match:
            match_page(ui, setter, state, middle);
            break;
        default:
            break;
    }
}

}  // namespace

void draw_middle_area(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& middle) {
    // The audio side measures the CPU shares while an editor frame asks for them.
    state.shared->cpu_probe.store(1, std::memory_order_relaxed);
    // BUILD HOOK's store counts drawn frames, whatever page is shown.
    store_hook_scene_when_due(state);
    // No visual tap unless the page or panel on show asks for one this frame.
    state.shared->take->visual_selector.store(-1, std::memory_order_relaxed);
    const std::optional<Page> page = resolve_pages(state);
    // A dot drag or a held pad never outlives the page that plays it.
    if (page != Page::Perform) end_perform_gestures(state, setter);
    if (page)
        draw_page(ui, setter, state, *page, middle);
    else
        draw_full_view(ui, setter, state, middle);
    set_page_key(ui, 0);
}

}  // namespace keld
