// Index
// - [SECTION] Tables
// - [SECTION] Numbers
// - [SECTION] Versions
// - [SECTION] Value remaps
// - [SECTION] JSON walks and the sorted writer
// - [SECTION] Steps

#include "keld/state/state_migration.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "keld/records/chain_records_json.h"
#include "keld/records/json_codec.h"
#include "keld/state/preset_rename.h"

namespace keld {

namespace {

// [SECTION] Tables

// The rack's older division list: positions in eighteenths of the knob's range.
struct OldDivision {
    std::string_view name;
    float eighteenths;
};
constexpr std::array<OldDivision, 14> OLD_RACK_DIVISIONS{{{"1/32", 0.0f},
                                                          {"1/16T", 1.0f},
                                                          {"1/16", 2.0f},
                                                          {"1/16D", 4.0f},
                                                          {"1/8T", 6.0f},
                                                          {"1/8", 8.0f},
                                                          {"1/8D", 10.0f},
                                                          {"1/4T", 12.0f},
                                                          {"1/4", 14.0f},
                                                          {"1/4D", 14.5f},
                                                          {"1/2T", 15.0f},
                                                          {"1/2", 16.0f},
                                                          {"1/2D", 17.0f},
                                                          {"1 Bar", 18.0f}}};
// The current list: entry k sits at k / 18.
constexpr std::array<std::string_view, 19> RACK_DIVISIONS{
    "1/64T", "1/64", "1/64D", "1/32T", "1/32", "1/32D", "1/16T", "1/16", "1/16D", "1/8T",
    "1/8",   "1/8D", "1/4T",  "1/4",   "1/4D", "1/2T",  "1/2",   "1/2D", "1 Bar"};
constexpr float RACK_DIVISION_SPAN = 18.0f;  // both lists put their last entry at 18/18

// Rack effect kinds whose knob A is a note division, and the one whose knob B is one too.
constexpr std::array<std::int32_t, 4> KINDS_WITH_DIVISION_A{9, 15, 22, 23};
constexpr std::int32_t KIND_WITH_DIVISION_B = 15;

constexpr std::int32_t DELAY_DIVISIONS_BEFORE = 15;  // choices before 0.25
constexpr std::int32_t DELAY_DIVISIONS_AFTER = 20;
constexpr std::int32_t RACK_KINDS_BEFORE = 29;  // choices before 0.44
constexpr std::int32_t RACK_KINDS_AFTER = 33;
constexpr std::int32_t FIRST_GROWN_SYNC_CHOICE = 4;  // time-sync choices from here moved up one

struct GrownChoices {
    std::string_view id;
    std::int32_t before, after;
};
constexpr std::array<GrownChoices, 9> GROWN_CHOICES{{{"satk", 6, 12},
                                                     {"satk2", 6, 12},
                                                     {"rdmode", 3, 6},
                                                     {"revk", 9, 16},
                                                     {"rbk", 9, 16},
                                                     {"rck", 9, 16},
                                                     {"ckind", 5, 10},
                                                     {"c2kind", 5, 10},
                                                     {"scale", 11, 32}}};

constexpr std::string_view OLD_ORDER_TEXT = "[0,1,2,3,4,5,6,7,8,9,10,13]";
constexpr std::string_view NEW_ORDER_TEXT = "[0,1,2,3,12,4,13,5,6,7,8,9,10]";
constexpr std::array<std::uint8_t, 12> OLD_ORDER{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13};

using Params = std::map<std::string, StoredParamValue>;
using Fields = std::map<std::string, std::string>;

// [SECTION] Numbers

// Nearest integer, halves away from zero, held at the i32 range; NaN counts as 0.
std::int32_t nearest_i32(double v) noexcept {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (r >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

// The f64 a number node holds. The reader let only finite doubles through; a text below the
// double range is a zero.
double node_f64(const JsonNode& n) {
    if (n.kind == JsonNode::Kind::integer) {
        const auto m = static_cast<double>(n.magnitude);
        return n.flag ? -m : m;
    }
    double v = 0.0;
    const auto [end, ec] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), v);
    if (ec == std::errc::result_out_of_range) return n.text.starts_with('-') ? -0.0 : 0.0;
    return v;
}

bool is_number(const JsonNode& n) noexcept {
    return n.kind == JsonNode::Kind::integer || n.kind == JsonNode::Kind::number;
}

// Rewrites a number node to an f32 widened to f64; true when that changed its value or kind.
bool set_number(JsonNode& n, float v) {
    const double wide = v;
    const bool changed = n.kind == JsonNode::Kind::integer || node_f64(n) != wide;
    n = JsonNode{.kind = JsonNode::Kind::number, .text = f64_json_text(wide)};
    return changed;
}

// "rkk_" N and the like: true when `id` is `prefix` followed by the decimal N.
bool is_slot_id(std::string_view id, std::string_view prefix, std::size_t n) {
    return id.size() == prefix.size() + 1 && id.starts_with(prefix) &&
           id.back() == static_cast<char>('0' + n);
}

}  // namespace

// [SECTION] Versions

namespace {

// An unsigned 32-bit decimal with one optional leading '+'; anything else counts as 0.
std::uint32_t version_component(std::string_view text) noexcept {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return 0;
    return v;
}

}  // namespace

bool version_is_before(std::string_view text, std::uint32_t major, std::uint32_t minor) noexcept {
    const std::size_t dot = text.find('.');
    const std::uint32_t have_major = version_component(text.substr(0, dot));
    std::uint32_t have_minor = 0;
    if (dot != std::string_view::npos) {
        const std::string_view rest = text.substr(dot + 1);
        have_minor = version_component(rest.substr(0, rest.find('.')));
    }
    return have_major == major ? have_minor < minor : have_major < major;
}

bool version_before_0_25(std::string_view text) noexcept {
    return version_is_before(text, 0, 25);
}

// [SECTION] Value remaps

std::int32_t delay_division_remap(std::int32_t v) noexcept {
    constexpr std::int32_t SHIFT =
        DELAY_DIVISIONS_AFTER - DELAY_DIVISIONS_BEFORE;  // five new short divisions
    constexpr std::int32_t OLD_ONE = 5;                  // old 1 lands on the first of the shifted block
    if (v < 1) return 0;
    if (v == 1) return OLD_ONE;
    return v >= DELAY_DIVISIONS_AFTER - 1 - SHIFT ? DELAY_DIVISIONS_AFTER - 1 : v + SHIFT;
}

float note_division_index(float normalized) noexcept {
    const float v = std::isnan(normalized) ? 0.0f : std::clamp(normalized, 0.0f, 1.0f);
    const float at = v * RACK_DIVISION_SPAN;
    const OldDivision* nearest = &OLD_RACK_DIVISIONS.front();
    for (const OldDivision& d : OLD_RACK_DIVISIONS)
        if (std::fabs(at - d.eighteenths) < std::fabs(at - nearest->eighteenths)) nearest = &d;
    const auto current = std::ranges::find(RACK_DIVISIONS, nearest->name);
    if (current == RACK_DIVISIONS.end()) return normalized;
    return static_cast<float>(current - RACK_DIVISIONS.begin()) / RACK_DIVISION_SPAN;
}

RackSlotKinds rack_slot_kinds(const Params& params) {
    RackSlotKinds kinds;
    for (std::size_t n = 1; n <= MIGRATED_RACK_SLOTS; ++n) {
        const auto entry = params.find(fmt::format("rkk_{}", n));
        if (entry != params.end() && entry->second.kind == StoredParamValue::Kind::i32)
            kinds[n - 1] = entry->second.i32;
    }
    return kinds;
}

RackSlotKinds rack_slot_kinds(std::span<const ParamValue> pairs) {
    constexpr float OLD_RACK_KIND_STEPS = RACK_KINDS_BEFORE - 1;
    RackSlotKinds kinds;
    for (std::size_t n = 1; n <= MIGRATED_RACK_SLOTS; ++n) {
        const auto first =
            std::ranges::find_if(pairs, [n](const ParamValue& p) { return is_slot_id(p.id, "rkk_", n); });
        if (first != pairs.end()) kinds[n - 1] = nearest_i32(first->value * OLD_RACK_KIND_STEPS);
    }
    return kinds;
}

RackSlotKinds rack_slot_kinds(const std::map<std::string, float>& values) {
    RackSlotKinds kinds;
    for (std::size_t n = 1; n <= MIGRATED_RACK_SLOTS; ++n)
        if (const auto kind = values.find(fmt::format("rkk_{}", n)); kind != values.end())
            kinds[n - 1] = nearest_i32(kind->second);
    return kinds;
}

float migrate_param_value(const RackSlotKinds& kinds, std::string_view id, float value) noexcept {
    if (id == "dlydiv") return static_cast<float>(delay_division_remap(nearest_i32(value)));
    for (std::size_t n = 1; n <= MIGRATED_RACK_SLOTS; ++n) {
        const std::optional<std::int32_t> kind = kinds[n - 1];
        if (!kind) continue;
        if (is_slot_id(id, "rka_", n) &&
            std::ranges::find(KINDS_WITH_DIVISION_A, *kind) != KINDS_WITH_DIVISION_A.end())
            return note_division_index(value);
        if (is_slot_id(id, "rkb_", n) && *kind == KIND_WITH_DIVISION_B) return note_division_index(value);
    }
    return value;
}

void migrate_normalized_pairs(ParamSnapshot& pairs) {
    constexpr float OLD_DELAY_STEPS = DELAY_DIVISIONS_BEFORE - 1;
    constexpr float NEW_DELAY_STEPS = DELAY_DIVISIONS_AFTER - 1;
    const RackSlotKinds kinds = rack_slot_kinds(pairs);
    for (ParamValue& p : pairs) {
        if (p.id == "dlydiv")
            p.value = static_cast<float>(delay_division_remap(nearest_i32(p.value * OLD_DELAY_STEPS))) /
                      NEW_DELAY_STEPS;
        else
            p.value = migrate_param_value(kinds, p.id, p.value);
    }
}

void migrate_preset_value_map(std::map<std::string, float>& values) {
    const RackSlotKinds kinds = rack_slot_kinds(values);
    for (auto& [id, value] : values) value = migrate_param_value(kinds, id, value);
}

std::optional<float> rescale_enum_value(std::string_view id, float x) noexcept {
    if (id.size() >= 4 && id[0] == 'x' && id[1] >= '0' && id[1] <= '9' && id[2] == '_') id.remove_prefix(3);
    const auto row = std::ranges::find(GROWN_CHOICES, id, &GrownChoices::id);
    if (row == GROWN_CHOICES.end()) return std::nullopt;
    const float v = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    const std::int32_t k = nearest_i32(v * static_cast<float>(row->before - 1));
    return std::clamp(static_cast<float>(k) / static_cast<float>(row->after - 1), 0.0f, 1.0f);
}

// [SECTION] JSON walks and the sorted writer

namespace {

bool is_pair_with_number(const JsonNode& n) {
    return n.kind == JsonNode::Kind::array && n.items.size() == 2 &&
           n.items[0].kind == JsonNode::Kind::string && is_number(n.items[1]);
}

// Visits every element and member value; `pair` handles an [id, number] pair and ends the walk
// below it.
template <class OnPair>
bool walk_pairs(JsonNode& n, OnPair& on_pair) {
    if (is_pair_with_number(n)) return on_pair(n.items[0].text, n.items[1]);
    bool changed = false;
    if (n.kind == JsonNode::Kind::array || n.kind == JsonNode::Kind::object)
        for (JsonNode& item : n.items) changed = walk_pairs(item, on_pair) || changed;
    return changed;
}

void write_sorted(JsonWriter& w, const JsonNode& n) {
    switch (n.kind) {
        case JsonNode::Kind::null:
            w.null();
            return;
        case JsonNode::Kind::boolean:
            w.boolean(n.flag);
            return;
        case JsonNode::Kind::integer:
            if (n.flag)
                w.integer(static_cast<std::int64_t>(-static_cast<std::int64_t>(n.magnitude - 1) - 1));
            else
                w.integer(n.magnitude);
            return;
        case JsonNode::Kind::number:
            w.f64(node_f64(n));
            return;
        case JsonNode::Kind::string:
            w.text(n.text);
            return;
        case JsonNode::Kind::array:
            w.begin_array();
            for (const JsonNode& item : n.items) write_sorted(w, item);
            w.end_array();
            return;
        case JsonNode::Kind::object: {
            std::vector<std::size_t> order(n.keys.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return n.keys[a] < n.keys[b]; });
            w.begin_object();
            for (const std::size_t m : order) {
                w.key(n.keys[m]);
                write_sorted(w, n.items[m]);
            }
            w.end_object();
            return;
        }
    }
}

}  // namespace

