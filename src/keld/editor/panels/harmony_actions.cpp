/*
 * Turns a single action on the HARMONY tab into writes to many parameters, through find_param and
 * the HostSetter, with numbered ids built from a 0-based voice index. The mirror rule depends on
 * state kept between calls: it compares the current table with the one left by the previous call,
 * then replaces it. Styles, chord shapes, voicings and snapshot recalls push an undo step before
 * their first write, so one undo covers the lot. Voice locks are read afresh from the parameters
 * wherever they are consulted.
 */
#include "keld/editor/panels/harmony_actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "keld/editor/core/bulk_values.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/panels/backing_styles.h"
#include "keld/editor/panels/harmony_texts.h"
#include "keld/presets/preset_list_order.h"
#include "keld/presets/section_preset_table.h"

namespace keld {

namespace {

// The positions are the column numbers of HarmonyMirrorValues. PAN, BEHIND and the literal indices
// in set_harmony_voice rely on this order, so a new id must be matched there.
constexpr std::array<std::string_view, 7> MIRROR_IDS{"hpan", "hlev", "hdel", "hfor", "hback", "hfb", "hz"};
constexpr std::size_t PAN = 0, BEHIND = 4;

// NaN stands for a missing parameter. It fails every greater-than test, so a voice without a lock
// parameter counts as unlocked, and set_harmony_voice skips such values.
float plain_of(const EditorState& state, std::string_view id) {
    const auto p = find_param(state, id);
    return p ? p->param->unmodulated_plain() : std::numeric_limits<float>::quiet_NaN();
}

bool voice_locked(const EditorState& state, std::size_t voice) {
    return plain_of(state, numbered_param_id("hlock", voice)) > 0.5f;
}

// Compares exactly, without a tolerance, so even the smallest knob step counts as a change.
bool changed(const HarmonyMirrorValues& now, const HarmonyMirrorValues& before) {
    for (std::size_t k = 0; k < now.size(); ++k)
        if (!(now[k] == before[k])) return true;
    return false;
}

}  // namespace

// [SECTION] MIRROR L/R

HarmonyMirrorTable harmony_mirror_table(const EditorState& state) {
    HarmonyMirrorTable t{};
    for (std::size_t v = 0; v < HARMONY_VOICES; ++v)
        for (std::size_t k = 0; k < MIRROR_IDS.size(); ++k) {
            const float x = plain_of(state, numbered_param_id(MIRROR_IDS[k], v));
            // The behind switch is reduced to 0 or 1, so 0.7 and 1.0 compare as equal; NaN passes
            // through to keep marking a missing parameter.
            t[v][k] = k == BEHIND && !std::isnan(x) ? (x > 0.5f ? 1.0f : 0.0f) : x;
        }
    return t;
}

void set_harmony_voice(const EditorState& state, const HarmonyMirrorTable& table, HostSetter& setter,
                       std::size_t source, std::size_t target) {
    // Equal indices are not rejected: a voice copied onto itself would have its own pan negated.
    if (source >= HARMONY_VOICES || target >= HARMONY_VOICES) return;
    const HarmonyMirrorValues& v = table[source];
    for (const std::size_t k :
         {PAN, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{6}})
        if (!std::isnan(v[k]))
            set_param_plain(setter, state, numbered_param_id(MIRROR_IDS[k], target), k == PAN ? -v[k] : v[k]);
    if (const auto behind = find_param(state, numbered_param_id("hback", target)))
        set_param_normalized(setter, *behind, v[BEHIND] > 0.5f ? 1.0f : 0.0f);
}

// Needs a call every frame, even with the mirror off, because each call refreshes the baseline the
// next one compares with. The frame of a MIRROR click only records, so switching it on moves no
// voice by itself.
void harmony_mirror_rule(HostSetter& setter, EditorState& state, bool user_acting, bool mirror_clicked) {
    bool mirror = false;
    if (const auto on = instance_fields(state).harm_mirror.read()) mirror = *on;
    const HarmonyMirrorTable now = harmony_mirror_table(state);
    if (mirror && user_acting && state.harmony_mirror_snapshot && !mirror_clicked) {
        const HarmonyMirrorTable& before = *state.harmony_mirror_snapshot;
        // Pairs are 0 and 1, 2 and 3, 4 and 5. Index 6 fails the test (7 < 7), so the seventh
        // voice has no partner.
        for (std::size_t j = 0; j + 1 < HARMONY_VOICES; j += 2) {
            const std::size_t k = j + 1;
            // A lock on either voice stops the pair in both directions.
            if (voice_locked(state, j) || voice_locked(state, k)) continue;
            // When both voices changed in the same frame, the lower one wins and overwrites its
            // partner.
            if (changed(now[j], before[j]))
                set_harmony_voice(state, now, setter, j, k);
            else if (changed(now[k], before[k]))
                set_harmony_voice(state, now, setter, k, j);
        }
    }
    // Read again instead of storing `now`, so the values just written to a partner belong to the
    // baseline and are not taken for a user change next time.
    state.harmony_mirror_snapshot = harmony_mirror_table(state);
}

// [SECTION] Backing styles, chord shapes and voicings

void apply_backing_style(HostSetter& setter, EditorState& state, std::size_t style) {
    // Checked before the undo step, so a bad index leaves no empty step behind.
    if (style >= BACKING_STYLE_COUNT) return;
    const BackingStyle& s = BACKING_STYLES[style];
    push_undo_step(state);
    set_param_plain(setter, state, "hbstyle", static_cast<float>(style));
    set_param_plain(setter, state, "hbtone", s.tone);
    set_param_plain(setter, state, "hbdist", s.distance);
    set_param_plain(setter, state, "hbglue", s.glue);
    // Style 0 sets only the four backing parameters above; voices, section switch and mode stay as
    // they are.
    if (style == 0) return;
    set_param_plain(setter, state, "h_on", 1.0f);
    set_param_plain(setter, state, "hmode", 1.0f);
    set_param_plain(setter, state, "hhum", s.humanize);
    set_param_plain(setter, state, "hmix", s.mix);
    ParamSnapshot placed;
    for (std::size_t v = 0; v < HARMONY_VOICES; ++v) {
        if (voice_locked(state, v)) continue;
        const BackingVoice& b = s.voices[v];
        set_param_plain(setter, state, numbered_param_id("hon", v), b.on ? 1.0f : 0.0f);
        // A voice the style leaves off loses only its switch; its interval, pan and level are
        // kept.
        if (!b.on) continue;
        set_param_plain(setter, state, numbered_param_id("hsm", v), 0.0f);
        set_param_plain(setter, state, numbered_param_id("hint", v), b.interval);
        set_param_plain(setter, state, numbered_param_id("hpan", v), b.pan);
        set_param_plain(setter, state, numbered_param_id("hlev", v), b.level);
        set_param_plain(setter, state, numbered_param_id("hfor", v), b.formant);
        set_param_plain(setter, state, numbered_param_id("hdel", v), b.delay);
    }
    // Describes the whole arrangement, locked voices included, for apply_harmony_values. Level,
    // formant and delay are absent because the first loop has already written them.
    for (std::size_t v = 0; v < HARMONY_VOICES; ++v) {
        const BackingVoice& b = s.voices[v];
        placed.push_back({numbered_param_id("hon", v), b.on ? 1.0f : 0.0f});
        if (!b.on) continue;
        placed.push_back({numbered_param_id("hpan", v), b.pan});
        placed.push_back({numbered_param_id("hint", v), b.interval});
        placed.push_back({numbered_param_id("hsm", v), 0.0f});
    }
    placed.push_back({"hmode", 1.0f});
    apply_harmony_values(setter, state, placed, true);
}

void apply_chord_shape(HostSetter& setter, EditorState& state, const ChordShape& shape) {
    push_undo_step(state);
    set_param_plain(setter, state, "hmode", 1.0f);
    for (std::size_t v = 0; v < HARMONY_VOICES; ++v) {
        if (voice_locked(state, v)) continue;
        std::optional<float> interval;
        // Stops at `count` because unused entries default to voice 0 with interval 0. Reading the
        // fourth entry of "Power" would replace the first voice's 4 with 0.
        for (std::size_t i = 0; i < shape.count; ++i)
            if (shape.voices[i].voice == v) interval = shape.voices[i].interval;
        set_param_plain(setter, state, numbered_param_id("hsm", v), 0.0f);
        set_param_plain(setter, state, numbered_param_id("hon", v), interval ? 1.0f : 0.0f);
        if (interval) set_param_plain(setter, state, numbered_param_id("hint", v), *interval);
    }
}

// Returns a 1-based number, so callers subtract 1 before indexing: "hpan_3" gives 3, while "h_on"
// gives 0.
std::size_t voice_of_id(std::string_view id) noexcept {
    const std::size_t underscore = id.rfind('_');
    if (underscore == std::string_view::npos) return 0;
    std::string_view digits = id.substr(underscore + 1);
    // std::from_chars accepts no plus sign, so one is removed here: "hon_+2" gives 2.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return 0;
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The digits must reach the end of the id and lie within 1 to 7: "hon_3x", "hon_0" and "hon_8"
    // all give 0, as does a number too large for `unsigned`.
    if (ec != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > HARMONY_VOICES) return 0;
    return n;
}

std::vector<Voicing> harmony_voicings() {
    std::vector<Voicing> out(1, Voicing{"NONE (voices off)", {}});
    for (std::size_t v = 0; v < HARMONY_VOICES; ++v)
        out[0].values.push_back({fmt::format("hon_{}", v + 1), 0.0f});
    const auto groups = factory_section_presets("HARMONY");
    const auto library = std::ranges::find_if(
        groups, [](const SectionPresetGroup& g) { return g.name.starts_with("VOICING LIBRARY"); });
    if (library == groups.end()) return out;
    for (const SectionPresetItem& item : library->items) {
        // The reference holds only until the next emplace_back, which may move the vector's
        // elements.
        Voicing& v = out.emplace_back(Voicing{std::string(item.name), {}});
        for (const SectionPresetPair& p : item.pairs)
            v.values.push_back({std::string(p.id), static_cast<float>(p.value)});
    }
    // Sorting starts at the second element to keep the NONE entry on top.
    std::stable_sort(out.begin() + 1, out.end(),
                     [](const Voicing& a, const Voicing& b) { return name_less(a.name, b.name); });
    return out;
}

void apply_voicing(HostSetter& setter, EditorState& state, std::span<const ParamValue> values) {
    push_undo_step(state);
    for (const ParamValue& pv : values) {
        const std::size_t voice = voice_of_id(pv.id);
        // Ids that belong to no voice give 0 and are applied whatever the locks say.
        if (voice != 0 && voice_locked(state, voice - 1)) continue;
        if (const auto p = find_param(state, pv.id))
            set_param_normalized(setter, *p, static_cast<float>(p->param->plain_to_normalized(pv.value)));
    }
    // Runs after the pairs, so it overrides any "hsm" value the voicing brought along.
    for (std::size_t v = 0; v < HARMONY_VOICES; ++v)
        if (!voice_locked(state, v)) set_param_plain(setter, state, numbered_param_id("hsm", v), 0.0f);
    set_undo_label(state, "Harmony voicing");
}

// [SECTION] Snapshots

std::array<bool, HARMONY_SNAPSHOT_SLOTS> harmony_snapshot_filled(const EditorState& state) {
    std::array<bool, HARMONY_SNAPSHOT_SLOTS> filled{};
    if (const auto snaps = instance_fields(state).harm_snaps.read())
        for (std::size_t i = 0; i < filled.size() && i < snaps->size(); ++i)
            filled[i] = (*snaps)[i].has_value();
    return filled;
}

void store_harmony_snapshot(EditorState& state, std::size_t slot) {
    if (slot >= HARMONY_SNAPSHOT_SLOTS) return;
    ParamSnapshot values;
    // Normalised values, unlike the plain ones in a Voicing; recall writes them back without
    // conversion.
    for (const EditorParam& p : state.param_list.entries)
        if (is_harmony_snapshot_id(p.id)) values.push_back({p.id, p.ref.param->unmodulated_normalized()});
    state.harmony_store_armed = false;
    auto snaps = instance_fields(state).harm_snaps.write();
    if (!snaps) return;
    // Only grows the list, so existing slots keep their contents.
    if (snaps->size() < HARMONY_SNAPSHOT_SLOTS) snaps->resize(HARMONY_SNAPSHOT_SLOTS);
    (*snaps)[slot] = std::move(values);
    state.assist_log.push_back(
        {false,
         fmt::format("Harmony snapshot {} saved: click it any time to bring this setup back.", slot + 1)});
}

void recall_harmony_snapshot(HostSetter& setter, EditorState& state, std::size_t slot) {
    // Copied out so that read access ends before parameters are written; an empty slot returns
    // before an undo step is made.
    std::optional<ParamSnapshot> values;
    if (const auto snaps = instance_fields(state).harm_snaps.read())
        if (slot < snaps->size()) values = (*snaps)[slot];
    if (!values) return;
    push_undo_step(state);
    for (const ParamValue& pv : *values)
        if (const auto p = find_param(state, pv.id)) set_param_normalized(setter, *p, pv.value);
}

void clear_harmony_snapshot(EditorState& state, std::size_t slot) {
    {
        auto snaps = instance_fields(state).harm_snaps.write();
        if (!snaps || slot >= snaps->size() || !(*snaps)[slot]) return;
        (*snaps)[slot].reset();
    }
    state.assist_log.push_back({false, fmt::format("Harmony snapshot {} emptied.", slot + 1)});
}

}  // namespace keld
