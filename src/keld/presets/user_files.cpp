/*
 * Turns the artist, favourite and section preset lists into JSON text and back, and loads and
 * changes their files in the user folder. A load reads the bytes, parses them and ends in a
 * finishing step that upgrades old records, or old favourite names, in memory. An update gives the
 * change the stored records, writes the result, and then runs the same finishing step on the
 * returned list, so that step does not alter the file. A record's values and its `ver` have to
 * change together, because `ver` alone decides which upgrade steps still run.
 */
#include "keld/presets/user_files.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "keld/presets/preset_list_order.h"
#include "keld/presets/preset_lists.h"
#include "keld/presets/user_files_json.h"
#include "keld/presets/user_list_edits.h"
#include "keld/presets/user_settings.h"
#include "keld/records/chain_records_json.h"
#include "keld/records/json_codec.h"
#include "keld/state/state_migration.h"
#include "platform/atomic_file.h"
#include "platform/env.h"
#include "platform/folders.h"

namespace keld {

// [SECTION] Record forms

namespace {

constexpr std::array SECTION_PRESET_FIELDS{
    json_field<&SectionPreset::section>("section", JSON_REQUIRED),
    json_field<&SectionPreset::name>("name", JSON_REQUIRED),
    json_field<&SectionPreset::values>("values", JSON_REQUIRED),
    json_field<&SectionPreset::ver>("ver"),
};
// A record without "ver" predates levels: 0.
constexpr JsonRecord<SectionPreset> SECTION_PRESET_FORM{
    .name = "SectionPreset", .fields = SECTION_PRESET_FIELDS, .min_elements = 3, .defaults = [] {
        // The struct's own default is the current level, so without this override a record lacking
        // `ver` would pass for up to date and miss its upgrades.
        return SectionPreset{.ver = 0};
    }};

constexpr std::array ARTIST_FIELDS{
    json_field<&Artist::name>("name", JSON_REQUIRED),
    json_field<&Artist::values>("values", JSON_REQUIRED),
    json_field<&Artist::scenes>("scenes", JSON_REQUIRED),
    json_field<&Artist::ver>("ver"),
};
constexpr JsonRecord<Artist> ARTIST_FORM{
    .name = "Artist", .fields = ARTIST_FIELDS, .min_elements = 3, .defaults = [] {
        // Level 0 sends the values and the filled scenes of an untagged profile through all the
        // steps of upgrade_stored_values.
        return Artist{.ver = 0};
    }};

// Flattens the reader's error into plain text, the error type that rewrite_user_list expects from
// its `from_text`.
template <class T>
std::expected<std::vector<T>, std::string> list_from_text(std::string_view text) {
    auto list = json_read_text<std::vector<T>>(text);
    if (!list) return std::unexpected(list.error().describe());
    return *std::move(list);
}

std::filesystem::path user_file_path(std::string_view file) {
    return platform::join(user_data_dir(), {file});
}

// The file's list as stored; a missing file is empty without a problem.
template <class T>
UserFileRead<T> read_user_file(std::string_view file) {
    const auto path = user_file_path(file);
    UserFileRead<T> read;
    std::error_code ec;
    // An error while looking for the file is not taken for a missing file: the code goes on to the
    // read, whose failure is then reported.
    if (!std::filesystem::exists(path, ec) && !ec) return read;
    const auto bytes = platform::read_file(path, USER_FILE_MAX_BYTES);
    if (!bytes) {
        read.problem = bytes.error();
        return read;
    }
    auto list = list_from_text<T>(*bytes);
    if (!list) {
        // The parser knows nothing of the file, so the path is added here; `read.list` stays empty
        // beside the problem.
        read.problem = fmt::format("{}: {}", path.string(), list.error());
        return read;
    }
    read.list = *std::move(list);
    return read;
}

// The rack effect choice of a slot (not of a section copy): "rkk_" and the slot number.
bool is_rack_kind_id(std::string_view id) {
    // The match is anchored at the start, so an id with a copy prefix in front of "rkk_" is left
    // alone by the level 43 step.
    return id.size() >= 4 && id.starts_with("rkk_");
}

// 28 effects at level 43 on a grid of 32 steps from level 44 on.
constexpr float RACK_KIND_OLD_STEPS = 28.0f;
// A power of two, so an effect index times this step is exact in a float.
constexpr float RACK_KIND_STEP = 1.0f / 32.0f;

}  // namespace

void JsonCodec<SectionPreset>::write(JsonWriter& w, const SectionPreset& p) {
    json_write_record(w, p, SECTION_PRESET_FORM);
}
JsonResult<SectionPreset> JsonCodec<SectionPreset>::read(const JsonNode& n) {
    return json_read_record(n, SECTION_PRESET_FORM);
}
void JsonCodec<Artist>::write(JsonWriter& w, const Artist& a) {
    json_write_record(w, a, ARTIST_FORM);
}
JsonResult<Artist> JsonCodec<Artist>::read(const JsonNode& n) {
    return json_read_record(n, ARTIST_FORM);
}

// [SECTION] Folders

std::filesystem::path packs_dir() {
    const auto base = platform::user_profile_base().value_or(std::filesystem::path("."));
    return platform::join(base, {"Documents", "ZT KELD Packs"});
}

// [SECTION] Upgrades

std::uint32_t upgrade_stored_values(ParamSnapshot& values, std::uint32_t ver) {
    // The steps chain: each raises `ver` so that the next condition holds too. Values at level 10
    // pass through all three, at 30 through the last two, at 44 through the last. The caller must
    // store the returned level with the values, or the next call converts them a second time.
    if (ver <= 24) {
        migrate_normalized_pairs(values);
        ver = 25;
    }
    if (ver <= 43) {
        // The stored value is turned back into its old index and placed on the new grid: 0.5 gives
        // round(14.0) = 14, then 14 / 32 = 0.4375, and the old top 1.0 gives 28 / 32 = 0.875. It
        // must run once: 0.4375 taken for an old value would become 12 / 32. The inner clamp
        // brings an out-of-range value to the nearest end first.
        for (ParamValue& v : values)
            if (is_rack_kind_id(v.id))
                v.value = std::clamp(
                    std::round(std::clamp(v.value, 0.0f, 1.0f) * RACK_KIND_OLD_STEPS) * RACK_KIND_STEP, 0.0f,
                    1.0f);
        ver = 44;
    }
    if (ver <= 48) {
        for (ParamValue& v : values)
            if (const auto rescaled = rescale_enum_value(v.id, v.value)) v.value = *rescaled;
        // Right while the constant is 49, the level this step produces. If the constant grows,
        // this step has to set 49 itself, or a step added below would be skipped for the records
        // coming through here.
        ver = USER_VALUE_LEVEL;
    }
    return ver;
}

// Scenes carry no level of their own and share the profile's. They are therefore upgraded first,
// while `artist.ver` still holds the old level; with the order reversed they would be taken for
// current and stay unconverted.
void migrate_artist(Artist& artist) {
    if (artist.ver >= USER_VALUE_LEVEL) return;
    for (auto& scene : artist.scenes)
        if (scene && !scene->empty()) upgrade_stored_values(*scene, artist.ver);
    artist.ver = upgrade_stored_values(artist.values, artist.ver);
}

// The old entry is erased before the new one is added, since the erase matches by name and would
// remove both. The level is not touched here.
void put_artist(std::vector<Artist>& artists, Artist artist) {
    std::erase_if(artists, [&](const Artist& a) { return a.name == artist.name; });
    artists.push_back(std::move(artist));
    std::ranges::stable_sort(artists, preset_list_less, &Artist::name);
}

// [SECTION] Texts

std::string artists_text(std::span<const Artist> artists) {
    JsonWriter w;
    w.begin_array();
    for (const Artist& a : artists) JsonCodec<Artist>::write(w, a);
    w.end_array();
    return w.take();
}

std::string favorites_text(std::span<const std::string> names) {
    JsonWriter w;
    w.begin_array();
    for (const std::string& name : names) w.text(name);
    w.end_array();
    return w.take();
}

std::string section_presets_text(std::span<const SectionPreset> presets) {
    JsonWriter w;
    w.begin_array();
    for (const SectionPreset& p : presets) JsonCodec<SectionPreset>::write(w, p);
    w.end_array();
    return w.take();
}

std::expected<std::vector<Artist>, std::string> artists_from_text(std::string_view text) {
    return list_from_text<Artist>(text);
}
std::expected<std::vector<std::string>, std::string> favorites_from_text(std::string_view text) {
    return list_from_text<std::string>(text);
}
std::expected<std::vector<SectionPreset>, std::string> section_presets_from_text(std::string_view text) {
    return list_from_text<SectionPreset>(text);
}

// [SECTION] Loads and saves

namespace {

// Shared by load_artists and update_artists, so both return the same order and level for the same
// stored records.
void finish_artists(std::vector<Artist>& artists) {
    for (Artist& a : artists) migrate_artist(a);
    std::ranges::stable_sort(artists, preset_list_less, &Artist::name);
}

// The list is not sorted, so the positions of the entries match the file's order.
void finish_section_presets(std::vector<SectionPreset>& presets) {
    for (SectionPreset& p : presets) p.ver = upgrade_stored_values(p.values, p.ver);
}

// Adds the user folder path to rewrite_user_list and leaves its handling of oversized files at the
// default, which sets them aside.
template <class T, class FromText, class ToText>
std::expected<UserListWrite<T>, std::string> update_user_file(std::string_view file, FromText from_text,
                                                              ToText to_text,
                                                              const UserListChange<T>& change) {
    return rewrite_user_list<T>(user_file_path(file), from_text, to_text, change);
}

}  // namespace

// After a failed read the list is empty, so finishing it does nothing and the problem reaches the
// caller unchanged.
UserFileRead<Artist> load_artists() {
    auto read = read_user_file<Artist>(ARTISTS_FILE);
    finish_artists(read.list);
    return read;
}

UserFileRead<std::string> load_favorites() {
    auto read = read_user_file<std::string>(FAVORITES_FILE);
    read.list = migrate_favorite_names(read.list);
    return read;
}

UserFileRead<SectionPreset> load_section_presets() {
    auto read = read_user_file<SectionPreset>(SECTION_PRESETS_FILE);
    finish_section_presets(read.list);
    return read;
}

// The change may meet records of different levels, so values it edits must suit the `ver` of their
// record. Finishing waits until the write has succeeded.
std::expected<UserListWrite<Artist>, std::string> update_artists(const UserListChange<Artist>& change) {
    auto written = update_user_file<Artist>(ARTISTS_FILE, artists_from_text, artists_text, change);
    if (written) finish_artists(written->list);
    return written;
}

std::expected<UserListWrite<std::string>, std::string> update_favorites(
    const UserListChange<std::string>& change) {
    auto written = update_user_file<std::string>(FAVORITES_FILE, favorites_from_text, favorites_text, change);
    if (written) written->list = migrate_favorite_names(written->list);
    return written;
}

std::expected<UserListWrite<SectionPreset>, std::string> update_section_presets(
    const UserListChange<SectionPreset>& change) {
    auto written = update_user_file<SectionPreset>(SECTION_PRESETS_FILE, section_presets_from_text,
                                                   section_presets_text, change);
    if (written) finish_section_presets(written->list);
    return written;
}

}  // namespace keld
