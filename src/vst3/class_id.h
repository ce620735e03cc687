#pragma once
// Class identifiers as the configured 32-digit text and as the 16 bytes a host sees. The text
// is read in COM byte order, as the VST3 SDK's GUID text rule does: the first 8 digits are a
// 32-bit number stored little-endian, the next 4 and the next 4 digits are 16-bit numbers
// stored little-endian, and the last 16 digits are 8 bytes stored in order.

#include <optional>
#include <string>
#include <string_view>

#include "vst3/abi/funknown.h"

namespace vst3wrap {

// The identifier of a 32-digit hexadecimal text (either case); none for anything else.
// [thread-safe]
[[nodiscard]] std::optional<vst3::Uid> class_id_from_text(std::string_view text) noexcept;

// The 32 upper-case digits that class_id_from_text reads back as `id`. [thread-safe]
[[nodiscard]] std::string class_id_text(const vst3::Uid& id);

}  // namespace vst3wrap
