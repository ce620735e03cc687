#include "keld/presets/chain_preset.h"

#include <bit>
#include <cmath>
#include <limits>

namespace keld {

namespace {

constexpr std::array CHAIN_PRESET_FIELDS{
    json_field<&ChainPreset::name>("name"),   json_field<&ChainPreset::desc>("desc"),
    json_field<&ChainPreset::order>("order"), json_field<&ChainPreset::tabs>("tabs"),
    json_field<&ChainPreset::at>("at"),       json_field<&ChainPreset::opts>("opts"),
    json_field<&ChainPreset::names>("names"), json_field<&ChainPreset::order_only>("order_only"),
    json_field<&ChainPreset::vals>("vals"),
};
constexpr JsonRecord<ChainPreset> CHAIN_PRESET_FORM{
    .name = "ChainPreset", .fields = CHAIN_PRESET_FIELDS, .min_elements = 0, .defaults = [] {
        return ChainPreset{};
    }};

}  // namespace

bool ChainValue::operator==(const ChainValue& o) const noexcept {
    return kind == o.kind && slot == o.slot && id == o.id &&
           std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(o.value);
}

void JsonCodec<ChainValue>::write(JsonWriter& w, const ChainValue& v) {
    w.begin_array();
    w.integer(static_cast<std::uint64_t>(v.kind));
    w.integer(static_cast<std::uint64_t>(v.slot));
    w.text(v.id);
    if (std::isfinite(v.value))
        w.f32(v.value, 0.0f);
    else
        w.null();
    w.end_array();
}

JsonResult<ChainValue> JsonCodec<ChainValue>::read(const JsonNode& n) {
    // The same tuple as written, with null standing for a value that was not a number.
    using Tuple = std::tuple<std::uint8_t, std::uint8_t, std::string, std::optional<float>>;
    auto t = JsonCodec<Tuple>::read(n);
    if (!t) return std::unexpected(std::move(t.error()));
    auto& [kind, slot, id, value] = *t;
    return ChainValue{kind, slot, std::move(id), value.value_or(std::numeric_limits<float>::quiet_NaN())};
}

void JsonCodec<ChainPreset>::write(JsonWriter& w, const ChainPreset& p) {
    json_write_record(w, p, CHAIN_PRESET_FORM);
}

JsonResult<ChainPreset> JsonCodec<ChainPreset>::read(const JsonNode& n) {
    return json_read_record(n, CHAIN_PRESET_FORM);
}

}  // namespace keld
