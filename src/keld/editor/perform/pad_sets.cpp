/*
 * Moves pad sets between pad_sets.json, the LOAD SET list and the board. Saving goes from
 * save_pad_set through put_pad_set, which reads and writes the file with pad_sets_from_text and
 * pad_sets_text; these two define the format and must change together. Listing goes through
 * listed_pad_sets, which keeps the last parse in the editor state and calls load_pad_sets when the
 * file looks different. Loading a set changes the board and the name field without reading the
 * file.
 */
#include "keld/editor/perform/pad_sets.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/params/persisted_fields.h"
#include "keld/presets/user_list_file.h"
#include "keld/presets/user_presets.h"
#include "keld/records/chain_records_json.h"
#include "keld/records/json_codec.h"
#include "keld/stages/rack/perform_pads.h"
#include "keld/stages/rack/rack_catalogue.h"
#include "platform/atomic_file.h"
#include "platform/shared_file.h"
#include "platform/text.h"

namespace keld {

namespace {

constexpr std::string_view PAD_SETS_FILE = "pad_sets.json";
// Catalogue entry 0 has no pad effect number, hence the 2: with 33 entries, 9 + 33 - 2 = 40.
constexpr std::uint64_t LAST_PAD_EFFECT = FIRST_RACK_PAD_EFFECT + RACK_CATALOGUE.size() - 2;  // 40
// stored_pad picks its values by position in this list, and the array form of a pad uses the same
// order, so a change here must be made there too.
constexpr std::array<std::string_view, 7> PAD_KEYS{"effect", "a", "b", "c", "mix", "name", "color"};

template <class T>
std::optional<T> value_of(const JsonNode& n) {
    auto v = JsonCodec<T>::read(n);
    return v ? std::optional<T>(std::move(*v)) : std::nullopt;
}

// A pad as the file holds it, range-checked; none when a field is missing or of the wrong type.
std::optional<PadConfig> stored_pad(const JsonNode& n) {
    std::array<const JsonNode*, PAD_KEYS.size()> fields{};
    if (n.kind == JsonNode::Kind::array) {
        if (n.items.size() != fields.size()) return std::nullopt;
        for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = &n.items[i];
    } else if (n.kind == JsonNode::Kind::object) {
        // Keys may come in any order and unknown ones are ignored; if one is repeated, the later
        // value wins. A key that does not appear leaves its pointer null for the check below.
        for (std::size_t m = 0; m < n.keys.size(); ++m) {
            const auto key = std::ranges::find(PAD_KEYS, std::string_view(n.keys[m]));
            if (key != PAD_KEYS.end()) fields[static_cast<std::size_t>(key - PAD_KEYS.begin())] = &n.items[m];
        }
    } else {
        return std::nullopt;
    }
    if (std::ranges::any_of(fields, [](const JsonNode* f) { return f == nullptr; })) return std::nullopt;
    const auto effect = value_of<std::uint64_t>(*fields[0]);
    const auto a = value_of<float>(*fields[1]);
    const auto b = value_of<float>(*fields[2]);
    const auto c = value_of<float>(*fields[3]);
    const auto mix = value_of<float>(*fields[4]);
    auto name = value_of<std::string>(*fields[5]);
    const auto color = value_of<std::uint64_t>(*fields[6]);
    if (!effect || !a || !b || !c || !mix || !name || !color) return std::nullopt;
    const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    // Numbers out of range are corrected, not refused: effect 57 becomes 40, a knob of 1.4 becomes
    // 1, colour 9 becomes 9 & 7 = 1.
    return PadConfig{.effect = std::min(*effect, LAST_PAD_EFFECT),
                     .a = unit(*a),
                     .b = unit(*b),
                     .c = unit(*c),
                     .mix = unit(*mix),
                     .name = std::move(*name),
                     .color = static_cast<std::uint8_t>(*color & 7u)};
}

}  // namespace

std::filesystem::path pad_sets_path() {
    return user_presets_path().replace_filename(PAD_SETS_FILE);
}

std::expected<std::vector<PadSet>, std::string> pad_sets_from_text(std::string_view text) {
    const auto root = json_parse(text);
    if (!root) return std::unexpected(fmt::format("{}: {}", PAD_SETS_FILE, root.error()));
    if (root->kind != JsonNode::Kind::array)
        return std::unexpected(fmt::format("{}: not a list of pad sets", PAD_SETS_FILE));
    std::vector<PadSet> sets;
    for (std::size_t i = 0; i < root->items.size(); ++i) {
        const JsonNode& set = root->items[i];
        // The count is tested before items[0] and items[1] are touched. A wrong shape here fails
        // the whole text, unlike a bad pad, which costs only its own set.
        if (set.kind != JsonNode::Kind::array || set.items.size() != 2 ||
            set.items[0].kind != JsonNode::Kind::string || set.items[1].kind != JsonNode::Kind::array)
            return std::unexpected(fmt::format("{}: entry {} is not [name, pads]", PAD_SETS_FILE, i + 1));
        PadSet read{set.items[0].text, {}};
        // One bad pad drops the set, since skipping just that pad would move the later ones to
        // other positions. A set with no pads counts as whole.
        bool whole = true;
        for (const JsonNode& pad : set.items[1].items) {
            auto p = stored_pad(pad);
            if (!p) {
                whole = false;
                break;
            }
            read.pads.push_back(std::move(*p));
        }
        if (whole) sets.push_back(std::move(read));
    }
    return sets;
}

std::string pad_sets_text(std::span<const PadSet> sets) {
    std::vector<std::tuple<std::string, std::vector<PadConfig>>> stored;
    stored.reserve(sets.size());
    for (const PadSet& s : sets) stored.emplace_back(s.name, s.pads);
    return json_write_text(stored, JsonLayout::pretty);
}

std::vector<PadSet> load_pad_sets() {
    const auto text = platform::read_file(pad_sets_path(), platform::SHARED_FILE_MAX_BYTES);
    if (!text) return {};
    auto sets = pad_sets_from_text(*text);
    return sets ? *std::move(sets) : std::vector<PadSet>{};
}

const std::vector<PadSet>& listed_pad_sets(EditorState& state) {
    const std::filesystem::path path = pad_sets_path();
    std::error_code size_error, time_error;
    const std::uintmax_t size = std::filesystem::file_size(path, size_error);
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, time_error);
    PadSetsRead& seen = state.pad_sets_read;
    // A failed lookup becomes a fixed value, so a missing file compares equal to itself and the
    // cached empty list is returned from then on.
    const std::uintmax_t now_size = size_error ? 0 : size;
    const std::filesystem::file_time_type now_time = time_error ? std::filesystem::file_time_type{} : time;
    if (seen.read && seen.size == now_size && seen.time == now_time) return seen.sets;
    // Size and time were taken before the read, so a file changed in between shows a new size or
    // time at the next call and is parsed again. The assignment replaces the list that earlier
    // returned references point to.
    seen = {true, now_size, now_time, size_error ? std::vector<PadSet>{} : load_pad_sets()};
    return seen.sets;
}

