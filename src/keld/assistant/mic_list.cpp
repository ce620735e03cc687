/*
 * Builds the rows of a mic picker column and answers what a row shows, picks and whether it is the
 * current choice. Rows hold an index instead of a name, so item texts are looked up later with the
 * same column the rows were built for. Mic rows count from 0, while a choice's db counts from 1
 * and keeps 0 for "no mic, use the generic type"; conversions between the two add or subtract one.
 * Two small helpers step through a mic's settings and limit the length of the search text.
 */
#include "keld/assistant/mic_list.h"

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/assistant/mic_search.h"
#include "keld/assistant/mic_texts.h"
#include "keld/stages/mic/mic_curves.h"

namespace keld {

// Brand and model must match what find_mic looks up, since an entry it can't find is silently left
// out of the list.
const std::array<std::array<MicPair, 12>, 2> POPULAR_MICS{{
    {{{"Shure", "SM58"},
      {"Shure", "SM7B"},
      {"Audio-Technica", "AT2020"},
      {"Audio-Technica", "AT2020USB"},
      {"Blue", "Yeti"},
      {"R\u00D8DE", "NT1-A"},
      {"R\u00D8DE", "NT-USB"},
      {"R\u00D8DE", "PodMic"},
      {"Shure", "MV7"},
      {"Behringer", "C-1"},
      {"MXL", "990"},
      {"Shure", "SM57"}}},
    {{{"Neumann", "U 87 Ai"},
      {"Telefunken", "C12"},
      {"Neumann", "U 47"},
      {"Telefunken", "ELA M 251E"},
      {"Neumann", "U 67"},
      {"Neumann", "TLM 103"},
      {"AKG", "C414 XLII"},
      {"Shure", "SM7B"},
      {"Electro-Voice", "RE20"},
      {"Royer", "R-121"},
      {"Sony", "C-800G"},
      {"Neumann", "M 49"}}},
}};

namespace {

// Any column value other than MIC_SOURCE is treated as the target column, here and in
// generic_name.
std::size_t generic_count(std::uint8_t column) noexcept {
    return column == MIC_SOURCE ? MIC_TYPE_COUNT : MIC_TARGET_COUNT;
}

std::string_view generic_name(std::uint8_t column, std::size_t index) noexcept {
    return column == MIC_SOURCE ? MIC_TYPES[index].name : MIC_TARGETS[index].name;
}

MicListRow heading(std::string text) {
    return {MicListRow::Kind::Heading, 0, std::move(text)};
}

}  // namespace

// Two modes: a blank search gives the popular mics and all generic rows under headings, anything
// else gives matching generic rows followed by mic hits.
std::vector<MicListRow> mic_list_rows(std::uint8_t column, std::string_view search) {
    std::vector<MicListRow> rows;
    const bool source = column == MIC_SOURCE;
    if (fw::trim_white_space(search).empty()) {
        rows.push_back(heading(source ? "POPULAR MICS" : "POPULAR TARGETS"));
        // The lookup gives a number counted from 1, so one is taken off to get the row index.
        for (const MicPair& pair : POPULAR_MICS[source ? 0 : 1])
            if (const auto db = find_mic(pair.brand, pair.model))
                rows.push_back({MicListRow::Kind::Mic, static_cast<std::size_t>(*db - 1), {}});
        rows.push_back(heading(source ? "NOT ON THE LIST? PICK A TYPE" : "GENERIC STYLES"));
        for (std::size_t i = 0; i < generic_count(column); ++i)
            rows.push_back({MicListRow::Kind::Type, i, {}});
        return rows;
    }
    // Generic names are compared in the same normalised form as the mics, so case, blanks and
    // hyphens don't matter. A search of punctuation alone normalises to nothing, which every
    // generic name contains, while search_mics returns no hits for it.
    const std::string q = normalize_mic_text(search);
    for (std::size_t i = 0; i < generic_count(column); ++i)
        if (normalize_mic_text(generic_name(column, i)).find(q) != std::string::npos)
            rows.push_back({MicListRow::Kind::Type, i, {}});
    const bool types_added = !rows.empty();
    // One pass gives both the count and the rows shown.
    const std::vector<std::size_t> hits = search_mics(search, std::nullopt);
    for (std::size_t i = 0; i < hits.size() && i < MIC_LIST_SHOWN_HITS; ++i)
        rows.push_back({MicListRow::Kind::Mic, hits[i], {}});
    // With 100 hits, 80 rows are shown and the heading reads "+20 more".
    if (hits.size() > MIC_LIST_SHOWN_HITS)
        rows.push_back(heading(fmt::format("+{} more: keep typing", hits.size() - MIC_LIST_SHOWN_HITS)));
    if (hits.empty() && !types_added)
        rows.push_back(heading("NO MATCH: try the model only (\"7b\", \"2020\"), or pick a type"));
    return rows;
}

// Expects an item row: a heading would fall through to the mic branch. The setting returns to 0
// because the old one belonged to another choice.
MicChoice mic_row_pick(const MicListRow& row, const MicChoice& current) noexcept {
    if (row.kind == MicListRow::Kind::Type) return {.type = row.index, .db = 0, .sw = 0};
    return {.type = current.type, .db = row.index + 1, .sw = 0};
}

bool mic_row_selected(const MicListRow& row, const MicChoice& current) noexcept {
    switch (row.kind) {
        case MicListRow::Kind::Mic:
            return current.db == row.index + 1;
        case MicListRow::Kind::Type:
            // The db test is needed because a picked mic keeps the earlier type; without it the
            // generic row would light up as well.
            return current.db == 0 && current.type == row.index;
        default:
            return false;
    }
}

std::pair<std::string, std::string> mic_row_texts(const MicListRow& row, std::uint8_t column) {
    if (row.kind == MicListRow::Kind::Type) return {std::string(generic_name(column, row.index)), "type"};
    if (row.kind == MicListRow::Kind::Heading) return {row.text, {}};
    const MicModel& m = mic_models()[row.index];
    // A slash separates several patterns in the table's text, which would be too long for the row.
    const std::string_view patterns =
        m.polar.find('/') != std::string_view::npos ? std::string_view("multi-pattern") : m.polar;
    // A row whose patterns are not known for certain shows its type alone.
    if (patterns.empty()) return {fmt::format("{} {}", m.brand, m.model), std::string(mic_type_word(m.type))};
    return {fmt::format("{} {}", m.brand, m.model),
            fmt::format("{} \u00B7 {}", mic_type_word(m.type), patterns)};
}

// Reducing first brings an out-of-range value back: 7 of 5 counts as 2. Stepping down adds count -
// 1, because subtracting 1 from an unsigned 0 would wrap; 0 of 3 goes to 2. A step of 0 moves
// forward.
std::uint64_t step_setting(std::uint64_t current, std::uint64_t count, int step) noexcept {
    if (count == 0) return 0;
    current %= count;
    return step < 0 ? (current + count - 1) % count : (current + 1) % count;
}

void cap_mic_search(std::string& text) {
    if (text.size() <= MIC_SEARCH_MAX_BYTES) return;
    // text[end] is the first byte to be dropped. If a two-byte character fills bytes 255 and 256,
    // byte 256 is a continuation, so end moves to 255 and the whole character goes.
    std::size_t end = MIC_SEARCH_MAX_BYTES;
    // Back off continuation bytes so no character is cut in half.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

}  // namespace keld
