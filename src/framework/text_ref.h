#pragma once
// A text of a generated table as an offset and a length into the table's one block of texts
// (scripts/generated_file.py, TextBlock). Rows keep these instead of pointers: in a shared object
// every pointer in static data costs a 24-byte load-time relocation besides its own 8 bytes.

#include <cstdint>
#include <string_view>

namespace fw {

struct TextRef {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
};

// The text of `ref` in `block`; `block` is the table's own.
[[nodiscard]] constexpr std::string_view text_at(std::string_view block, TextRef ref) noexcept {
    return block.substr(ref.at, ref.size);
}

}  // namespace fw
