#include "keld/plugin/note_map.h"

#include <cstdint>

#include "keld/stages/tuner/scale_notes.h"

namespace keld {

NoteMap note_map(const ParamHandles& params) noexcept {
    const std::int32_t scale = params.integer(param_slot("scale"));
    if (scale == static_cast<std::int32_t>(CUSTOM_SCALE)) {
        NoteMap map{};
        for (std::size_t i = 0; i < map.size(); ++i) {
            map[i] = static_cast<std::uint8_t>(params.clamped(param_slot("n").at(i), NOTE_SNAP, NOTE_BYPASS));
        }
        return map;
    }
    // A negative scale is no scale of the table: past-the-table indices snap every class too.
    const std::uint64_t scale_index = scale < 0 ? SCALE_COUNT : static_cast<std::uint64_t>(scale);
    return scale_note_mask(params.index(param_slot("key")), scale_index);
}

}  // namespace keld
