#include "keld/editor/toolkit/value_entry.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <utility>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/toolkit/typed_value.h"
#include "platform/text.h"

namespace keld {

namespace {

constexpr float ENTRY_GROW_X = 4.0f, ENTRY_GROW_Y = 1.0f;
constexpr float ENTRY_ROUNDING = 4.0f;
constexpr float ENTRY_OUTLINE = 1.5f;
constexpr float ENTRY_TEXT_INSET = 4.0f;
constexpr std::size_t VALUE_ENTRY_MAX_BYTES = 255;

// A single-line edit of `text` over the box, in the given font; returns whether it holds the
// keyboard focus after this frame.
bool text_edit(const Ui& ui, std::uint64_t id, const ControlRect& box, const FitFont& font, std::string& text,
               bool take_focus) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const FontChoice choice = editor_font(ui.fonts, font.size, font.family == FontFamily::Monospace);
    if (choice.font != nullptr) ImGui::PushFont(choice.font);
    // Draw at the asked size: the window's font scale for this one item.
    const float old_scale = window->FontWindowScale;
    const float points = font.size * ui.fonts.font_scale;
    if (ImGui::GetFontSize() > 0.0f) ImGui::SetWindowFontScale(old_scale * points / ImGui::GetFontSize());

    const float pad_y = std::max(0.0f, (box.height() - ImGui::GetFontSize()) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ENTRY_TEXT_INSET, pad_y));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(current_palette()[TEXT]));
    const ImVec2 cursor = window->DC.CursorPos;
    ImGui::SetCursorScreenPos(ImVec2(box.x0, box.y0));
    ImGui::SetNextItemWidth(box.width());
    ImGui::PushOverrideID(static_cast<ImGuiID>(id));
    if (take_focus) ImGui::SetKeyboardFocusHere(0);
    // A typed value is short: the edit holds at most VALUE_ENTRY_MAX_BYTES.
    std::array<char, VALUE_ENTRY_MAX_BYTES + 1> buffer{};
    text.copy(buffer.data(), std::min(text.size(), VALUE_ENTRY_MAX_BYTES));
    ImGui::InputText("##value_entry", buffer.data(), buffer.size(), ImGuiInputTextFlags_AutoSelectAll);
    text.assign(buffer.data());
    const bool active = ImGui::IsItemActive();
    ImGui::PopID();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
    ImGui::SetWindowFontScale(old_scale);
    if (choice.font != nullptr) ImGui::PopFont();
    // The box overlays the control: the layout continues where it was.
    window->DC.CursorPos = cursor;
    return active;
}

}  // namespace

void open_value_entry(EditorState& state, std::uint64_t id, const ParamRef& param) {
    const std::string text = value_text(param, param.param->unmodulated_normalized(), false);
    state.value_entry = ValueEntry{std::string{platform::trim_ascii_space(text)}, id, false};
}

ValueEntryOutcome value_entry_box(const Ui& ui, EditorState& state, std::uint64_t id, const ControlRect& rect,
                                  const FitFont& font) {
    ValueEntry& entry = state.value_entry;
    if (!entry.text) return {};
    if (entry.owner != id) return {};
    std::string text = std::move(*entry.text);
    entry.text.reset();
    const bool first_frame = !entry.focused;

    const ControlRect box{rect.x0 - ENTRY_GROW_X, rect.y0 - ENTRY_GROW_Y, rect.x1 + ENTRY_GROW_X,
                          rect.y1 + ENTRY_GROW_Y};
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(ImVec2(box.x0, box.y0), ImVec2(box.x1, box.y1), im_color(theme[SCREENS]),
                     ENTRY_ROUNDING);
    dl.AddRect(ImVec2(box.x0, box.y0), ImVec2(box.x1, box.y1), im_color(theme[ACCENT_1]), ENTRY_ROUNDING, 0,
               ENTRY_OUTLINE);
    const bool has_focus = text_edit(ui, id, box, font, text, first_frame);
    state.hint = VALUE_ENTRY_HINT;

    const ValueEntryKeys keys = value_entry_keys();
    if (keys.enter) return {ValueEntryOutcome::Confirmed, std::move(text)};
    if (!keys.escape && (first_frame || has_focus)) {
        entry = ValueEntry{std::move(text), id, true};
        return {ValueEntryOutcome::Editing, {}};
    }
    return {};
}

bool run_value_entry(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                     std::uint64_t id, const ControlRect& rect, const FitFont& font) {
    ValueEntryOutcome outcome = value_entry_box(ui, state, id, rect, font);
    if (outcome.kind == ValueEntryOutcome::Editing) return true;
    if (outcome.kind == ValueEntryOutcome::Confirmed) {
        if (const auto v = parse_typed_value(*param.param, outcome.text)) {
            push_undo_step(state);
            set_param_normalized(setter, param, *v);
        }
    }
    return false;
}

ValueEntryKeys value_entry_keys() {
    // The window shell applies its queued input before the frame starts, so reading it here
    // needs no lock of its own.
    const auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); };
    return {.enter = pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter),
            .escape = pressed(ImGuiKey_Escape)};
}

}  // namespace keld
