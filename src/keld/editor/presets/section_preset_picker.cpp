/*
 * Draws a section's preset picker and carries out what its popup reports. Each frame it fetches
 * the section's cached lists, finds the current position in them, draws the arrows and the main
 * button, and then either applies an arrow's step or shows the popup. The popup only fills a
 * SectionBrowserIo; once its window has ended, the picker stores tab and search text, saves if
 * asked, and performs the action. The open flag and the tab pass from frame to frame through
 * toolkit memory, the search text through the list cache in the editor state.
 */
#include "keld/editor/presets/section_preset_picker.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/presets/section_preset_actions.h"
#include "keld/editor/presets/section_preset_browser.h"
#include "keld/editor/toolkit/buttons.h"
#include "platform/text.h"

namespace keld {

namespace {

constexpr float ARROW_W = 22.0f, MAIN_INSET = 26.0f;
constexpr float POPUP_MAX_W = 760.0f, POPUP_MAX_H = 540.0f, POPUP_SIDE = 6.0f, POPUP_BELOW_TOP = 70.0f;
constexpr float POPUP_SPARE_W = 12.0f, POPUP_SPARE_H = 110.0f;

// True in the frame a button goes down, for any mouse button, so a right or middle press outside
// the popup closes it too.
bool any_pressed() {
    for (ImGuiMouseButton b = 0; b < ImGuiMouseButton_COUNT; ++b)
        if (ImGui::IsMouseClicked(b)) return true;
    return false;
}

// Applies list entry `position` (INIT, a factory item or a user entry).
void apply_entry(HostSetter& setter, EditorState& state, std::string_view title,
                 const SectionPresetEntry& entry, std::size_t position) {
    // `user` is tested first; an entry with neither a user index nor an item is INIT, applied as a
    // factory preset with no values.
    if (entry.user)
        apply_user_section_preset(setter, state, title, *entry.user, position);
    else if (entry.item != nullptr)
        apply_factory_section_preset(setter, state, title, entry.item->name, entry.item->pairs, position);
    else
        apply_factory_section_preset(setter, state, title, SECTION_INIT_NAME, {}, position);
}

// Performs what the popup asked for; returns whether the popup closes.
bool perform(HostSetter& setter, EditorState& state, std::string_view title, const SectionPresetLists& lists,
             const SectionPresetAction& action) {
    switch (action.kind) {
        case SectionPresetAction::Kind::None:
            return false;
        case SectionPresetAction::Kind::ApplyFactory: {
            const std::string_view name = action.item != nullptr ? action.item->name : SECTION_INIT_NAME;
            // INIT stands at position 0 of the list. A factory item is looked up by its name, and
            // 0 also serves when the lookup finds nothing.
            const std::size_t position =
                action.item == nullptr
                    ? 0
                    : section_entry_position(lists.list, state.section_presets, name, true).value_or(0);
            apply_entry(setter, state, title, {action.item, std::nullopt}, position);
            return true;
        }
        case SectionPresetAction::Kind::ApplyUser: {
            // Compared as optionals, so factory entries, whose `user` is empty, match no index. If
            // the index is not listed, the position becomes the list's size, which the picker
            // reads as no position.
            const auto at =
                std::ranges::find(lists.list, std::optional(action.index), &SectionPresetEntry::user);
            const auto position = static_cast<std::size_t>(at - lists.list.begin());
            apply_user_section_preset(setter, state, title, action.index, position);
            return true;
        }
        case SectionPresetAction::Kind::DeleteUser:
            delete_user_section_preset(state, action.index);
            // Deleting keeps the popup open, unlike both applies, so several presets can be
            // removed in a row.
            return false;
    }
    return false;
}

}  // namespace

// The reference stays good while other sections are added, since map nodes do not move, but a
// later call for the same title may rebuild the lists behind it.
const SectionPresetListsCache::Section& section_preset_lists_for(EditorState& state, std::string_view title,
                                                                 std::span<const SectionPresetGroup> groups) {
    if (!state.section_preset_lists) state.section_preset_lists = std::make_shared<SectionPresetListsCache>();
    auto& sections = state.section_preset_lists->sections;
    auto it = sections.find(title);
    if (it == sections.end())
        it = sections.emplace(std::string(title), SectionPresetListsCache::Section{}).first;
    SectionPresetListsCache::Section& s = it->second;
    // Only DYNAMICS depends on the page. The others use 0, so turning the page does not rebuild
    // their lists.
    const std::uint8_t page = title == "DYNAMICS" ? state.dynamics_page : 0;
    // Groups are compared by address and length, not by content. The last test makes a new, still
    // empty section count as stale whatever its other fields hold.
    const bool fresh = s.stored_changes == state.section_presets_changes &&
                       s.stored_size == state.section_presets.size() && s.dynamics_page == page &&
                       s.groups.data() == groups.data() && s.groups.size() == groups.size() &&
                       !s.lists.list.empty();
    if (fresh) return s;
    // `search` is left alone, so the typed text survives a rebuild.
    s.groups = groups;
    s.dynamics_page = page;
    s.stored_changes = state.section_presets_changes;
    s.stored_size = state.section_presets.size();
    s.lists = section_preset_lists(groups, state.section_presets, title, page);
    s.user_sorted = section_user_presets_sorted(state.section_presets, title);
    return s;
}

std::optional<std::string> section_preset_name(const EditorState& state, std::string_view title) {
    const auto names = state.params->fields.section_names.read();
    if (!names) return std::nullopt;
    const auto it =
        std::ranges::find_if(*names, [&](const SectionName& e) { return std::get<0>(e) == title; });
    // The name is copied out, so the result does not depend on `names`, which ends with this
    // function.
    return it != names->end() ? std::optional(std::get<1>(*it)) : std::nullopt;
}

std::optional<std::size_t> section_preset_position(const EditorState& state, std::string_view title,
                                                   const SectionPresetLists& lists) {
    // Returned as remembered, without a check against `lists`; the caller has to compare it with
    // the list's size.
    if (const auto it = state.section_preset_positions.find(title);
        it != state.section_preset_positions.end())
        return it->second;
    const std::optional<std::string> name = section_preset_name(state, title);
    if (!name) return std::nullopt;
    return section_entry_position(lists.list, state.section_presets, *name, false);
}

ControlRect section_preset_popup_rect(const ControlRect& screen) noexcept {
    const float w = std::min(screen.width() - POPUP_SPARE_W, POPUP_MAX_W);
    const float h = std::min(screen.height() - POPUP_SPARE_H, POPUP_MAX_H);
    // A 1000 x 700 screen at the origin gives 760 x 540 at x 120, y 70. At 600 wide the popup is
    // 588 wide and starts at 6, so the 12 spare points become 6 on each side.
    const float left = std::max(screen.x0 + POPUP_SIDE, screen.cx() - w / 2);
    const float top = screen.y0 + POPUP_BELOW_TOP;
    return {left, top, left + w, top + h};
}

void section_preset_picker(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                           std::string_view title) {
    const std::span<const SectionPresetGroup> groups = factory_section_presets(title);
    if (groups.empty()) return;
    const SectionPresetListsCache::Section& cached = section_preset_lists_for(state, title, groups);
    const SectionPresetLists& lists = cached.lists;
    const Theme theme = current_palette();
    ImGuiStorage& memory = toolkit_memory();
    // Starts from 0 and not from the current area, so the key depends on the title alone.
    const ImGuiID open_key = combine_id(combine_id(0, "charpick"), title);
    const ImGuiID tab_key = combine_id(open_key, "grp");
    bool open = memory.GetBool(open_key, false);

    const std::optional<std::string> current = section_preset_name(state, title);
    // A remembered position may lie past a list that has shrunk since: then there is none.
    const std::size_t n = lists.list.size();
    // Having no position becomes n, so one comparison below covers both this and a remembered
    // position past the end.
    const std::size_t position = section_preset_position(state, title, lists).value_or(n);
    const bool placed = position < n;
    const std::string lower_title = platform::ascii_lower(title);

    std::optional<std::size_t> step_to;
    for (const int step : {-1, 1}) {
        const ControlRect r = step < 0 ? ControlRect{rect.x0, rect.y0, rect.x0 + ARROW_W, rect.y1}
                                       : ControlRect{rect.x1 - ARROW_W, rect.y0, rect.x1, rect.y1};
        // The steps wrap; with no position ◀ goes to the last entry and ▶ to INIT.
        const std::size_t target = placed ? (position + (step < 0 ? n - 1 : 1)) % n : (step < 0 ? n - 1 : 0);
        const ControlResponse arrow = button_at(ui, r, step < 0 ? "\u25c0" : "\u25b6", false, Rgba{});
        if (arrow.hovered)
            state.hint =
                fmt::format("{} {} preset: \"{}\" ({} of {})", step < 0 ? "Previous" : "Next", lower_title,
                            section_entry_name(lists.list[target], state.section_presets), target + 1, n);
        // Only noted here and applied after the main button, so the whole row is drawn from one
        // state.
        if (arrow.clicked) step_to = target;
    }
    const ControlResponse main = button_at(ui, {rect.x0 + MAIN_INSET, rect.y0, rect.x1 - MAIN_INSET, rect.y1},
                                           current.value_or("PRESETS"), open, theme[ACCENT_3]);
    if (main.hovered)
        state.hint = current ? fmt::format(
                                   "{} preset in use: \"{}\". Click to pick another, or use the arrows to "
                                   "step through them.",
                                   lower_title, *current)
                             : fmt::format(
                                   "{} presets: sounds for just this section, without changing the rest of "
                                   "your chain. Save your own here too.",
                                   title);
    if (main.clicked) open = !open;
    if (step_to) apply_entry(setter, state, title, lists.list[*step_to], *step_to);

    if (open && !step_to) {
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        const ControlRect screen{viewport->Pos.x, viewport->Pos.y, viewport->Pos.x + viewport->Size.x,
                                 viewport->Pos.y + viewport->Size.y};
        const ControlRect popup = section_preset_popup_rect(screen);
        // Clamped because the category list can be shorter than when the tab was stored: with 5
        // categories the tabs run from 0 to 6, and a stored 9 becomes 6.
        std::size_t tab = std::min<std::size_t>(
            static_cast<std::size_t>(std::max(memory.GetInt(tab_key, 0), 0)), lists.categories.size() + 1);
        // The cache is const here, so the field edits a copy that is written back after the window
        // ends.
        std::string search = cached.search;
        SectionBrowserIo io{tab, search, state.section_preset_name_text, state.hint};
        // The view holds a view of the name: the string must outlive it.
        const std::string current_name = current.value_or("");
        const SectionBrowserView view{
            title,       lists.factory_count, lists.categories, cached.user_sorted, state.section_presets,
            current_name};

        // Position and size apply to the next Begin, so both have to be set before it.
        ImGui::SetNextWindowPos(v2(popup.x0, popup.y0));
        ImGui::SetNextWindowSize(v2(popup.width(), popup.height()));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0.0f, 0.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        ImGui::Begin("##secpresets", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
        // Begin has taken padding and border by now; popping here keeps the zero values from
        // reaching anything drawn inside.
        ImGui::PopStyleVar(2);
        // Repeated each frame, so that other windows do not end up on top. It changes the display
        // order, not the focus.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        section_preset_browser(ui, popup, view, io);
        ImGui::End();

        memory.SetInt(tab_key, static_cast<int>(tab));
        // The entry exists, since section_preset_lists_for made it earlier in this call.
        state.section_preset_lists->sections.find(title)->second.search = std::move(search);
        if (io.save) save_section_preset(state, title);
        const bool acted = io.action.kind != SectionPresetAction::Kind::None;
        // perform stands first on purpose: with io.close in front, the short circuit would skip an
        // action reported in the same frame.
        if (perform(setter, state, title, lists, io.action) || io.close) open = false;
        // A press outside closes the popup. The main button is left out because it toggles `open`
        // itself, and the same press would work against that toggle here.
        if (!acted && open && any_pressed() && !main.hovered && ImGui::IsMousePosValid() &&
            !popup.contains(ImGui::GetIO().MousePos))
            open = false;
    } else if (step_to) {
        open = false;  // an arrow's apply closes the popup
    }
    memory.SetBool(open_key, open);
}

}  // namespace keld
