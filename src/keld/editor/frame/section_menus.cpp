/*
 * Draws the bodies of the two tab context menus and turns clicks into data that the tab bar acts
 * on afterwards. A body takes the title and the tab's state from an outcome struct, edits the
 * options inside that struct in place and sets its request fields; one options block serves both
 * menus. Only the hint text and the name being typed go straight into the editor state. A body has
 * to run inside a popup that is already open, because its action buttons close the current popup.
 */
#include "keld/editor/frame/section_menus.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "keld/editor/core/bulk_values.h"
#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/section_copy_labels.h"
#include "keld/records/note_names.h"

namespace keld {

namespace {

constexpr float SEPARATOR_SPACE = 6.0f;
constexpr float NAME_FIELD_WIDTH = 110.0f;
constexpr float SWATCH_SIZE = 16.0f;
constexpr float SWATCH_RADIUS = 6.0f;
constexpr float LEVEL_DB_MIN = -40.0f, LEVEL_DB_MAX = 6.0f, LEVEL_DB_STEP = 0.5f;
// The smallest level whose dB the slider shows: 20 log10(0.0001) = -80 dB.
constexpr float LEVEL_FLOOR = 0.0001f;
constexpr float LINE_DB_MIN = -60.0f, LINE_DB_MAX = 0.0f;
constexpr float LINE_NOTE_MIN = 36.0f, LINE_NOTE_MAX = 84.0f;
constexpr float TRIM_DB_MIN = -24.0f, TRIM_DB_MAX = 24.0f, TRIM_DB_STEP = 0.5f;

constexpr std::string_view MIDI_LEARN_ENTRY = "MIDI Learn\u2026 (link this tab to your controller)";
constexpr std::string_view DUPLICATE_HINT = "Adds a copy with these same settings";
constexpr std::string_view FREEZE_HINT =
    "FREEZE holds every knob of this copy where it is: modulation, macros, the morph pad, chain morph, "
    "scenes and randomize can't move it, and its panel is locked until you unfreeze it";

// Rounds to the nearest multiple of step, halves away from zero: with a step of 0.5, -3.3 gives
// -3.5 and 0.26 gives 0.5. The step must not be zero.
float snapped(float value, float step) noexcept {
    return std::round(value / step) * step;
}

// A horizontal line in the middle of 6 points of height across the menu.
void spaced_separator() {
    // The position is read before Dummy, which moves the cursor below the gap.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::Dummy(ImVec2(width, SEPARATOR_SPACE));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + SEPARATOR_SPACE / 2),
                                        ImVec2(at.x + width, at.y + SEPARATOR_SPACE / 2),
                                        ImGui::GetColorU32(ImGuiCol_Separator));
}

// A row of choices of which one is current; the index of the one clicked.
template <std::size_t N>
std::optional<std::size_t> choice_row(const std::array<std::string_view, N>& texts, std::size_t current) {
    // Stays empty in a frame without a click. A click on the current choice still returns its
    // index, so callers just store it again.
    std::optional<std::size_t> picked;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) ImGui::SameLine();
        const std::string label(texts[i]);
        const ImVec2 size = ImGui::CalcTextSize(label.c_str());
        // A Selectable closes its popup when clicked unless told otherwise; the flag keeps the
        // menu open for further changes. The size is that of the text, as the default would take
        // the full width and leave no room for the next choice on the line.
        if (ImGui::Selectable(label.c_str(), i == current, ImGuiSelectableFlags_DontClosePopups, size))
            picked = i;
    }
    return picked;
}

// A button; true when clicked, and the hint line while hovered.
bool entry(EditorState& state, std::string_view text, std::string_view hint = {}) {
    // Button wants a zero-terminated string, which a string_view does not promise, hence the copy.
    const std::string label(text);
    const bool clicked = ImGui::Button(label.c_str());
    if (!hint.empty() && ImGui::IsItemHovered()) state.hint = std::string(hint);
    return clicked;
}

