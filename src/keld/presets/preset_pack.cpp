#include "keld/presets/preset_pack.h"

#include <array>
#include <system_error>

#include <fmt/format.h>

#include "keld/presets/user_files_json.h"
#include "keld/records/chain_records_json.h"
#include "keld/records/json_codec.h"
#include "platform/atomic_file.h"
#include "platform/file_name.h"
#include "platform/text.h"

namespace keld {

template <>
struct JsonCodec<UserPresetData> {
    static void write(JsonWriter& w, const UserPresetData& p);
    static JsonResult<UserPresetData> read(const JsonNode& n);
};

namespace {

// A value map: an object of numbers, written in byte order of the ids (std::map's order).
struct ValueMap {
    static void write(JsonWriter& w, const std::map<std::string, float>& values) {
        w.begin_object();
        for (const auto& [id, value] : values) {
            w.key(id);
            w.f32(value, 0.0f);
        }
        w.end_object();
    }
    static JsonResult<std::map<std::string, float>> read(const JsonNode& n) {
        if (n.kind != JsonNode::Kind::object) return std::unexpected(json_invalid_type(n, "a map"));
        std::map<std::string, float> values;
        for (std::size_t i = 0; i < n.keys.size(); ++i) {
            auto value = JsonCodec<float>::read(n.items[i]);
            if (!value) return std::unexpected(json_error_in_member(std::move(value.error()), n.keys[i]));
            values[n.keys[i]] = *value;
        }
        return values;
    }
};

constexpr std::array PACK_FIELDS{
    json_field<&Pack::format>("format", JSON_REQUIRED),
    json_field<&Pack::name>("name", JSON_REQUIRED),
    json_field<&Pack::presets>("presets", JSON_REQUIRED),
    json_field<&Pack::artists>("artists", JSON_REQUIRED),
    json_field<&Pack::chains>("chains"),
    json_field<&Pack::morph>("morph"),
};
constexpr JsonRecord<Pack> PACK_FORM{
    .name = "Pack", .fields = PACK_FIELDS, .min_elements = 4, .defaults = [] { return Pack{}; }};

// Members of one object in any order, unknown ones skipped; a record is never read from an array
// here (the pack form has none).
JsonResult<Pack> pack_from_node(const JsonNode& node) {
    if (node.kind != JsonNode::Kind::object) return std::unexpected(json_invalid_type(node, "struct Pack"));
    return json_read_record(node, PACK_FORM);
}

}  // namespace

void JsonCodec<UserPresetData>::write(JsonWriter& w, const UserPresetData& p) {
    w.begin_object();
    w.key("name");
    w.text(p.name);
    w.key("values");
    ValueMap::write(w, p.values);
    w.end_object();
}

JsonResult<UserPresetData> JsonCodec<UserPresetData>::read(const JsonNode& n) {
    if (n.kind != JsonNode::Kind::object)
        return std::unexpected(json_invalid_type(n, "struct UserPresetData"));
    UserPresetData preset;
    bool has_name = false, has_values = false;
    for (std::size_t i = 0; i < n.keys.size(); ++i) {
        const std::string& key = n.keys[i];
        if (key == "name") {
            auto name = JsonCodec<std::string>::read(n.items[i]);
            if (!name) return std::unexpected(json_error_in_member(std::move(name.error()), key));
            preset.name = *std::move(name);
            has_name = true;
        } else if (key == "values") {
            auto values = ValueMap::read(n.items[i]);
            if (!values) return std::unexpected(json_error_in_member(std::move(values.error()), key));
            preset.values = *std::move(values);
            has_values = true;
        }
    }
    if (!has_name) return std::unexpected(JsonError{{}, "missing field `name`"});
    if (!has_values) return std::unexpected(JsonError{{}, "missing field `values`"});
    return preset;
}

std::string pack_text(const Pack& pack) {
    JsonWriter w(JsonLayout::pretty);
    json_write_record(w, pack, PACK_FORM);
    return w.take();
}

std::expected<Pack, std::string> pack_from_text(std::string_view text) {
    auto node = json_parse(text);
    if (!node) return std::unexpected(node.error());
    auto pack = pack_from_node(*node);
    if (!pack) return std::unexpected(pack.error().describe());
    return *std::move(pack);
}

std::expected<Pack, std::string> read_pack_file(const std::filesystem::path& file) {
    const auto bytes = platform::read_file(file, PACK_MAX_BYTES);
    if (!bytes) return std::unexpected(bytes.error());
    auto pack = pack_from_text(*bytes);
    if (!pack) return std::unexpected(fmt::format("{}: {}", file.string(), pack.error()));
    return pack;
}

bool is_pack_file(const std::filesystem::path& entry) {
    // std::filesystem gives ".ztkeld" no extension (a leading dot starts a hidden name): compare
    // the end of the name instead.
    return entry.filename().native().ends_with(PACK_EXTENSION);
}

std::vector<std::filesystem::path> list_pack_files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return files;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        if (is_pack_file(it->path())) files.push_back(it->path());
    }
    return files;
}

std::filesystem::path pack_path(std::string_view name) {
    return packs_dir() / (platform::sanitize_file_name(name) + std::string(PACK_EXTENSION));
}

std::expected<std::filesystem::path, std::string> write_pack(const Pack& pack) {
    const std::filesystem::path path = pack_path(pack.name);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected(ec.message());
    if (auto written = platform::write_file_atomic(path, pack_text(pack)); !written)
        return std::unexpected(written.error());
    return path;
}

std::vector<UserPresetData> user_preset_summary(std::span<const UserPreset> presets) {
    std::vector<UserPresetData> out;
    out.reserve(presets.size());
    for (const UserPreset& p : presets) out.push_back({p.name, p.values});
    return out;
}

std::expected<std::filesystem::path, std::string> export_pack(std::string_view name,
                                                              std::vector<UserPresetData> presets,
                                                              std::vector<ChainPreset> chains,
                                                              std::optional<ChainMorph> morph) {
    Pack pack;
    pack.name = std::string(name);
    pack.presets = std::move(presets);
    pack.chains = std::move(chains);
    pack.morph = std::move(morph);
    return write_pack(pack);
}

}  // namespace keld
