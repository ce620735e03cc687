#include "keld/editor/visuals/visual_panel.h"

#include "keld/editor/core/editor_state.h"
#include "keld/editor/visuals/cleanup_visual_view.h"
#include "keld/editor/visuals/doubler_visual_view.h"
#include "keld/editor/visuals/dynamics_visual_view.h"
#include "keld/editor/visuals/eq_visual_view.h"
#include "keld/editor/visuals/fx_rack_visual_view.h"
#include "keld/editor/visuals/harmony_notes_view.h"
#include "keld/editor/visuals/space_visual_view.h"
#include "keld/editor/visuals/stereo_image_view.h"
#include "keld/editor/visuals/tone_visual_view.h"

namespace keld {

namespace {

// By tab number. The selector values are the audio side's tap points (3 is never written here;
// the MIXER page writes 9).
constexpr std::array<VisualTab, VISUAL_TAB_COUNT> VISUAL_TABS{{
    {0, cleanup_visual_view},   // CLEANUP
    {1, eq_visual_view},        // EQ
    {2, dynamics_view},         // DYNAMICS
    {-1, pitch_visual_view},    // TUNE: harmony notes, harmony flag off
    {-1, harmony_visual_view},  // HARMONY: harmony notes, harmony flag on
    {4, tone_visual_view},      // TONE
    {5, fx_visual_view},        // FX: FX WAVEFORM and WHAT'S MOVING
    {6, rack_visual_view},      // RACK: RACK ACTIVITY and RACK IN/OUT
    {7, doubler_visual_view},   // DOUBLER: DOUBLE VOICES
    {-1, delay_visual_view},    // DELAY: echo view
    {-1, reverb_visual_view},   // REVERB: REVERB TAILS
    {8, stereo_image_view},     // IMAGER: STEREO IMAGE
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
    row.view(ui, setter, state, rect);
}

}  // namespace keld