void label(std::string_view text) {
    // Passing both ends avoids the need for a terminating zero, and a percent sign in the text is
    // not taken as a format.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

bool enter_pressed() {
    // The false switches off key repeat, so holding Enter counts once.
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

std::size_t copy_key(CopyView copy) noexcept {
    // Flat index with sections as rows and slots as columns. Both parts are clamped, so the result
    // stays below COPY_SLOTS * COPY_COUNT, and an out-of-range section or slot shares the entry of
    // the last one.
    return std::min<std::size_t>(copy.section, COPY_SLOTS - 1) * COPY_COUNT +
           std::min<std::size_t>(copy.slot, COPY_COUNT - 1);
}

}  // namespace

// [SECTION] Options and their texts

const FollowModeRow& follow_mode_row(std::uint8_t follow) noexcept {
    return FOLLOW_MODES[std::min<std::size_t>(follow, FOLLOW_MODES.size() - 1)];
}

// The line is replaced together with the mode because its unit depends on the mode: going from
// LOUD PARTS to HIGH NOTES turns -24 dB into note 64, where a leftover -24 would mean nothing as a
// note.
void pick_follow_mode(CopyOpt& options, FollowMode mode) noexcept {
    options.follow = static_cast<std::uint8_t>(mode);
    options.thresh = follow_mode_row(options.follow).line_on_pick;
}

std::string follow_line_label(const CopyOpt& options) {
    // A mode without a line also gets this text, but the editor draws no slider for it.
    if (follow_mode_row(options.follow).line != FollowLine::Note) return "line dB";
    // NaN is caught first, as clamp would let it through and lround has no defined result for it.
    // The clamp keeps the note within MIDI's 0 to 127; 60.4 becomes 60.
    const float note =
        std::isnan(options.thresh) ? 0.0f : std::clamp(std::round(options.thresh), 0.0f, 127.0f);
    return "line " + midi_note_name(std::lround(note));
}

// [SECTION] Options editor

void copy_options_editor(const Ui&, CopyOpt& options, std::string_view salt) {
    // Matched by the PopID at the end, so no early return may be added in between.
    ImGui::PushID(salt.data(), salt.data() + salt.size());

    constexpr std::array<std::string_view, 2> PARALLEL_TEXTS{"IN LINE", "PARALLEL"};
    if (const auto p = choice_row(PARALLEL_TEXTS, options.parallel ? 1 : 0)) options.parallel = *p == 1;

    if (options.parallel) {
        // The level is stored as a linear gain and shown in dB: 0.5 shows as -6.0. The floor keeps
        // log10 away from zero. The gain is written back only when the slider moves, so a stored 0
        // stays 0 until then; dragging to -6.1 snaps to -6 dB and stores about 0.501.
        float db = 20.0f * std::log10(std::max(options.level, LEVEL_FLOOR));
        if (ImGui::SliderFloat("parallel level dB", &db, LEVEL_DB_MIN, LEVEL_DB_MAX, "%.1f"))
            options.level = std::pow(10.0f, snapped(db, LEVEL_DB_STEP) / 20.0f);
    }

    label("works on");
    // A stored value past the last text highlights no choice and is kept until one is clicked.
    if (const auto c = choice_row(COPY_CHANNEL_TEXTS, options.chan))
        options.chan = static_cast<std::uint8_t>(*c);

    label("only when... (follow the voice or the beat)");
    const std::string current(follow_mode_row(options.follow).text);
    if (ImGui::BeginCombo("##follow", current.c_str())) {
        for (std::size_t m = 0; m < FOLLOW_MODES.size(); ++m) {
            const std::string text(FOLLOW_MODES[m].text);
            // The comparison uses the raw stored value, so one above 6 previews as the last mode
            // while no row in the list is marked.
            if (ImGui::Selectable(text.c_str(), m == options.follow))
                pick_follow_mode(options, static_cast<FollowMode>(m));
        }
        ImGui::EndCombo();
    }

    // The label changes with the note: "###line" keeps the slider's id.
    const FollowLine line = follow_mode_row(options.follow).line;
    // Built after the combo, so a mode picked in this frame already gets its own label and kind of
    // slider.
    const std::string line_label = follow_line_label(options) + "###line";
    // The sliders work on a copy. The stored line changes, rounded to a whole dB or note, only
    // when a slider is moved, so a fractional value is not altered by opening the menu.
    float thresh = options.thresh;
    if (line == FollowLine::Level &&
        ImGui::SliderFloat(line_label.c_str(), &thresh, LINE_DB_MIN, LINE_DB_MAX, "%.0f"))
        options.thresh = std::round(thresh);
    if (line == FollowLine::Note &&
        ImGui::SliderFloat(line_label.c_str(), &thresh, LINE_NOTE_MIN, LINE_NOTE_MAX, "%.0f"))
        options.thresh = std::round(thresh);

    ImGui::Checkbox("LEVEL MATCH (as loud out as in)", &options.auto_match);

    float trim = options.trim_db;
    // A width tied to the font size leaves room for the phase box on the same line and grows with
    // the text.
    ImGui::PushItemWidth(ImGui::GetFontSize() * 8.0f);
    if (ImGui::SliderFloat("TRIM dB", &trim, TRIM_DB_MIN, TRIM_DB_MAX, "%.1f"))
        options.trim_db = snapped(trim, TRIM_DB_STEP);
    ImGui::PopItemWidth();
    ImGui::SameLine();
    ImGui::Checkbox("PHASE \u00d8", &options.invert);

    ImGui::PopID();
}

// [SECTION] Section tab menu

void section_tab_menu(const Ui& ui, EditorState& state, SectionMenuOutcome& outcome) {
    label(outcome.title);
    // Only a flag is set here; the tab bar knows the tab's id and registers it for learning once
    // the popup has ended.
    if (entry(state, MIDI_LEARN_ENTRY)) {
        outcome.midi_learn = true;
        ImGui::CloseCurrentPopup();
    }
    if (outcome.has_options) {
        spaced_separator();
        // The title in the salt gives each section's widgets their own ids.
        copy_options_editor(ui, outcome.options, fmt::format("secopts/{}", outcome.title));
        spaced_separator();
    }
    // A section without a copy index gets no Duplicate entry. The request copies the main section,
    // so its slot is a 0 that nobody reads.
    if (outcome.duplicate_target &&
        entry(state, fmt::format("Duplicate {}", outcome.title), DUPLICATE_HINT)) {
        outcome.duplicate = DuplicateRequest{*outcome.duplicate_target, false, 0};
        ImGui::CloseCurrentPopup();
    }
    if (entry(state, outcome.chain_locked ? "Unlock the order" : "Lock the order")) {
        outcome.toggle_lock = true;
        ImGui::CloseCurrentPopup();
    }
}

// [SECTION] Copy tab menu

void copy_tab_menu(const Ui& ui, EditorState& state, CopyMenuOutcome& outcome) {
    const CopyView copy = outcome.copy;
    label(outcome.title);
    if (entry(state, MIDI_LEARN_ENTRY)) {
        outcome.midi_learn = true;
        ImGui::CloseCurrentPopup();
    }
    spaced_separator();
    copy_options_editor(ui, outcome.options, fmt::format("copyopts/{}/{}", copy.section, copy.slot));
    spaced_separator();

    // Name row: Enter commits the text.
    std::optional<std::string>& kept = state.copy_name_texts[copy_key(copy)];
    // The title fills the field only while no text is kept for this copy; after that the kept text
    // wins, even if the title differs.
    std::string text = kept ? *kept : std::string(outcome.title);
    ImGui::PushID(fmt::format("copyname/{}/{}", copy.section, copy.slot).c_str());
    label("name");
    ImGui::SameLine();
    ImGui::PushItemWidth(NAME_FIELD_WIDTH);
    ImGui::InputText("##name", &text);
    ImGui::PopItemWidth();
    // IsItemDeactivated refers to the last widget, so this must follow the text field with no
    // other widget between. Clicking elsewhere also ends the editing, and the Enter test keeps
    // that from renaming the copy.
    if (ImGui::IsItemDeactivated() && enter_pressed())
        outcome.rename = CopyRenameRequest{text, KEEP_COPY_COLOUR};

    // Colour row: a swatch commits the text in the field with its colour.
    const Theme theme = current_palette();
    for (std::uint8_t j = 0; j < COPY_COLOURS.size(); ++j) {
        if (j > 0) ImGui::SameLine(0.0f, 0.0f);
        const ControlResponse swatch = allocate_response(SWATCH_SIZE, SWATCH_SIZE, Sense::Click);
        const CopyColour c = COPY_COLOURS[j];
        // Swatch 0 means no colour of its own and shows the accent that the tab bar uses for
        // uncoloured copies.
        const Rgba fill = j == 0 ? theme[ACCENT_3] : Rgba{c.r, c.g, c.b, 255};
        ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(swatch.rect.cx(), swatch.rect.cy()), SWATCH_RADIUS,
                                                    im_color(fill));
        // Takes the text as it stands, committed with Enter or not, and replaces a rename request
        // made above in the same frame.
        if (swatch.clicked) outcome.rename = CopyRenameRequest{text, j};
    }
    ImGui::PopID();
    // Done in each frame the menu is drawn, so unfinished typing is kept too. It must come after
    // the field and the swatches, since the move leaves text unusable.
    kept = std::move(text);
    spaced_separator();

    if (entry(state, fmt::format("Duplicate {}", outcome.title))) {
        outcome.duplicate = DuplicateRequest{copy.section, true, copy.slot};
        ImGui::CloseCurrentPopup();
    }
    if (entry(state, fmt::format("Reset {} to INIT", outcome.title))) {
        outcome.reset = copy;
        ImGui::CloseCurrentPopup();
    }
    // The frozen state only picks the wording; the request is a toggle either way.
    const bool frozen = is_copy_frozen(state, copy.section, copy.slot);
    if (entry(state, fmt::format("{} {}", frozen ? "Unfreeze" : "Freeze", outcome.title), FREEZE_HINT)) {
        outcome.freeze_toggle = copy;
        ImGui::CloseCurrentPopup();
    }
    if (entry(state, fmt::format("Delete {}", outcome.title))) {
        // A position in the list of copies, not a section and slot, so it holds only as long as
        // that list keeps its order.
        outcome.remove = outcome.copy_index;
        ImGui::CloseCurrentPopup();
    }
}

}  // namespace keld
