// Index
// - [SECTION] Parameter values
// - [SECTION] Persisted fields
// - [SECTION] Record and stream

#include "keld/state/state_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "keld/state/state_migration.h"

namespace keld {

namespace {

// [SECTION] Parameter values

StoredParamValue stored_value(const fw::Param& param) {
    switch (param.kind()) {
        case fw::ParamKind::Float: {
            const auto& p = static_cast<const fw::FloatParam&>(param);
            const float v = p.unmodulated_value();
            // A non-finite value has no JSON form: the default keeps the record readable.
            return StoredParamValue::of_f32(std::isfinite(v) ? v : p.default_value());
        }
        case fw::ParamKind::Int:
            return StoredParamValue::of_i32(static_cast<const fw::IntParam&>(param).unmodulated_value());
        case fw::ParamKind::Bool:
            return StoredParamValue::of_bool(static_cast<const fw::BoolParam&>(param).unmodulated_value());
    }
    return {};
}

// Sets the parameter when the stored kind fits it; false when passed over.
bool apply_stored_value(fw::Param& param, const StoredParamValue& value) {
    using Kind = StoredParamValue::Kind;
    switch (param.kind()) {
        case fw::ParamKind::Float:
            if (value.kind != Kind::f32) return false;
            param.set_plain(value.f32);
            return true;
        case fw::ParamKind::Int:
            if (value.kind != Kind::i32) return false;
            param.set_normalized(static_cast<const fw::IntParam&>(param).range().normalize(value.i32));
            return true;
        case fw::ParamKind::Bool:
            if (value.kind != Kind::boolean) return false;
            param.set_normalized(value.boolean ? 1.0f : 0.0f);
            return true;
    }
    // No parameter of this set has named choices, so a "string" value fits none.
    return false;
}

// [SECTION] Persisted fields

std::string copy_prefix(std::size_t k) {
    return fmt::format("x{}:", k + FIRST_COPY_NUMBER);
}

}  // namespace

FieldTexts serialize_persisted_fields(KeldParams& params) {
    // A layout switch writes the order, the five copy lists and the scene chains together: held
    // for reading together, the record never pairs an old order with new lists. Nested reads of
    // the same locks below never wait (readers do not queue behind writers).
    PersistedFields& f = params.fields;
    const std::array held{f.chain_order.lock().read(),          f.section_copies.lock().read(),
                          f.section_copies_at.lock().read(),    f.section_copies_opts.lock().read(),
                          f.section_copies_names.lock().read(), f.section_opts.lock().read(),
                          f.scene_chains.lock().read()};
    FieldTexts out;
    for (const fw::PersistedField* field : params.fields.all())
        if (std::optional<std::string> text = field->save())
            out.emplace(std::string(field->key()), std::move(*text));
    serialize_copy_fields(params.section_copies, out);
    return out;
}

void serialize_copy_fields(const SectionCopies& copies, FieldTexts& out) {
    for (std::size_t k = 0; k < copies.copies.size(); ++k) {
        if (!copies.copies[k]) continue;
        const std::string prefix = copy_prefix(k);
        for (auto& [key, text] : serialize_persisted_fields(*copies.copies[k]))
            out.emplace(prefix + key, std::move(text));
    }
}

void deserialize_persisted_fields(KeldParams& params, const FieldTexts& fields) {
    const auto all = params.fields.all();
    for (const auto& [key, text] : fields) {
        const auto field = std::ranges::find(all, std::string_view(key), &fw::PersistedField::key);
        // A text its reader refuses leaves the field as it was; no message.
        if (field != all.end()) (void)(*field)->load(text);
    }
    deserialize_copy_fields(params.section_copies, fields);
}

void deserialize_copy_fields(SectionCopies& copies, const FieldTexts& fields) {
    for (std::size_t k = 0; k < copies.copies.size(); ++k) {
        if (!copies.copies[k]) continue;
        const std::string prefix = copy_prefix(k);
        FieldTexts own;
        for (const auto& [key, text] : strip_key_prefix(fields, prefix)) own.emplace(key, text);
        if (!own.empty()) deserialize_persisted_fields(*copies.copies[k], own);
    }
}

// [SECTION] Record and stream

PluginState state_record_of(KeldParams& params, std::string_view version) {
    PluginState state;
    state.version = std::string(version);
    for (const fw::ParamEntry& entry : param_map(params))
        state.params.emplace(entry.id, stored_value(*entry.param));
    state.fields = serialize_persisted_fields(params);
    return state;
}

void state_record_apply(KeldParams& params, const PluginState& state) {
    const fw::ParamList list = param_map(params);
    std::unordered_map<std::string_view, fw::Param*> by_id;
    by_id.reserve(list.size());
    for (const fw::ParamEntry& entry : list) by_id.emplace(entry.id, entry.param);
    for (const auto& [id, value] : state.params)
        if (const auto param = by_id.find(id); param != by_id.end())
            apply_stored_value(*param->second, value);
    deserialize_persisted_fields(params, state.fields);
}

std::vector<std::uint8_t> state_save(KeldParams& params, std::string_view version) {
    return state_stream_bytes(plugin_state_json(state_record_of(params, version)));
}

std::expected<void, std::string> state_load(KeldParams& params, std::span<const std::uint8_t> stream) {
    const auto text = state_stream_text(stream);
    if (!text) return std::unexpected("state: " + text.error());
    auto state = plugin_state_parse(*text);
    if (!state) return std::unexpected("state: " + state.error());
    migrate_state(*state);
    state_record_apply(params, *state);
    return {};
}

}  // namespace keld
