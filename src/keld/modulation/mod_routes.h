#pragma once
// The audio side's route table: built from "mod-cfg" by a read that never waits, then used once
// per chunk to hand every modulated parameter one offset, the sum of curve(source) x depth over
// its routes. The table has fixed room for 64 routes, so neither a rebuild nor a chunk
// allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "framework/param_list.h"
#include "framework/persisted.h"
#include "keld/records/mod_config.h"
#include "keld/records/mod_sources.h"

namespace keld {

struct ActiveRoute {
    std::size_t param = 0;  // index into the parameter list
    std::size_t route = 0;  // position in `ModConfig::routes`, to find the curve again
    float depth = 0.0f;     // -1..1
    std::uint8_t src = 0;   // 0..52
    std::uint8_t slot = 0;  // position of `param` in the modulated list, to sum without a search
};

struct ModRouteTable {
    std::array<ActiveRoute, MAX_MOD_ROUTES> routes{};
    std::size_t route_count = 0;
    std::array<std::size_t, MAX_MOD_ROUTES> params{};  // each modulated parameter once
    std::size_t param_count = 0;

    [[nodiscard]] std::span<const ActiveRoute> active() const noexcept {
        return {routes.data(), route_count};
    }
    [[nodiscard]] std::span<const std::size_t> modulated() const noexcept {
        return {params.data(), param_count};
    }
    [[nodiscard]] bool empty() const noexcept { return route_count == 0; }
};

// Parameter index of an id text, or nothing. A non-owning reference to the caller's lookup
// (the id map built at activation); the lookup must outlive the call and must not allocate.
class ParamIndexLookup {
  public:
    template <typename F>
    ParamIndexLookup(const F& lookup) noexcept  // NOLINT: implicit, like a function reference
        : object_(&lookup),
          call_([](const void* object, std::string_view id) noexcept -> std::optional<std::size_t> {
              return (*static_cast<const F*>(object))(id);
          }) {
        static_assert(std::is_nothrow_invocable_v<const F&, std::string_view>,
                      "the lookup runs on the audio thread: it must not throw");
    }
    [[nodiscard]] std::optional<std::size_t> operator()(std::string_view id) const noexcept {
        return call_(object_, id);
    }

  private:
    const void* object_;
    std::optional<std::size_t> (*call_)(const void*, std::string_view) noexcept;
};

// Whether the parameter with this id may be the target of a modulation route: not the bypass,
// the few switches whose flipping rebuilds or re-analyses something, no voice lock (any id
// containing "lock") and no macro knob (any id beginning with "mac"). Bytes, case-sensitive.
// The route rebuild and the editor's "Modulate with" menu both ask it. [thread-safe]
[[nodiscard]] bool is_mod_target_param(std::string_view id) noexcept;

// Rebuilds `table` from the first 64 routes of the configuration, skipping routes to unknown or
// out-of-range parameters, to ids `is_mod_target_param` refuses, with a non-finite depth or a
// source above 52. A parameter that lost its last
// route gets offset 0. Returns false, changing nothing, when the configuration cannot be read
// without waiting (a writer holds it) or its lock is broken. [audio-thread]
bool rebuild_mod_routes(const fw::Persisted<ModConfig>& config, std::span<const fw::ParamEntry> params,
                        ParamIndexLookup index_of, ModRouteTable& table) noexcept;

// The sources some route uses. [audio-thread]
[[nodiscard]] std::array<bool, MOD_SOURCE_COUNT> mod_sources_in_use(const ModRouteTable& table) noexcept;

// Sets every modulated parameter's offset: 0 when `held[index]` is set (a frozen copy; an empty
// span holds nothing), else the sum over its routes of curve(source value) x depth. A route's
// curve is read from `config` (the configuration read for this block) only while the route at
// its stored position still has its source; otherwise the value is used without curve.
// [audio-thread]
void apply_mod_offsets(const ModRouteTable& table, const ModConfig& config,
                       std::span<const float, MOD_SOURCE_COUNT> values,
                       std::span<const fw::ParamEntry> params, std::span<const std::uint8_t> held) noexcept;

}  // namespace keld
