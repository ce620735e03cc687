#pragma once
// ZT TARN's state record as the host stores it: one compact JSON object
// {"fields": {"editor-state": "<its JSON text>"}, "params": {id: {"bool"|"i32"|"f32": value}},
// "version": "1.2.0"}, members in ascending key order. Loading reads the whole record first;
// a record that does not read changes nothing. Unknown ids, values of the wrong kind, unknown
// fields and an "editor-state" that does not read are passed over.

#include <cstdint>
#include <span>
#include <vector>

#include "tarn/tarn_params.h"

namespace tarn {

// [main-thread]
[[nodiscard]] std::vector<std::uint8_t> tarn_state_save(TarnParams& params);
// False, and nothing changed, when the bytes hold no record. [main-thread]
[[nodiscard]] bool tarn_state_load(TarnParams& params, std::span<const std::uint8_t> bytes);

}  // namespace tarn
