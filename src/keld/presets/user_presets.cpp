/*
 * Reads, writes, edits and names the user's own presets, kept as one JSON array of objects. Text
 * is parsed into nodes, each element becomes a preset, and a single bad element rejects the list.
 * A load then migrates old values and sorts, in memory. An update applies the change to the stored
 * records and writes them before that same finishing step, so the migration and the sort show in
 * the returned list and not in the file.
 */
#include "keld/presets/user_presets.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "keld/presets/preset_list_order.h"
#include "keld/presets/user_list_edits.h"
#include "keld/presets/user_settings.h"
#include "keld/records/json_codec.h"
#include "keld/records/mod_config_json.h"
#include "keld/state/state_migration.h"
#include "platform/atomic_file.h"

namespace keld {
namespace {

// The members of one record object; a member named twice is refused by the reader already.
JsonResult<UserPreset> preset_from_node(const JsonNode& node) {
    // Collects the members in whatever order they come and ignores unknown keys. Errors are
    // wrapped from the inside out: a bad number is tagged with its parameter id, then with
    // "values", and the caller adds the element's index.
    if (node.kind != JsonNode::Kind::object) return std::unexpected(json_invalid_type(node, "a map"));
    UserPreset preset;
    preset.ver = 0;  // a record without "ver" predates versions
    // These flags tell an absent member from an empty one: an empty name or an empty "values"
    // object is accepted, a missing one is an error.
    bool has_name = false;
    bool has_values = false;
    for (std::size_t i = 0; i < node.keys.size(); ++i) {
        const std::string& key = node.keys[i];
        const JsonNode& item = node.items[i];
        if (key == "name") {
            auto name = JsonCodec<std::string>::read(item);
            if (!name) return std::unexpected(json_error_in_member(name.error(), key));
            preset.name = *std::move(name);
            has_name = true;
        } else if (key == "values") {
            if (item.kind != JsonNode::Kind::object)
                return std::unexpected(json_error_in_member(json_invalid_type(item, "a map"), key));
            for (std::size_t v = 0; v < item.keys.size(); ++v) {
                auto value = JsonCodec<float>::read(item.items[v]);
                if (!value)
                    return std::unexpected(
                        json_error_in_member(json_error_in_member(value.error(), item.keys[v]), key));
                preset.values[item.keys[v]] = *value;
            }
            has_values = true;
        } else if (key == "ver") {
            auto ver = JsonCodec<std::uint32_t>::read(item);
            if (!ver) return std::unexpected(json_error_in_member(ver.error(), key));
            preset.ver = *ver;
        } else if (key == "modcfg") {
            // Null counts as no modulation config, so the preset keeps `modcfg` unset instead of
            // failing in the ModConfig reader.
            if (item.kind == JsonNode::Kind::null) continue;
            auto cfg = JsonCodec<ModConfig>::read(item);
            if (!cfg) return std::unexpected(json_error_in_member(cfg.error(), key));
            preset.modcfg = *std::move(cfg);
        }
    }
    if (!has_name) return std::unexpected(JsonError{{}, "missing field `name`"});
    if (!has_values) return std::unexpected(JsonError{{}, "missing field `values`"});
    return preset;
}

}  // namespace

std::filesystem::path user_presets_path() {
    return user_data_dir() / "user_presets.json";
}

// Returns the records as stored, neither migrated nor sorted, because update_user_presets passes
// them to the change in that state.
std::expected<std::vector<UserPreset>, std::string> user_presets_from_text(std::string_view text) {
    auto node = json_parse(text);
    if (!node) return std::unexpected(node.error());
    if (node->kind != JsonNode::Kind::array)
        return std::unexpected(json_invalid_type(*node, "a sequence").describe());
    std::vector<UserPreset> presets;
    presets.reserve(node->items.size());
    for (std::size_t i = 0; i < node->items.size(); ++i) {
        auto preset = preset_from_node(node->items[i]);
        if (!preset) return std::unexpected(json_error_in_element(preset.error(), i).describe());
        presets.push_back(*std::move(preset));
    }
    return presets;
}

std::string user_presets_text(std::span<const UserPreset> presets) {
    JsonWriter w(JsonLayout::pretty);
    w.begin_array();
    for (const UserPreset& preset : presets) {
        w.begin_object();
        w.key("name");
        w.text(preset.name);
        w.key("values");
        w.begin_object();
        for (const auto& [id, value] : preset.values) {
            w.key(id);
            w.f32(value, 0.0f);
        }
        w.end_object();
        w.key("ver");
        // The preset's own version is written, not the current one: a record still holding old
        // values must keep its old number, or the next read would skip its migration.
        w.integer(static_cast<std::uint64_t>(preset.ver));
        // The key is left out when there is no config, which the reader takes the same way as
        // null.
        if (preset.modcfg) {
            w.key("modcfg");
            JsonCodec<ModConfig>::write(w, *preset.modcfg);
        }
        w.end_object();
    }
    w.end_array();
    return w.take();
}

// The sort is stable, so presets whose names compare equal keep their relative order.
void sort_user_presets(std::vector<UserPreset>& presets) {
    std::stable_sort(presets.begin(), presets.end(), [](const UserPreset& a, const UserPreset& b) {
        return preset_list_less(a.name, b.name);
    });
}

// Replaces by exact name. Erasing comes first, as it would otherwise remove the new preset as
// well.
void put_user_preset(std::vector<UserPreset>& presets, UserPreset preset) {
    std::erase_if(presets, [&](const UserPreset& p) { return p.name == preset.name; });
    presets.push_back(std::move(preset));
    sort_user_presets(presets);
}

// The loop ends because n presets can block at most n names. With three presets, one of them
// called "My Keld 4", the count starts at 4, finds it taken and returns "My Keld 5".
std::string default_user_preset_name(std::span<const UserPreset> presets) {
    for (std::size_t n = presets.size() + 1;; ++n) {
        std::string name = fmt::format("My Keld {}", n);
        if (std::ranges::none_of(presets, [&](const UserPreset& p) { return p.name == name; })) return name;
    }
}

namespace {

// Values of older versions migrated in memory, the list sorted.
void finish_user_presets(std::vector<UserPreset>& presets) {
    for (UserPreset& preset : presets) {
        // A preset at the current version or a newer one keeps its values and its number. Setting
        // `ver` right after the migration keeps a second pass from converting the values again.
        if (preset.ver >= USER_PRESET_VERSION) continue;
        migrate_preset_value_map(preset.values);
        preset.ver = USER_PRESET_VERSION;
    }
    sort_user_presets(presets);
}

}  // namespace

UserPresetsRead read_user_presets() {
    const auto path = user_presets_path();
    UserPresetsRead read;
    std::error_code ec;
    // Only a clear "not there" gives an empty list without a problem; if the check itself fails,
    // the read below is tried and reports the cause.
    if (!std::filesystem::exists(path, ec) && !ec) return read;
    auto bytes = platform::read_file(path, USER_PRESETS_MAX_BYTES);
    if (!bytes) {
        read.problem = bytes.error();
        return read;
    }
    auto presets = user_presets_from_text(*bytes);
    if (!presets) {
        read.problem = fmt::format("{}: {}", path.string(), presets.error());
        return read;
    }
    // Finished before the move into the result, so the caller sees no half-migrated list.
    finish_user_presets(*presets);
    read.presets = *std::move(presets);
    return read;
}

// The change sees presets in file order and at their stored versions, so it should find its target
// by name and not by a position in a list loaded earlier.
std::expected<UserListWrite<UserPreset>, std::string> update_user_presets(
    const std::function<void(std::vector<UserPreset>&)>& change) {
    auto written =
        rewrite_user_list<UserPreset>(user_presets_path(), user_presets_from_text, user_presets_text, change);
    if (written) finish_user_presets(written->list);
    return written;
}

}  // namespace keld