bool rescale_enum_values_in_json(JsonNode& value) {
    auto on_pair = [](const std::string& id, JsonNode& number) {
        const std::optional<float> rescaled = rescale_enum_value(id, static_cast<float>(node_f64(number)));
        return rescaled ? set_number(number, *rescaled) : false;
    };
    return walk_pairs(value, on_pair);
}

bool rescale_rack_kinds_in_json(JsonNode& value) {
    auto on_pair = [](const std::string& id, JsonNode& number) {
        if (id.size() < 4 || !id.starts_with("rkk_")) return false;
        const float x = std::clamp(static_cast<float>(node_f64(number)), 0.0f, 1.0f);
        const std::int32_t k = nearest_i32(x * static_cast<float>(RACK_KINDS_BEFORE - 1));
        // Kinds keep their index; the stored value is index / (choices - 1) of the longer list.
        return set_number(number, std::clamp(static_cast<float>(k) / (RACK_KINDS_AFTER - 1), 0.0f, 1.0f));
    };
    return walk_pairs(value, on_pair);
}

std::string json_sorted_text(const JsonNode& value) {
    JsonWriter w;
    write_sorted(w, value);
    return w.take();
}

// [SECTION] Steps

void migrate_state_pre_0_25(Params& params, Fields& fields) {
    const RackSlotKinds kinds = rack_slot_kinds(params);
    for (auto& [id, value] : params) {
        if (value.kind == StoredParamValue::Kind::i32 && id == "dlydiv")
            value.i32 = delay_division_remap(value.i32);
        else if (value.kind == StoredParamValue::Kind::f32)
            value.f32 = migrate_param_value(kinds, id, value.f32);
    }

    if (const auto scenes = fields.find("scenes"); scenes != fields.end()) {
        if (auto list = json_read_text<std::vector<std::optional<ParamSnapshot>>>(scenes->second)) {
            for (auto& snapshot : *list)
                if (snapshot) migrate_normalized_pairs(*snapshot);
            scenes->second = json_write_text(*list);
        }
    }

    if (const auto ab = fields.find("ab-slots"); ab != fields.end()) {
        if (auto node = json_parse(ab->second)) {
            if (node->kind == JsonNode::Kind::object) {
                for (const std::string_view slot : {"a", "b"}) {
                    const auto member = std::ranges::find(node->keys, slot);
                    if (member == node->keys.end()) continue;
                    JsonNode& list = node->items[static_cast<std::size_t>(member - node->keys.begin())];
                    if (list.kind != JsonNode::Kind::array) continue;
                    auto pairs = JsonCodec<ParamSnapshot>::read(list);
                    if (!pairs) continue;
                    migrate_normalized_pairs(*pairs);
                    JsonNode rewritten{.kind = JsonNode::Kind::array};
                    for (const ParamValue& p : *pairs) {
                        JsonNode pair{.kind = JsonNode::Kind::array};
                        pair.items.push_back(JsonNode{.kind = JsonNode::Kind::string, .text = p.id});
                        JsonNode number{.kind = JsonNode::Kind::number};
                        set_number(number, p.value);
                        pair.items.push_back(std::move(number));
                        rewritten.items.push_back(std::move(pair));
                    }
                    list = std::move(rewritten);
                }
            }
            ab->second = json_sorted_text(*node);
        }
    }

    if (const auto sync = fields.find("ms-sync"); sync != fields.end()) {
        using SyncEntry = std::tuple<std::string, std::int32_t>;
        if (auto list = json_read_text<std::vector<SyncEntry>>(sync->second)) {
            for (auto& [id, choice] : *list)
                if (choice >= FIRST_GROWN_SYNC_CHOICE) ++choice;
            sync->second = json_write_text(*list);
        }
    }
}

