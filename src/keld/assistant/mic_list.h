#pragma once
// The rows of a mic picker column and what clicking them picks: the popular list and the generic
// rows while nothing is typed, else the generic rows whose name holds the search and the best
// mic table hits. No Dear ImGui here. [thread-safe]

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/mic_models.h"

namespace keld {

struct MicPair {
    std::string_view brand, model;
};

// The popular mics of RECORDED WITH (column 0) and of SOUND LIKE (column 1), spelled as in the
// mic table.
extern const std::array<std::array<MicPair, 12>, 2> POPULAR_MICS;

inline constexpr std::size_t MIC_LIST_SHOWN_HITS = 80;
inline constexpr std::size_t MIC_SEARCH_MAX_BYTES = 256;

// One row of a column's list: a heading, a generic row (`index` into the column's generic rows)
// or a mic (`index` into the mic table, 0..938).
struct MicListRow {
    enum class Kind : std::uint8_t { Heading, Type, Mic };
    Kind kind = Kind::Heading;
    std::size_t index = 0;
    std::string text;  // headings only
    bool operator==(const MicListRow&) const = default;
};

// Every row of the column (0 source, 1 target) for the search text. Allocates.
std::vector<MicListRow> mic_list_rows(std::uint8_t column, std::string_view search);

// What clicking an item row picks: a generic row resets model and setting; a mic keeps the current
// type, so the type parameter holds the last generic row picked.
MicChoice mic_row_pick(const MicListRow& row, const MicChoice& current) noexcept;

// Whether an item row shows as the current choice.
bool mic_row_selected(const MicListRow& row, const MicChoice& current) noexcept;

// The left and right texts of an item row: "Brand Model" and "type · patterns" ("multi-pattern"
// when the row offers several), or the generic row's name and "type".
std::pair<std::string, std::string> mic_row_texts(const MicListRow& row, std::uint8_t column);

// The setting one step from `current` among `count` (at least 1), wrapping: `step` +1 or -1.
std::uint64_t step_setting(std::uint64_t current, std::uint64_t count, int step) noexcept;

// The search text kept to MIC_SEARCH_MAX_BYTES, cut before a partial UTF-8 character.
void cap_mic_search(std::string& text);

}  // namespace keld
