// The steps of a block that move the instance's own parameters before the settings are built:
// macros and quick controls, scene changes, recalls and glides, the morph pad and the chain
// morph, and the frozen section copies that hold theirs. Every value set here is reported to the
// host.

#include <algorithm>
#include <cmath>

#include "keld/plugin/keld_plugin.h"
#include "keld/plugin/lead_follow.h"
#include "keld/plugin/link_registry.h"
#include "keld/plugin/macro_controls.h"
#include "keld/plugin/scene_morph.h"

namespace keld {

namespace {

float plain(const fw::Param* p) noexcept {
    return p != nullptr ? p->plain_value() : 0.0f;
}

bool on(const fw::Param* p) noexcept {
    return plain(p) > 0.5f;
}

std::int32_t integer(const fw::Param* p) noexcept {
    return static_cast<std::int32_t>(std::lround(plain(p)));
}

template <std::size_t N>
std::array<float, N> plain_values(const std::array<const fw::Param*, N>& handles) noexcept {
    std::array<float, N> v{};
    for (std::size_t i = 0; i < N; ++i) v[i] = handles[i] ? handles[i]->plain_value() : 0.0f;
    return v;
}

}  // namespace

void KeldPlugin::run_control_moves(std::uint32_t n, const MidiParamWriter& w) noexcept {
    const auto macros = plain_values(entry_.macros);
    run_macros(macro_moves_, params_->fields.macros, macros, param_ids_, w);
    run_quick_controls(quick_moves_, plain_values(entry_.quick), n, sample_rate_, param_ids_, w);
    macro_rest(macro_moves_, macros, n, sample_rate_);
}

void KeldPlugin::hold_frozen(const MidiParamWriter& w) noexcept {
    hold_frozen_params(params_->fields.copy_frozen, param_ids_, frozen_values_, held_mask_, w);
}

MorphControls KeldPlugin::morph_controls() const noexcept {
    return {.on = on(entry_.mphon),
            .x = plain(entry_.mphx),
            .y = plain(entry_.mphy),
            .motion = integer(entry_.mphmot),
            .rate_hz = plain(entry_.mphrate),
            .sync = on(entry_.mphsync),
            .division = integer(entry_.mphdiv),
            .size_pct = plain(entry_.mphsize),
            .chain_amount = plain(entry_.chmorph)};
}

void KeldPlugin::change_scene(const MidiParamWriter& w) noexcept {
    const LayoutFields layout{params_->fields, *shared_, layout_handover_};
    if (scene_chain_pending_ &&
        switch_scene_chain(layout, scene_chain_pending_->first, scene_chain_pending_->second))
        scene_chain_pending_.reset();
    if (entry_.scene == nullptr) return;
    const std::int32_t s = integer(entry_.scene);
    if (s == last_scene_) return;
    const std::int32_t entered = std::max(s, 0);
    if (last_scene_ >= 0 && on(entry_.scnchain)) {
        // A busy field keeps the change for the next block rather than losing it.
        if (switch_scene_chain(layout, last_scene_, entered))
            scene_chain_pending_.reset();
        else
            scene_chain_pending_.emplace(last_scene_, entered);
    }
    const std::uint32_t mark = shared_->scene_mark.exchange(0, std::memory_order_relaxed);
    if (mark != static_cast<std::uint32_t>(s + 1) && on(entry_.scn_on) && last_scene_ >= 0) {
        if (auto scenes = params_->fields.scenes.try_write()) {
            const auto slot = [&](std::int32_t i) -> std::optional<ParamSnapshot>* {
                return i >= 0 && static_cast<std::size_t>(i) < scenes->size()
                           ? &(*scenes)[static_cast<std::size_t>(i)]
                           : nullptr;
            };
            // The scene being left keeps what the user made of it.
            if (auto* left = slot(last_scene_); left && *left) {
                for (ParamValue& v : **left)
                    if (const auto at = param_index_of(param_ids_, v.id))
                        v.value = param_list_[*at].param->unmodulated_normalized();
            }
            // Recalled under the lock: the stored scene is read in place, never cloned.
            if (auto* next = slot(s); next && *next)
                recall_scene(scene_rt_, **next, plain(entry_.sglide), sample_rate_, param_ids_, w);
        }
    }
    last_scene_ = s;
}

void KeldPlugin::take_pending_recall(const MidiParamWriter& w) noexcept {
    PendingRecall& pending = shared_->pending_recall;
    fw::HandoverBox<ParamSnapshot>* box = pending.take_posted();
    if (box == nullptr) return;
    // Swaps only: the previous recall goes back to the poster, who frees it.
    recall_taken_.swap(box->value);
    pending.give_back(box);
    recall_scene(scene_rt_, recall_taken_, plain(entry_.sglide), sample_rate_, param_ids_, w);
}

void KeldPlugin::run_morph(std::uint32_t n, double tempo, std::optional<double> position,
                           const MidiParamWriter& w) noexcept {
    const MorphControls c = morph_controls();
    advance_morph_motion(scene_rt_, c, params_->fields.morph_path, tempo, position, n, sample_rate_);
    blend_scenes(scene_rt_, c, params_->fields.scenes, param_ids_, w);
    apply_chain_morph(scene_rt_, c, {params_->fields, *shared_, layout_handover_}, param_ids_, w);
}

void KeldPlugin::keep_layouts_ready(fw::LatencyReport& requests) noexcept {
    layout_handover_.take();
    layout_handover_.want_if_stale(params_->fields);
    if (layout_handover_.asked()) requests.request_main_thread();
}

void KeldPlugin::follow_lead(const MidiParamWriter& w) noexcept {
    LinkSlots& slots = link_registry_slots();
    if (!link_slot_) link_slot_ = link_registry_claim(slots);  // none free: again next block
    const bool backing = integer(entry_.busrole) > 1;
    const LeadState lead =
        backing ? link_registry_read_lead(slots, link_slot_, link_registry_now()) : LeadState{};
    lead_number_ = lead.found ? lead.number : 0;
    block_ctx_.lead_found = lead.found;
    block_ctx_.lead_readings = {lead.level, lead.level_pair};
    block_ctx_.lead_key = lead.key;
    block_ctx_.lead_note_map = lead.key_note_map;
    block_ctx_.lead_tempo = {.active = lead.found && on(entry_.bustempo) && lead.tempo > 1.0f,
                             .bpm = lead.tempo};

    // The own values only while following, which alone looks at them: twelve parameter objects,
    // read every block, mostly missed the cache.
    const bool following = backing && lead.found;
    FollowValues own{};
    for (std::size_t i = 0; following && i < FOLLOW_VALUE_COUNT; ++i)
        own[i] = follow_indices_[i] ? param_list_[*follow_indices_[i]].param->unmodulated_normalized() : NAN;
    const FollowResult to = follow_lead_sound(follow_state_, following, plain(entry_.busfollow) / 100.0f, own,
                                              lead.follow_values);
    for (std::size_t i = 0; i < FOLLOW_VALUE_COUNT; ++i) {
        const auto at = follow_indices_[i];
        if (to[i] && at && !(*at < held_mask_.size() && held_mask_[*at] != 0)) w.set(*at, *to[i]);
    }
}

void KeldPlugin::publish_link(const NoteMap& notes) noexcept {
    if (!link_slot_) return;
    LinkPublish record{.key_note_map = notes,
                       .tempo = on(entry_.tmpown) ? plain(entry_.tmpbpm) : 0.0f,
                       .role = static_cast<std::uint8_t>(std::clamp(integer(entry_.busrole), 0, 2)),
                       .key = static_cast<std::uint8_t>(std::clamp(integer(entry_.key), 0, 11)),
                       .scale = static_cast<std::uint8_t>(std::clamp(integer(entry_.scale), 0, 255))};
    if (engine_) {
        // The output's level and presence envelopes of this block: a backing instance ducks and
        // carves under them. A reading gone non-finite is published as silence.
        const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
        record.level = finite(engine_->meters.lead_level);
        record.level_pair = finite(engine_->meters.lead_presence);
    }
    for (std::size_t i = 0; i < FOLLOW_VALUE_COUNT; ++i)
        record.follow_values[i] =
            follow_indices_[i] ? param_list_[*follow_indices_[i]].param->unmodulated_normalized() : NAN;
    LinkSlots& slots = link_registry_slots();
    link_registry_publish(slots, *link_slot_, record, link_registry_now());
    shared_->link_number.store(slots[*link_slot_].number.load(std::memory_order_relaxed),
                               std::memory_order_relaxed);
}

}  // namespace keld