void migrate_chain_order_pre_0_40(Fields& fields) {
    const std::string old_member = fmt::format("\"chain_order\":{}", OLD_ORDER_TEXT);
    const std::string new_member = fmt::format("\"chain_order\":{}", NEW_ORDER_TEXT);
    for (auto& [key, text] : fields) {
        if (key == "chain-order") {
            const auto order = json_read_text<std::vector<std::uint8_t>>(text);
            if (order && std::ranges::equal(*order, OLD_ORDER)) text = NEW_ORDER_TEXT;
            continue;
        }
        if (text.find(OLD_ORDER_TEXT) == std::string::npos) continue;
        std::string out;
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(old_member, from)) != std::string::npos;
             from = at + old_member.size()) {
            out.append(text, from, at - from);
            out += new_member;
        }
        out.append(text, from);
        text = std::move(out);
    }
}

void migrate_rack_kinds_pre_0_44(Fields& fields) {
    for (auto& [key, text] : fields) {
        if (text.find("rkk_") == std::string::npos) continue;
        auto node = json_parse(text);
        if (!node) continue;
        rescale_rack_kinds_in_json(*node);
        text = json_sorted_text(*node);
    }
}

void migrate_enum_values_pre_0_49(Fields& fields) {
    for (auto& [key, text] : fields) {
        auto node = json_parse(text);
        if (!node) continue;
        if (rescale_enum_values_in_json(*node)) text = json_sorted_text(*node);
    }
}

void migrate_legacy_preset_name(Fields& fields) {
    const auto name = fields.find("preset-name");
    if (name == fields.end()) return;
    const auto stored = json_read_text<std::string>(name->second);
    if (!stored) return;
    if (const auto current = preset_rename_current(*stored))
        name->second = json_write_text(std::string(*current));
}

void migrate_state(PluginState& state) {
    if (version_before_0_25(state.version)) migrate_state_pre_0_25(state.params, state.fields);
    if (version_is_before(state.version, 0, 40)) migrate_chain_order_pre_0_40(state.fields);
    if (version_is_before(state.version, 0, 44)) migrate_rack_kinds_pre_0_44(state.fields);
    if (version_is_before(state.version, 0, 49)) migrate_enum_values_pre_0_49(state.fields);
    migrate_legacy_preset_name(state.fields);
}

}  // namespace keld
