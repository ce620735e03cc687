#include "keld/plugin/editor_setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "keld/records/section_order.h"

namespace keld {

static_assert(COPY_SLOT_COUNT == SECTION_COPY_COUNT);

namespace {

constexpr std::string_view ACTION_PREFIX = "act:";
constexpr std::uint8_t MAX_MIDI_MODE = 3;
constexpr std::uint8_t MAX_TAKEOVER = 2;

// A stored range end: clamped to 0..1; a non-finite value keeps the reset value, so no NaN
// reaches the controller conversion.
float stored_range(float value, float reset) noexcept {
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : reset;
}

template <std::size_t N>
void store_row(AtomicArray<std::int32_t, N>& row, const MsSyncSlots& slots) noexcept {
    for (std::size_t k = 0; k < N; ++k) row[k].store(slots[k], std::memory_order_relaxed);
}

MsSyncSlots read_time_sync(const fw::Persisted<std::vector<MsSyncEntry>>& field) noexcept {
    MsSyncSlots slots;
    slots.fill(-1);
    if (const auto list = field.read()) read_ms_sync_slots(*list, slots);
    return slots;
}

}  // namespace

std::optional<std::size_t> find_param_index(const fw::ParamList& list, std::string_view id) noexcept {
    const auto it = std::ranges::find(list, id, &fw::ParamEntry::id);
    if (it == list.end()) return std::nullopt;
    return static_cast<std::size_t>(it - list.begin());
}

std::optional<std::int32_t> parse_action_key(std::string_view key) noexcept {
    if (!key.starts_with(ACTION_PREFIX)) return std::nullopt;
    std::string_view number = key.substr(ACTION_PREFIX.size());
    number = number.substr(0, number.find(':'));
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    if (number.empty() || !std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(std::min<std::uint64_t>(magnitude, 1ull << 32))
                 : static_cast<std::int64_t>(std::min<std::uint64_t>(magnitude, 1ull << 32));
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void restore_midi_map(PersistedFields& fields, const fw::ParamList& list, SharedState& shared) {
    midi_links_reset(shared.midi_links);
    if (const auto opts = fields.midi_map_opts.read()) {
        for (const auto& [slot, min, max, mode] : *opts) {
            shared.midi_links.min[slot].store(stored_range(min, 0.0f), std::memory_order_relaxed);
            shared.midi_links.max[slot].store(stored_range(max, 1.0f), std::memory_order_relaxed);
            shared.midi_links.mode[slot].store(std::min(mode, MAX_MIDI_MODE), std::memory_order_relaxed);
        }
    }
    const auto takeover = fields.midi_takeover.read();
    shared.midi_takeover.store(takeover ? std::min(*takeover, MAX_TAKEOVER) : MAX_TAKEOVER,
                               std::memory_order_relaxed);
    if (const auto map = fields.midi_map.read()) {
        for (const auto& [slot, key] : *map) {
            std::optional<std::int32_t> target = parse_action_key(key);
            if (!target) {
                if (const auto index = find_param_index(list, key))
                    target = static_cast<std::int32_t>(*index);
            }
            if (target) shared.midi_links.target[slot].store(*target, std::memory_order_relaxed);
        }
    }
}

void publish_chain_order(PersistedFields& fields, SharedState& shared) {
    std::vector<std::uint8_t> stored;
    if (const auto order = fields.chain_order.read()) stored = *order;
    const ChainOrder order = normalize_order(stored);
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i)
        shared.chain_order[i].store(order[i], std::memory_order_relaxed);
}

void publish_time_sync(KeldParams& params, SharedState& shared) {
    store_row(shared.tempo_sync.rows, read_time_sync(params.fields.ms_sync));
    const auto& copies = params.section_copies.copies;
    for (std::size_t i = 0; i < std::min(copies.size(), COPY_SLOT_COUNT); ++i)
        store_row(shared.tempo_sync.copy_rows[i], read_time_sync(copies[i]->fields.ms_sync));
}

}  // namespace keld
