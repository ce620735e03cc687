#include "keld/plugin/macro_controls.h"

#include <algorithm>
#include <limits>

#include "keld/params/persisted_caps.h"

namespace keld {

// A stored state keeps no more macros or targets than these move.
static_assert(MACRO_COUNT == STORED_MACROS && MACRO_TARGET_CAPACITY == STORED_MACRO_TARGETS);

namespace {

constexpr float SET_EPSILON = 1e-7f;  // a frozen value this close is left alone

float start_value(const fw::Param& p) noexcept {
    return p.normalized_to_plain(p.unmodulated_normalized());
}

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) noexcept {
    return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max()
                                                             : a + b;
}

// Target j of the move: its start value shifted by the control's travel since the anchor.
void move_target(const MidiParamWriter& w, std::size_t target, float start, float travel, float from,
                 float to) noexcept {
    const fw::Param& p = *w.params[target].param;
    w.set(target, static_cast<float>(p.plain_to_normalized(start + travel * (to - from))));
}

// Begins a move: anchor and the targets' start values (NaN for an id no parameter has).
template <std::size_t N, std::size_t CAP, typename Targets, typename IdOf>
void begin_move(ControlMoves<N, CAP>& moves, std::size_t i, const Targets& targets, IdOf id_of,
                std::span<const ParamIndexEntry> index, std::span<const fw::ParamEntry> params) noexcept {
    moves.anchor[i] = moves.last[i];
    std::size_t count = 0;
    for (const auto& t : targets) {
        if (count == CAP) break;
        const auto at = param_index_of(index, id_of(t));
        moves.starts[i][count++] = at && *at < params.size() ? start_value(*params[*at].param) : NAN;
    }
    moves.start_count[i] = count;
}

}  // namespace

void run_macros(MacroMoves& moves, const fw::Persisted<std::vector<MacroDef>>& macros,
                std::span<const float, MACRO_COUNT> m, std::span<const ParamIndexEntry> index,
                const MidiParamWriter& w) noexcept {
    const auto moved = [&](std::size_t i) {
        return std::isfinite(moves.last[i]) && std::abs(m[i] - moves.last[i]) > CONTROL_MOVE_EPSILON;
    };
    bool any = false;
    for (std::size_t i = 0; i < MACRO_COUNT; ++i)
        any |= !std::isfinite(moves.last[i]) || std::abs(m[i] - moves.last[i]) > CONTROL_MOVE_EPSILON;
    if (!any) return;  // a block without a move takes no lock
    const auto defs = macros.try_read();
    if (!defs) return;  // `last` stays: the move is seen at the next block

    const std::size_t count = std::min(MACRO_COUNT, defs->size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!moved(i)) continue;
        const std::vector<MacroTarget>& targets = (*defs)[i].targets;
        if (std::isnan(moves.anchor[i]))
            begin_move(
                moves, i, targets, [](const MacroTarget& t) -> std::string_view { return t.id; }, index,
                w.params);
        moves.idle[i] = 0;
        const float travel = (m[i] - moves.anchor[i]) / MACRO_TRAVEL;
        for (std::size_t j = 0; j < moves.start_count[i] && j < targets.size(); ++j) {
            const float s = moves.starts[i][j];
            const auto at = param_index_of(index, targets[j].id);
            if (!std::isfinite(s) || !at || *at >= w.params.size()) continue;
            move_target(w, *at, s, travel, targets[j].from, targets[j].to);
        }
    }
    std::copy(m.begin(), m.end(), moves.last.begin());
}

void run_quick_controls(QuickMoves& moves, std::span<const float, QUICK_COUNT> q, std::uint32_t n,
                        float sample_rate, std::span<const ParamIndexEntry> index,
                        const MidiParamWriter& w) noexcept {
    for (std::size_t i = 0; i < QUICK_COUNT; ++i) {
        const QuickRow& row = QUICK_CONTROLS[i];
        if (!std::isfinite(moves.last[i])) {
            moves.last[i] = q[i];  // the first block only records
            continue;
        }
        if (std::abs(q[i] - moves.last[i]) <= CONTROL_MOVE_EPSILON) {
            moves.idle[i] = saturating_add(moves.idle[i], n);
            if (std::isfinite(moves.anchor[i]) &&
                static_cast<float>(moves.idle[i]) > MOVE_REST_S * sample_rate)
                moves.anchor[i] = NAN;
            continue;
        }
        // Rows list fewer targets than their capacity: the empty ids end them.
        const auto used =
            std::ranges::find(row.targets, std::string_view{}, &QuickTarget::id) - row.targets.begin();
        const std::span<const QuickTarget> targets(row.targets.data(), static_cast<std::size_t>(used));
        if (std::isnan(moves.anchor[i]))
            begin_move(
                moves, i, targets, [](const QuickTarget& t) { return t.id; }, index, w.params);
        moves.idle[i] = 0;
        const float travel = (q[i] - moves.anchor[i]) / QUICK_TRAVEL;
        for (std::size_t j = 0; j < moves.start_count[i]; ++j) {
            const float s = moves.starts[i][j];
            const auto at = param_index_of(index, targets[j].id);
            if (!std::isfinite(s) || !at || *at >= w.params.size()) continue;
            move_target(w, *at, s, travel, targets[j].from, targets[j].to);
        }
        if (q[i] > moves.last[i]) {
            for (const std::string_view id : row.switches) {
                if (id.empty()) continue;
                const auto at = param_index_of(index, id);
                if (at && *at < w.params.size() && w.params[*at].param->unmodulated_normalized() < 0.5f)
                    w.set(*at, 1.0f);
            }
        }
        moves.last[i] = q[i];
    }
}

void macro_rest(MacroMoves& moves, std::span<const float, MACRO_COUNT> m, std::uint32_t n,
                float sample_rate) noexcept {
    for (std::size_t i = 0; i < MACRO_COUNT; ++i) {
        if (!std::isfinite(moves.anchor[i]) || std::abs(m[i] - moves.last[i]) > CONTROL_MOVE_EPSILON)
            continue;
        moves.idle[i] = saturating_add(moves.idle[i], n);
        if (static_cast<float>(moves.idle[i]) > MOVE_REST_S * sample_rate) moves.anchor[i] = NAN;
    }
}

void hold_frozen_params(const fw::Persisted<std::vector<FrozenCopy>>& copy_frozen,
                        std::span<const ParamIndexEntry> index, std::vector<FrozenValue>& frozen,
                        std::span<std::uint8_t> held_mask, const MidiParamWriter& w) noexcept {
    if (const auto stored = copy_frozen.try_read()) {
        frozen.clear();
        for (const auto& [section, copy, values] : *stored) {
            for (const ParamValue& v : values) {
                const auto at = param_index_of(index, v.id);
                if (at && frozen.size() < frozen.capacity()) frozen.emplace_back(*at, v.value);
            }
        }
    }
    std::fill(held_mask.begin(), held_mask.end(), std::uint8_t{0});
    for (const auto& [at, value] : frozen) {
        if (at >= held_mask.size() || at >= w.params.size()) continue;
        held_mask[at] = 1;
        if (std::abs(w.params[at].param->unmodulated_normalized() - value) > SET_EPSILON) w.set(at, value);
    }
}

}  // namespace keld
