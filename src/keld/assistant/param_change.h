#pragma once
// The assistant's proposed moves: one parameter change, and a sound change (an optional factory
// preset to load first, the changes, the reply). Also carried by coaching steps and diagnosis
// fixes. Plain values in each parameter's own unit, or a choice index; switches 1 on, 0 off.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keld {

enum class ChangeKind : std::uint8_t {
    Add = 0,  // added to the parameter's current plain value
    Set = 1,  // the new plain value
};

struct ParamChange {
    std::string_view id;  // static text; a top-level id or a group element id ("g_4")
    ChangeKind kind = ChangeKind::Set;
    float value = 0.0f;

    friend bool operator==(const ParamChange&, const ParamChange&) = default;
};

// Table helpers: `to` is a Set, `by` an Add.
[[nodiscard]] constexpr ParamChange to(std::string_view id, float value) noexcept {
    return {.id = id, .kind = ChangeKind::Set, .value = value};
}
[[nodiscard]] constexpr ParamChange by(std::string_view id, float value) noexcept {
    return {.id = id, .kind = ChangeKind::Add, .value = value};
}

// A change whose id the record owns: what waits for "fix it" and what a request applies.
struct OwnedParamChange {
    std::string id;
    ChangeKind kind = ChangeKind::Set;
    float value = 0.0f;

    OwnedParamChange() = default;
    OwnedParamChange(std::string id_, ChangeKind kind_, float value_)
        : id(std::move(id_)), kind(kind_), value(value_) {}
    explicit OwnedParamChange(const ParamChange& change)
        : id(change.id), kind(change.kind), value(change.value) {}
    friend bool operator==(const OwnedParamChange&, const OwnedParamChange&) = default;
};

struct SoundChange {
    std::vector<ParamChange> changes;        // in the order they are to be applied
    std::string reply;                       // the sentence the assistant shows
    std::optional<std::string_view> preset;  // factory preset to load before the changes
};

}  // namespace keld
