#include "keld/editor/visuals/visual_panel.h"

#include "keld/editor/core/editor_state.h"
#include "keld/editor/visuals/cleanup_visual_view.h"
#include "keld/editor/visuals/dynamics_visual_view.h"
#include "keld/editor/visuals/eq_visual_view.h"
#include "keld/editor/visuals/tone_visual_view.h"

namespace keld {

namespace {

// By tab number. The selector values are the audio side's tap points (3 is never written here;
// the MIXER page writes 9).
constexpr std::array<VisualTab, VISUAL_TAB_COUNT> VISUAL_TABS{{
    {0, cleanup_visual_view},  // CLEANUP
    {1, eq_visual_view},       // EQ
    {2, dynamics_view},        // DYNAMICS
    {-1, nullptr},             // TUNE: harmony notes, harmony flag off
    {-1, nullptr},             // HARMONY: harmony notes, harmony flag on
    {4, tone_visual_view},     // TONE
    {5, nullptr},              // FX: FX WAVEFORM and WHAT'S MOVING
    {6, nullptr},              // RACK: RACK ACTIVITY and RACK IN/OUT
    {7, nullptr},              // DOUBLER: DOUBLE VOICES
    {-1, nullptr},             // DELAY: echo view
    {-1, nullptr},             // REVERB: REVERB TAILS
    {8, nullptr},              // IMAGER: STEREO IMAGE
}};

}  // namespace

std::optional<std::int64_t> visual_selector_for_tab(std::uint8_t tab) noexcept {
    if (tab >= VISUAL_TAB_COUNT) return std::nullopt;
    return VISUAL_TABS[tab].selector;
}

void visual_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const std::uint8_t tab = state.selected_tab;
    if (tab >= VISUAL_TAB_COUNT || !(rect.height() >= VISUAL_PANEL_MIN_HEIGHT)) return;
    const VisualTab& row = VISUAL_TABS[tab];
    state.shared->take->visual_selector.store(row.selector, std::memory_order_relaxed);
    if (row.view) row.view(ui, setter, state, rect);
}

}  // namespace keld
