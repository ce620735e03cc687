#include "tarn/tarn_state.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <utility>

#include "framework/number_text.h"
#include "tarn/descriptor.h"

namespace tarn {

namespace {

using Json = nlohmann::json;  // objects keep their keys sorted: the order the record is written in

// The double nearest the shortest text of the f32, so the record shows 0.1, not 0.100000001.
// from_chars, not stod: a host's decimal-comma locale must not change the record.
double f32_for_json(float v) {
    if (!std::isfinite(v)) return 0.0;
    const std::string text = fw::shortest_text(v);
    double d = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

Json stored_value(const fw::Param& p) {
    switch (p.kind()) {
        case fw::ParamKind::Bool:
            return {{"bool", static_cast<const fw::BoolParam&>(p).unmodulated_value()}};
        case fw::ParamKind::Int:
            return {{"i32", static_cast<const fw::IntParam&>(p).unmodulated_value()}};
        case fw::ParamKind::Float:
            return {{"f32", f32_for_json(static_cast<const fw::FloatParam&>(p).unmodulated_value())}};
    }
    return {};
}

// The plain value a stored entry holds for a parameter of this kind; nothing for another kind.
std::optional<float> stored_plain(const Json& v, fw::ParamKind kind) {
    if (!v.is_object() || v.size() != 1) return std::nullopt;
    switch (kind) {
        case fw::ParamKind::Bool:
            if (const auto it = v.find("bool"); it != v.end() && it->is_boolean())
                return it->get<bool>() ? 1.0f : 0.0f;
            break;
        case fw::ParamKind::Int:
            if (const auto it = v.find("i32"); it != v.end() && it->is_number_integer())
                return static_cast<float>(it->get<std::int64_t>());
            break;
        case fw::ParamKind::Float:
            if (const auto it = v.find("f32"); it != v.end() && it->is_number()) {
                const auto f = static_cast<float>(it->get<double>());
                if (std::isfinite(f)) return f;
            }
            break;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> tarn_state_save(TarnParams& params) {
    Json stored = Json::object();
    for (const fw::ParamEntry& e : tarn_param_map(params)) stored[e.id] = stored_value(*e.param);
    Json fields = Json::object();
    if (auto text = params.editor_state.save())
        fields[std::string(params.editor_state.key())] = std::move(*text);
    const Json record{{"version", std::string(TARN_VERSION)}, {"params", stored}, {"fields", fields}};
    const std::string text = record.dump();
    return {text.begin(), text.end()};
}

bool tarn_state_load(TarnParams& params, std::span<const std::uint8_t> bytes) {
    const Json record = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (record.is_discarded() || !record.is_object()) return false;
    const auto stored = record.find("params");
    const auto fields = record.find("fields");
    const auto version = record.find("version");
    if (stored == record.end() || !stored->is_object() || fields == record.end() || !fields->is_object())
        return false;
    if (version != record.end() && !version->is_string()) return false;

    std::vector<std::pair<fw::Param*, float>> values;
    for (const fw::ParamEntry& e : tarn_param_map(params)) {
        const auto v = stored->find(e.id);
        if (v == stored->end()) continue;
        if (const auto plain = stored_plain(*v, e.param->kind())) values.emplace_back(e.param, *plain);
    }
    for (const auto& [param, plain] : values) param->set_normalized(param->plain_to_normalized(plain));
    const auto editor = fields->find(std::string(params.editor_state.key()));
    if (editor != fields->end() && editor->is_string())
        (void)params.editor_state.load(editor->get<std::string>());
    return true;
}

}  // namespace tarn
