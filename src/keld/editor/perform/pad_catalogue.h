#pragma once
// The pad kit catalogue's ready-made kits of categories 1..10 (Ad-Libs .. Texture & Color) and
// the named pads they are made of: a pad name always stands for one effect and one set of knob
// values. Both tables are generated (scripts/perform/gen_pad_kits.py). No Dear ImGui here.
// [thread-safe] for everything below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "keld/records/pad_config.h"

namespace keld {

// A named pad: its effect and knobs, NaN where the effect's default holds.
struct NamedPad {
    std::string_view name;
    std::uint64_t effect = 0;
    float a = 0.0f, b = 0.0f, c = 0.0f;
};

// One pad of a catalogue row: name (empty for an unnamed pad), effect, knobs (NaN: the effect's
// default), colour.
struct CatalogueEntry {
    std::string_view name;
    std::uint64_t effect = 0;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    std::uint8_t color = 0;
};

struct CatalogueRow {
    std::string_view name;
    std::uint8_t category = 0;  // 0..9, shown as kit category 1..10
    std::array<CatalogueEntry, 8> pads;
};

inline constexpr std::size_t NAMED_PAD_COUNT = 101;
inline constexpr std::size_t CATALOGUE_ROW_COUNT = 110;

extern const std::array<NamedPad, NAMED_PAD_COUNT> NAMED_PADS;
extern const std::array<CatalogueRow, CATALOGUE_ROW_COUNT> CATALOGUE_ROWS;

// The named pad called `name`, if any.
[[nodiscard]] const NamedPad* find_named_pad(std::string_view name) noexcept;

// The row's eight pads: the effect's defaults where a stored knob is not finite, mix 1.0, name
// and colour as stored.
[[nodiscard]] std::vector<PadConfig> pads_from_catalogue_row(const CatalogueRow& row);

}  // namespace keld
