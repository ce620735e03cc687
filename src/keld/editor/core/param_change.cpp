/*
 * Carries the editor's parameter changes to the host and reads parameter state back. Complete
 * changes go through send, which clamps, logs and wraps the value in a gesture, while lookups by
 * id mostly go through find_param, which prefers the section copy being shown. apply_param_values
 * and current_param_values share one vector layout, parameters first and chain order last, so a
 * captured state can be written back. The lock tests combine the persisted section titles with the
 * harmony voices' own switches.
 */
#include "keld/editor/core/param_change.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "keld/dsp/float_convert.h"
#include "keld/editor/core/editor_state.h"
#include "keld/params/param_classifiers.h"
#include "keld/params/section_copies.h"

namespace keld {

namespace {

// The copyable sections by copy section index, as section titles name them.
constexpr std::array<std::string_view, COPY_SLOTS> COPY_SECTION_TITLES{"EQ",   "DYNAMICS", "TONE",  "FX",
                                                                       "RACK", "DELAY",    "REVERB"};
// Bounds both the id parser and the scan in any_section_locked. They must agree, or that scan
// could answer false while is_section_locked is true for some id.
constexpr std::size_t HARM_VOICES = 7;

void send(HostSetter& setter, const ParamRef& param, float value) {
    const float v = clamp01(value);
    // The clamped value is logged, so the log holds exactly what the host is sent. is_open guards
    // the dereference of the optional entries.
    if (EditLog& log = setter.log(); log.is_open()) log.entries->push_back({param, v});
    setter.begin_set(param);
    setter.set_normalized(param, v);
    setter.end_set(param);
}

// The voice number of a per-voice harmony id, or none.
std::optional<std::size_t> harmony_voice_of(std::string_view id) {
    // The lock switches are left out so that a voice's lock does not lock the switch that releases
    // it. A section copy's id starts with its "x2_" style prefix and so gives none as well.
    if (id.empty() || id.front() != 'h' || id.starts_with("hlock")) return std::nullopt;
    const auto cut = id.rfind('_');
    if (cut == std::string_view::npos) return std::nullopt;
    std::string_view number = id.substr(cut + 1);
    // from_chars does not accept a leading plus, so it is removed first: "h_a_+3" reads as voice
    // 3.
    if (number.starts_with('+')) number.remove_prefix(1);
    if (number.empty()) return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    // The number must fill the rest of the id: "h_a_3b" stops early and gives none, and so does a
    // number too large for 64 bits.
    if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    if (n < 1 || n > HARM_VOICES) return std::nullopt;
    return static_cast<std::size_t>(n);
}

// The "hlock_<voice>" switch is on.
bool voice_lock_on(const EditorState& state, std::size_t voice) {
    std::array<char, 16> lock_id{};
    // The result's size is the full length of the text, even if it were cut at the buffer's end.
    // Voices 1 to 7 need only seven characters, so the view stays inside the buffer; keep that in
    // mind before allowing larger numbers.
    const auto written = fmt::format_to_n(lock_id.data(), lock_id.size(), "hlock_{}", voice);
    const auto lock = state.param_list.find(std::string_view(lock_id.data(), written.size));
    return lock && lock->param->unmodulated_plain() > 0.5f;
}

}  // namespace

std::optional<ParamRef> find_param(const EditorState& state, std::string_view id) {
    const std::string_view prefix = state.copy_prefix;
    // With prefix "x2_", the id "gain" is tried as "x2_gain" and then as "gain". The fallback lets
    // controls without a copy keep working while a copy is shown.
    if (!prefix.empty() && !id.starts_with(prefix)) {
        std::string copy_id;
        copy_id.reserve(prefix.size() + id.size());
        copy_id.append(prefix).append(id);
        if (auto found = state.param_list.find(copy_id)) return found;
    }
    return state.param_list.find(id);
}

std::string numbered_param_id(std::string_view base, std::size_t index) {
    return fmt::format("{}_{}", base, index + 1);
}

std::optional<ParamRef> find_numbered_param(const EditorState& state, std::string_view base,
                                            std::size_t index) {
    return find_param(state, numbered_param_id(base, index));
}

float param_plain(const EditorState& state, std::string_view id, float fallback) {
    const auto ref = find_param(state, id);
    return ref ? ref->param->unmodulated_plain() : fallback;
}

float param_modulated_plain(const EditorState& state, std::string_view id, float fallback) {
    const auto ref = find_param(state, id);
    return ref ? ref->param->plain_value() : fallback;
}

bool param_switch_on(const ParamRef& param) {
    return param.param->unmodulated_plain() > 0.5f;
}

bool param_switch_on(const std::optional<ParamRef>& param) {
    return param && param_switch_on(*param);
}

bool param_switch_on(const EditorState& state, std::string_view id) {
    return param_switch_on(find_param(state, id));
}

std::vector<std::vector<float>> panel_group_values(
    const EditorState& state, std::span<const std::span<const std::string_view>> groups) {
    std::vector<std::vector<float>> values;
    values.reserve(groups.size());
    for (const std::span<const std::string_view> group : groups) {
        // One list is added per group, even an empty one, so list k belongs to group k. Inside a
        // list unknown ids leave no gap, so a value's position need not match its id's.
        auto& out = values.emplace_back();
        out.reserve(group.size());
        for (const std::string_view id : group)
            if (const auto ref = find_param(state, id)) out.push_back(ref->param->unmodulated_normalized());
    }
    return values;
}

void set_param_normalized(HostSetter& setter, const ParamRef& param, float value) {
    send(setter, param, value);
}

void set_param_plain(HostSetter& setter, const ParamRef& param, float plain) {
    send(setter, param, static_cast<float>(param.param->plain_to_normalized(plain)));
}

void set_param_plain_in_gesture(HostSetter& setter, const ParamRef& param, float plain) {
    // Calls the setter directly because send would begin and end a second gesture inside the
    // caller's.
    setter.set_normalized(param, static_cast<float>(param.param->plain_to_normalized(plain)));
}

void set_param_plain(HostSetter& setter, const EditorState& state, std::string_view id, float plain) {
    if (const auto param = find_param(state, id))
        send(setter, *param, static_cast<float>(param->param->plain_to_normalized(plain)));
}

void apply_param_values(EditorState& state, HostSetter& setter, std::span<const float> values) {
    const auto& entries = state.param_list.entries;
    // Done before the loop below, since after the new scene value is sent the comparison with the
    // current one might find no difference.
    if (const auto at = state.param_list.position("scene"); at && *at < values.size()) {
        // The value the parameter is about to be set to, as a scene number (halves away from zero).
        const auto scene = static_cast<std::int32_t>(std::round(clamp01(values[*at]) * 3.0f));
        const auto now = static_cast<std::int32_t>(std::lround(entries[*at].ref.param->unmodulated_plain()));
        // The mark is the scene number plus one, so it lies in 1 to 4 and scene 0 is posted as 1.
        // For example 0.67 * 3 = 2.01 rounds to scene 2 and posts 3, unless scene 2 is already
        // current.
        if (scene != now)
            state.shared->scene_mark.store(static_cast<std::uint32_t>(scene + 1), std::memory_order_relaxed);
    }
    const std::size_t n = std::min(entries.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) send(setter, entries[i].ref, values[i]);
    // Only the exact length carries an order: with 100 parameters that is 113 values. Any other
    // length leaves the chain order as it was.
    if (values.size() != entries.size() + ORDER_VALUE_COUNT) return;
    std::array<std::uint8_t, ORDER_VALUE_COUNT> bytes{};
    for (std::size_t k = 0; k < ORDER_VALUE_COUNT; ++k) {
        const float v = values[entries.size() + k];
        // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it
        // becomes 0 first. Fractions are cut off: 4.9 gives 4.
        bytes[k] = std::isnan(v) ? 0 : static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
    // set_chain_order stores what it gets, so bytes from an arbitrary vector are normalised here.
    set_chain_order(state, normalize_order(bytes));
}

std::vector<float> current_param_values(const EditorState& state) {
    std::vector<float> values;
    values.reserve(state.param_list.size() + ORDER_VALUE_COUNT);
    for (const auto& entry : state.param_list.entries)
        values.push_back(entry.ref.param->unmodulated_normalized());
    for (const SectionId id : current_chain_order(state)) values.push_back(static_cast<float>(id));
    return values;
}

void reset_copy_section_params(HostSetter& setter, const EditorState& state, std::uint8_t section,
                               std::uint8_t slot) {
    // Both indexes are checked before either table is read.
    if (section >= COPY_SECTION_TITLES.size() || slot >= SECTION_COPY_PREFIX.size()) return;
    const std::string_view prefix = SECTION_COPY_PREFIX[slot];
    const std::string_view title = COPY_SECTION_TITLES[section];
    for (const auto& entry : state.param_list.entries) {
        const std::string_view id = entry.id;
        if (id.size() <= prefix.size() || !id.starts_with(prefix)) continue;
        // The id is classified without its prefix, so a copy falls in the same section as its
        // original. The titles table must spell the sections exactly as param_section returns
        // them, or nothing matches and nothing is reset.
        if (param_section(id.substr(prefix.size())) == title)
            send(setter, entry.ref, entry.ref.param->default_normalized());
    }
}

bool harmony_voice_locked(const EditorState& state, std::string_view id) {
    const auto voice = harmony_voice_of(id);
    return voice && voice_lock_on(state, *voice);
}

bool is_section_locked(const EditorState& state, std::string_view id) {
    if (harmony_voice_locked(state, id)) return true;
    const std::string_view section = param_section(id);
    // The guard is held for the search, and a broken lock counts as no locked section.
    const auto locks = state.params->fields.locks.read();
    return locks && std::ranges::find(*locks, section) != locks->end();
}

bool any_section_locked(const EditorState& state) {
    // Any title counts, even one that no parameter belongs to, so true means only that the test
    // per id is needed. On a broken lock the voices are still checked.
    if (const auto locks = state.params->fields.locks.read(); locks && !locks->empty()) return true;
    for (std::size_t voice = 1; voice <= HARM_VOICES; ++voice)
        if (voice_lock_on(state, voice)) return true;
    return false;
}

void set_chain_order(EditorState& state, const ChainOrder& order) {
    // Each byte is atomic but the order as a whole is not, so a reader on another thread may meet
    // a mix of old and new bytes. current_chain_order normalises what it loads for that reason.
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i)
        state.shared->chain_order[i].store(order[i], std::memory_order_relaxed);
    if (auto stored = instance_params_of(state).fields.chain_order.write())
        stored->assign(order.begin(), order.end());
}

ChainOrder current_chain_order(const EditorState& state) {
    std::array<std::uint8_t, ORDER_LENGTH> bytes{};
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i)
        bytes[i] = state.shared->chain_order[i].load(std::memory_order_relaxed);
    return normalize_order(bytes);
}

float preset_base_value(const EditorState& state, const ParamRef& param) {
    const auto& entries = state.param_list.entries;
    const EditorParam* entry = nullptr;
    // The ref's index normally leads straight to its entry. The comparison confirms that it is the
    // same parameter object, and otherwise the whole list is searched.
    if (param.index < entries.size() && entries[param.index].ref == param) {
        entry = &entries[param.index];
    } else {
        const auto it = std::ranges::find(entries, param, &EditorParam::ref);
        if (it != entries.end()) entry = &*it;
    }
    if (entry == nullptr || param.kind() != fw::ParamKind::Float) return param.param->default_plain();
    // The value is copied out so that the read guard ends before the parameter's mapping is
    // called.
    std::optional<float> stored;
    if (const auto base = state.params->fields.preset_base.read()) {
        const auto it = std::ranges::find(*base, std::string_view(entry->id), &ParamValue::id);
        if (it != base->end()) stored = it->value;
    }
    if (!stored) return param.param->default_plain();
    // Mapped through the range and snapped to the step (halves away from zero), within the range.
    return param.param->normalized_to_plain(clamp01(*stored));
}

}  // namespace keld
