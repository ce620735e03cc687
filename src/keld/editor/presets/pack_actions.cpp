/*
 * Gathers the editor's user presets and artist profiles into a pack for writing, and folds a pack
 * read from disk back into the user's lists. An import goes through presets, artist profiles,
 * chain presets and the morph pair in that order, and each file step logs its own trouble. Presets
 * and artists share one pattern: a put_all change goes to the file update, then the editor's list
 * takes what was written, or gets the same change in memory when the write failed. The summary is
 * composed last, because it needs the outcome of the morph step.
 */
#include "keld/editor/presets/pack_actions.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/user_file_lines.h"
#include "keld/presets/chain_preset_file.h"
#include "keld/presets/preset_pack.h"
#include "keld/presets/user_list_edits.h"
#include "keld/presets/user_presets.h"
#include "keld/state/state_migration.h"

namespace keld {

namespace {

constexpr std::string_view DEFAULT_PACK_NAME = "My ZT KELD Pack";

// "2 presets", "1 artist profile"; nothing for none.
void add_count(std::string& parts, std::size_t n, std::string_view one, std::string_view tail = {}) {
    // A zero count adds neither text nor comma: 2 presets, no artists and 1 chain read "2 presets,
    // 1 chain (in CHAIN PRESETS)".
    if (n == 0) return;
    if (!parts.empty()) parts += ", ";
    parts += fmt::format("{} {}{}{}", n, one, n == 1 ? "" : "s", tail);
}

// The pack's presets as user presets: upgraded once when the pack is of the old layout.
std::vector<UserPreset> incoming_presets(const Pack& pack) {
    // The pack's format decides for all its presets at once; any value but the current one counts
    // as old.
    const bool old = pack.format != PACK_FORMAT;
    std::vector<UserPreset> presets;
    presets.reserve(pack.presets.size());
    for (const UserPresetData& p : pack.presets) {
        // The preset is stamped with the current version whatever the pack's layout, so an old
        // value map has to be migrated before it leaves this function. No modulation is brought
        // in.
        UserPreset preset{
            .name = p.name, .values = p.values, .ver = USER_PRESET_VERSION, .modcfg = std::nullopt};
        if (old) migrate_preset_value_map(preset.values);
        presets.push_back(std::move(preset));
    }
    return presets;
}

void merge_presets(EditorState& state, const std::vector<UserPreset>& incoming) {
    const auto put_all = [&](std::vector<UserPreset>& list) {
        for (const UserPreset& p : incoming) put_user_preset(list, p);
    };
    const auto written = update_user_presets(put_all);
    if (written) {
        // The returned list can hold more than the editor knew of, since the change was made on
        // what the file held.
        state.user_presets = written->list;
        if (written->kept_as) say_file_kept(state, *written->kept_as);
    } else {
        put_all(state.user_presets);
        post_assist_line(state, fmt::format("The imported presets were not saved: {}", written.error()));
    }
    // Raised on both paths, because the editor's list is replaced or merged into even when the
    // file was not written.
    ++state.user_presets_changes;
}

void merge_artists(EditorState& state, std::vector<Artist> incoming) {
    // Unlike the presets, artists are migrated whatever the pack's format. The vector is a copy,
    // so the pack keeps its own entries.
    for (Artist& a : incoming) migrate_artist(a);
    const auto put_all = [&](std::vector<Artist>& list) {
        for (const Artist& a : incoming) put_artist(list, a);
    };
    const auto written = update_artists(put_all);
    if (written) {
        state.artists = written->list;
        if (written->kept_as) say_file_kept(state, *written->kept_as);
    } else {
        put_all(state.artists);
        post_assist_line(state,
                         fmt::format("The imported artist profiles were not saved: {}", written.error()));
    }
}

// The pack's pair goes in only while neither side of the instance's own holds a chain.
std::string_view merge_morph(EditorState& state, const ChainMorph& morph) {
    // Both sides have to be empty: an instance with only A filled keeps its pair, and the two
    // pairs are never mixed.
    if (auto own = instance_fields(state).chain_morph.write(); own && !own->a && !own->b) {
        own->a = morph.a;
        own->b = morph.b;
        ++own->gen;
        return " and its CHAIN MORPH A/B";
    }
    return " (it also has a CHAIN MORPH A/B; yours was kept: CLEAR yours and import again to use it)";
}

}  // namespace

void export_user_pack(EditorState& state) {
    std::string name(fw::trim_white_space(state.pack_name_text));
    if (name.empty()) name = DEFAULT_PACK_NAME;
    Pack pack;
    pack.name = name;
    pack.presets.reserve(state.user_presets.size());
    // Only the name and the values are handed over; a preset's modcfg does not go into the pack.
    for (const UserPreset& p : state.user_presets) pack.presets.push_back({p.name, p.values});
    pack.artists = state.artists;
    const auto written = write_pack(pack);
    if (written)
        post_assist_line(state, fmt::format("Exported pack to {}", written->string()));
    else
        post_assist_line(state, fmt::format("Couldn't write the pack file. {}", written.error()));
    // Emptied after a failed write too, so the next export falls back to the default name unless
    // one is typed again.
    state.pack_name_text.clear();
}

void import_pack_file(EditorState& state, const std::filesystem::path& file) {
    auto read = read_pack_file(file);
    if (!read) {
        post_assist_line(state, "That pack file couldn't be read.");
        return;
    }
    Pack& pack = *read;
    // Taken before any merge step can post a line, since the summary is inserted at this index.
    const std::size_t log_before = state.assist_log.size();
    merge_presets(state, incoming_presets(pack));
    merge_artists(state, pack.artists);
    if (!pack.chains.empty()) {
        const ChainPresetsWrite written = merge_chain_presets(pack.chains);
        if (!written)
            post_assist_line(state, fmt::format("The imported chains were not saved: {}", written.error()));
        else if (written->kept_as)
            say_file_kept(state, *written->kept_as);
    }
    // The note is a view of a string literal, so it stays valid until the summary is formatted;
    // without a pair it is empty and adds nothing.
    const std::string_view morph_note = pack.morph ? merge_morph(state, *pack.morph) : std::string_view{};

    std::string parts;
    // The counts are the pack's own sizes, so they read the same whether or not the writes
    // succeeded.
    add_count(parts, pack.presets.size(), "preset");
    add_count(parts, pack.artists.size(), "artist profile");
    add_count(parts, pack.chains.size(), "chain", " (in CHAIN PRESETS)");
    if (parts.empty()) parts = "nothing new";
    // The summary first, then what the merge could not write.
    const auto at = state.assist_log.begin() + static_cast<std::ptrdiff_t>(log_before);
    state.assist_log.insert(at, {false, fmt::format("Imported \"{}\": {}{}.", pack.name, parts, morph_note)});
}

}  // namespace keld
