#pragma once
// What the state tests share about a saved state: the version the saving product writes into the
// record, and the record's text without its length prefix.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keld/state/plugin_state.h"

namespace keld::test_state {

inline constexpr std::string_view SAVED_VERSION = "0.57.0";

inline std::string text_of(const std::vector<std::uint8_t>& stream) {
    return std::string(stream.begin() + STATE_LENGTH_BYTES, stream.end());
}

}  // namespace keld::test_state
