/*
 * Stands between the editor and the stored step grid: callers read a fixed 32-step copy, edit it,
 * compare it with the earlier copy and store a whole new list.
 */
#include "keld/editor/perform/arp_grid_field.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "keld/editor/core/editor_state.h"

namespace keld {

ArpGrid32 arp_grid_32(const std::vector<ArpStep>& grid) noexcept {
    ArpGrid32 out;
    // Filling comes first, so an 8-step grid ends with 24 filler steps.
    out.fill(ARP_FILLER_STEP);
    std::copy_n(grid.begin(), std::min(grid.size(), out.size()), out.begin());
    return out;
}

ArpGrid32 read_arp_grid(const EditorState& state) {
    if (const auto grid = instance_fields(state).arp_grid.read()) return arp_grid_32(*grid);
    return arp_grid_32(default_arp_grid());
}

// Taken by value: the swap copies no steps and leaves the old list in `grid`.
void replace_arp_grid(EditorState& state, std::vector<ArpStep> grid) {
    // The old list is freed after the lock is let go.
    if (auto writer = instance_fields(state).arp_grid.write()) writer->swap(grid);
}

bool arp_grid_changed(const ArpGrid32& before, const ArpGrid32& after) noexcept {
    for (std::size_t i = 0; i < before.size(); ++i) {
        const ArpStep& a = before[i];
        const ArpStep& b = after[i];
        if (std::isnan(a.vel) || std::isnan(b.vel) || a.on != b.on || a.vel != b.vel || a.oct != b.oct ||
            a.semi != b.semi || a.tie != b.tie || a.glide != b.glide)
            return true;
    }
    return false;
}

}  // namespace keld