std::expected<PadSetSaved, std::string> put_pad_set(std::string_view typed_name,
                                                    std::span<const PadConfig> pads) {
    const std::string typed{platform::trim_ascii_space(typed_name)};
    std::string name = typed;
    const auto written = rewrite_user_list<PadSet>(
        pad_sets_path(), pad_sets_from_text, [](std::span<const PadSet> sets) { return pad_sets_text(sets); },
        [&](std::vector<PadSet>& sets) {
            // Numbered by the sets the file holds now, under its lock.
            if (typed.empty()) name = fmt::format("My Pads {}", sets.size() + 1);
            // Removed and then appended, so a replaced set moves to the end. With three sets in
            // the file, a blank name has just become "My Pads 4".
            std::erase_if(sets, [&](const PadSet& s) { return s.name == name; });
            sets.push_back({name, {pads.begin(), pads.end()}});
        },
        platform::Oversized::keep);
    if (!written) return std::unexpected(written.error());
    return PadSetSaved{std::move(name), written->kept_as};
}

void save_pad_set(EditorState& state, std::span<const PadConfig> pads) {
    const auto saved = put_pad_set(state.pad_set_name, pads);
    if (!saved) {
        // The number for a blank name is only worked out while the file is being changed, so a
        // failure names plain "My Pads".
        const std::string_view typed = platform::trim_ascii_space(state.pad_set_name);
        post_assist_line(state, fmt::format("Pad set \"{}\" was not saved: {}",
                                            typed.empty() ? "My Pads" : typed, saved.error()));
    } else if (saved->old_file_kept) {
        post_assist_line(state,
                         fmt::format("Pad set \"{}\" saved. The old {} could not be read and was kept as {}.",
                                     saved->name, PAD_SETS_FILE, saved->old_file_kept->filename().string()));
    } else {
        post_assist_line(state, fmt::format("Pad set \"{}\" saved.", saved->name));
    }
}

std::vector<PadConfig> pads_of_set(std::span<const PadConfig> pads) {
    std::vector<PadConfig> board(
        pads.begin(), pads.begin() + static_cast<std::ptrdiff_t>(std::min(pads.size(), PAD_COUNT)));
    const PadConfig throw_pad = build_pad_defaults(0, 1).front();
    // A set of three pads gets five THROW pads after them. Only the knobs come from the first
    // default pad; the name stays empty, so pad_caption shows the effect's name.
    board.resize(PAD_COUNT, PadConfig{.effect = PAD_THROW,
                                      .a = throw_pad.a,
                                      .b = throw_pad.b,
                                      .c = throw_pad.c,
                                      .mix = 1.0f,
                                      .name = {},
                                      .color = 0});
    return board;
}

void load_pad_set(EditorState& state, std::string_view name, std::span<const PadConfig> pads) {
    std::vector<PadConfig> board = pads_of_set(pads);
    // Swapped under the lock: the old board is freed after it.
    if (auto stored = instance_fields(state).pad_cfg.write()) stored->swap(board);
    // The name lands in the field that save_pad_set reads, so the next SAVE SET replaces this set
    // unless the name is edited.
    state.pad_set_name = std::string(name);
    post_assist_line(state, fmt::format("Pad set \"{}\" loaded.", name));
}

}  // namespace keld
