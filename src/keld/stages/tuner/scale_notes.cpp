/*
 * Rotates a scale's root-relative flags into a note map indexed from C; the compile-time length
 * check keeps the flag reads in bounds.
 */
#include "keld/stages/tuner/scale_notes.h"

namespace keld {

namespace {

constexpr bool all_rows_have_twelve_flags() {
    for (const ScaleRow& row : SCALES) {
        if (row.flags.size() != 12) return false;
    }
    return true;
}
static_assert(all_rows_have_twelve_flags());

}  // namespace

std::array<std::uint8_t, 12> scale_note_mask(std::uint64_t root, std::uint64_t scale) noexcept {
    std::array<std::uint8_t, 12> mask{};
    if (scale == CUSTOM_SCALE || scale >= SCALE_COUNT) return mask;
    mask.fill(1);
    const std::string_view flags = SCALES[scale].flags;
    for (std::size_t i = 0; i < 12; ++i) {
        // Reducing root first keeps the sum from wrapping; root 9 with i = 3 gives class 0.
        if (flags[i] == '1') mask[(root % 12 + i) % 12] = 0;
    }
    return mask;
}

}  // namespace keld
