// Index
// - [SECTION] Lookups
// - [SECTION] Recall and glide
// - [SECTION] Motion and blend
// - [SECTION] Layout: capture and apply
// - [SECTION] Chain morph and scene chains

#include "keld/plugin/scene_morph.h"

#include <algorithm>
#include <cmath>

#include "keld/params/param_classifiers.h"
#include "keld/plugin/morph_motion.h"
#include "keld/records/section_order.h"

namespace keld {

// [SECTION] Lookups

namespace {

constexpr double MIN_TEMPO = 30.0, MAX_TEMPO = 300.0;
constexpr double MIN_MOTION_RATE = 1e-4;                // cycles per second the song-locked phase divides by
constexpr float FADE_LOW = 1e-4f, FADE_HIGH = 0.9999f;  // fully off / fully on limits of a fade

bool stepped(const fw::Param& p) noexcept {
    return p.kind() != fw::ParamKind::Float;
}

// The index of `id` unless the id is left alone or unknown.
std::optional<std::size_t> target_of(std::span<const ParamIndexEntry> index, std::string_view id,
                                     std::size_t count) noexcept {
    if (scene_skips(id)) return std::nullopt;
    const auto at = param_index_of(index, id);
    return at && *at < count ? at : std::nullopt;
}

// The value of `id` in `s`: the entry at `hint` first, then a search by id.
std::optional<float> value_in(const ParamSnapshot* s, std::string_view id, std::size_t hint) noexcept {
    if (s == nullptr) return std::nullopt;
    if (hint < s->size() && (*s)[hint].id == id) return (*s)[hint].value;
    const auto it = std::ranges::find(*s, id, &ParamValue::id);
    return it != s->end() ? std::optional(it->value) : std::nullopt;
}

const SectionFadePair* fade_pair_of_switch(std::string_view id) noexcept {
    const auto it = std::ranges::find(SECTION_FADE_PAIRS, id, &SectionFadePair::on);
    return it != SECTION_FADE_PAIRS.end() ? &*it : nullptr;
}

const SectionFadePair* fade_pair_of_mix(std::string_view id) noexcept {
    const auto it = std::ranges::find(SECTION_FADE_PAIRS, id, &SectionFadePair::mix);
    return it != SECTION_FADE_PAIRS.end() ? &*it : nullptr;
}

// Values already in place are not set again, so the host hears only real moves.
void set_if_moved(const MidiParamWriter& w, std::size_t at, float v) noexcept {
    if (std::abs(w.params[at].param->unmodulated_normalized() - v) > RECALL_EPSILON) w.set(at, v);
}

}  // namespace

bool scene_skips(std::string_view id) noexcept {
    return is_performance_param(id) || is_match_param(id);
}

// [SECTION] Recall and glide

void recall_scene(SceneRuntime& rt, const ParamSnapshot& snapshot, float glide_ms, float sample_rate,
                  std::span<const ParamIndexEntry> index, const MidiParamWriter& w) noexcept {
    const float length = glide_ms / 1000.0f * sample_rate;
    const bool at_once = !(length >= 1.0f);
    rt.glide.clear();  // a replaced glide stops where it is
    for (const ParamValue& v : snapshot) {
        const auto at = target_of(index, v.id, w.params.size());
        if (!at) continue;
        const fw::Param& p = *w.params[*at].param;
        const float c = p.unmodulated_normalized();
        if (std::abs(c - v.value) < RECALL_EPSILON) continue;
        // Past the list's capacity (a snapshot naming parameters twice) the value is set at once.
        if (at_once || rt.glide.size() == rt.glide.capacity()) {
            w.set(*at, v.value);
            continue;
        }
        rt.glide.push_back({*at, c, v.value, stepped(p)});
    }
    if (at_once) rt.glide.clear();
    rt.glide_elapsed = 0.0f;
    rt.glide_length = length;
}

void step_scene_glide(SceneRuntime& rt, std::uint32_t n, const MidiParamWriter& w) noexcept {
    if (rt.glide.empty()) return;
    rt.glide_elapsed += static_cast<float>(n);
    const float t = std::min(rt.glide_elapsed / rt.glide_length, 1.0f);
    const float s = (3.0f - 2.0f * t) * t * t;
    for (const GlideItem& g : rt.glide) {
        if (g.index >= w.params.size()) continue;
        float v = g.stepped ? (t < 0.5f ? g.start : g.target) : g.start + (g.target - g.start) * s;
        if (t >= 1.0f) v = g.target;  // ends exactly on the target
        w.set(g.index, v);
    }
    if (t >= 1.0f) rt.glide.clear();
}

// [SECTION] Motion and blend

void advance_morph_motion(SceneRuntime& rt, const MorphControls& c,
                          const fw::Persisted<std::vector<MorphPoint>>& path, double tempo,
                          std::optional<double> song_beats, std::uint32_t n, float sample_rate) noexcept {
    if (c.motion <= 0 || !c.on) {
        rt.motion_active = false;
        return;
    }
    tempo = std::clamp(tempo, MIN_TEMPO, MAX_TEMPO);
    const std::size_t div = static_cast<std::size_t>(std::clamp(c.division, 0, 15));
    const double rate = c.sync ? (tempo / 60.0) / MOTION_DIVISION_BEATS[div] : c.rate_hz;
    if (song_beats && c.sync) {
        rt.motion_phase = *song_beats / ((tempo / 60.0) / std::max(rate, MIN_MOTION_RATE));
    } else if (sample_rate > 0.0f) {
        rt.motion_phase += static_cast<double>(n) * rate / sample_rate;
    }
    const auto points = path.try_read();
    if (!points) return;
    const MotionPosition pos = morph_motion_position(static_cast<std::uint64_t>(c.motion), rt.motion_phase,
                                                     std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f),
                                                     c.size_pct / 100.0f, *points);
    rt.motion_x = pos.x;
    rt.motion_y = pos.y;
    rt.motion_active = true;
}

void blend_scenes(SceneRuntime& rt, const MorphControls& c, const fw::Persisted<SceneSet>& scenes,
                  std::span<const ParamIndexEntry> index, const MidiParamWriter& w) noexcept {
    if (!c.on) {
        rt.blend_seen = false;
        return;
    }
    const float x = rt.motion_active ? rt.motion_x : std::clamp(c.x, 0.0f, 1.0f);
    const float y = rt.motion_active ? rt.motion_y : std::clamp(c.y, 0.0f, 1.0f);
    if (rt.blend_seen && std::abs(x - rt.blend_last_x) < MORPH_MOVE_EPSILON &&
        std::abs(y - rt.blend_last_y) < MORPH_MOVE_EPSILON)
        return;
    const auto set = scenes.try_read();
    if (!set) return;

    std::array<const ParamSnapshot*, SCENE_SLOTS> slot{};
    for (std::size_t i = 0; i < SCENE_SLOTS && i < set->size(); ++i)
        if ((*set)[i]) slot[i] = &*(*set)[i];
    const auto first = std::ranges::find_if(slot, [](const ParamSnapshot* s) { return s != nullptr; });
    if (first == slot.end()) return;
    const ParamSnapshot& ref = **first;

    const std::array<float, SCENE_SLOTS> weight{(1 - x) * (1 - y), x * (1 - y), (1 - x) * y, x * y};
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < SCENE_SLOTS; ++i)
        if (weight[i] >= weight[nearest]) nearest = i;  // ties go to the higher index

    // val_i of an id: its value in scene i, else the reference scene's `fallback`.
    const auto val = [&](std::size_t i, std::string_view id, std::size_t hint, float fallback) {
        return value_in(slot[i], id, hint).value_or(fallback);
    };
    // Weight of the scenes in which a section is on; `fallback` when neither holds the switch.
    const auto on_weight = [&](std::string_view on_id, float fallback) {
        const std::optional<float> in_ref = value_in(&ref, on_id, 0);
        float sum = 0.0f;
        for (std::size_t i = 0; i < SCENE_SLOTS; ++i) {
            const std::optional<float> v = value_in(slot[i], on_id, 0);
            const std::optional<float> on = v ? v : in_ref;
            sum += weight[i] * (on ? (*on >= 0.5f ? 1.0f : 0.0f) : fallback);
        }
        return sum;
    };

    for (std::size_t e = 0; e < ref.size(); ++e) {
        const ParamValue& entry = ref[e];
        const auto at = target_of(index, entry.id, w.params.size());
        if (!at) continue;
        if (const SectionFadePair* pair = fade_pair_of_switch(entry.id)) {
            const float sum = on_weight(pair->on, 1.0f);
            if (sum > FADE_LOW && sum < FADE_HIGH) {
                set_if_moved(w, *at, 1.0f);
                if (const auto mix = param_index_of(index, pair->mix); mix && *mix < w.params.size()) {
                    const float ref_mix = value_in(&ref, pair->mix, 0).value_or(1.0f);
                    float m = 0.0f;
                    for (std::size_t i = 0; i < SCENE_SLOTS; ++i) {
                        const bool on = val(i, pair->on, e, entry.value) >= 0.5f;
                        m += on ? weight[i] * val(i, pair->mix, 0, ref_mix) : 0.0f;
                    }
                    set_if_moved(w, *mix, m);
                }
                continue;
            }
        } else if (const SectionFadePair* mix_pair = fade_pair_of_mix(entry.id)) {
            const float sum = on_weight(mix_pair->on, 1.0f);
            if (sum > FADE_LOW && sum < FADE_HIGH) continue;  // the switch's entry sets the mix
        }
        if (stepped(*w.params[*at].param)) {
            set_if_moved(w, *at, val(nearest, entry.id, e, entry.value));
        } else {
            float v = 0.0f;
            for (std::size_t i = 0; i < SCENE_SLOTS; ++i) v += weight[i] * val(i, entry.id, e, entry.value);
            set_if_moved(w, *at, v);
        }
    }
    rt.blend_seen = true;
    rt.blend_last_x = x;
    rt.blend_last_y = y;
}

// [SECTION] Layout: capture and apply

namespace {

// The six layout fields held for writing together; empty when any one is held elsewhere.
struct LayoutWriters {
    fw::Persisted<std::vector<std::uint8_t>>::Writer order;
    fw::Persisted<std::vector<SectionCopy>>::Writer tabs;
    fw::Persisted<std::vector<SectionCopyAt>>::Writer at;
    fw::Persisted<std::vector<SectionCopyOpt>>::Writer opts;
    fw::Persisted<std::vector<SectionCopyName>>::Writer names;
    fw::Persisted<std::vector<SectionOpt>>::Writer sec_opts;
    explicit operator bool() const noexcept { return order && tabs && at && opts && names && sec_opts; }
};

LayoutWriters layout_writers(PersistedFields& f) noexcept {
    return {f.chain_order.try_write(),          f.section_copies.try_write(),
            f.section_copies_at.try_write(),    f.section_copies_opts.try_write(),
            f.section_copies_names.try_write(), f.section_opts.try_write()};
}

// The generations once held writers on every field are let go.
LayoutGenerations advanced(LayoutGenerations g) noexcept {
    for (std::uint64_t& x : g) ++x;
    return g;
}

void swap_lists(ChainSide& a, ChainSide& b) noexcept {
    a.order.swap(b.order);
    a.tabs.swap(b.tabs);
    a.at.swap(b.at);
    a.opts.swap(b.opts);
    a.names.swap(b.names);
    a.sec_opts.swap(b.sec_opts);
}

// The ready copy becomes live and keeps the lists that were; the live order is set with them.
void swap_into_live(LayoutWriters& w, SharedState& shared, ReadyLayout& ready) noexcept {
    w.order->swap(ready.side.order);
    w.tabs->swap(ready.side.tabs);
    w.at->swap(ready.side.at);
    w.opts->swap(ready.side.opts);
    w.names->swap(ready.side.names);
    w.sec_opts->swap(ready.side.sec_opts);
    ready.state = ReadyLayout::State::Spent;
    const ChainOrder order = normalize_order(*w.order);
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i)
        shared.chain_order[i].store(order[i], std::memory_order_relaxed);
}

// The live layout is an unchanged copy of this source.
bool live_is(const LiveSource& live, LiveSource::Kind kind, std::size_t index,
             std::uint64_t source_generation, const LayoutGenerations& now) noexcept {
    return live.kind == kind && live.index == index && live.source_generation == source_generation &&
           live.generations == now;
}

}  // namespace

std::optional<ChainSide> capture_chain_side(const LayoutFields& f) {
    const auto tabs = f.fields.section_copies.try_read();
    const auto at = f.fields.section_copies_at.try_read();
    const auto opts = f.fields.section_copies_opts.try_read();
    const auto names = f.fields.section_copies_names.try_read();
    const auto sec_opts = f.fields.section_opts.try_read();
    if (!tabs || !at || !opts || !names || !sec_opts) return std::nullopt;
    ChainSide side;
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i)
        side.order.push_back(f.shared.chain_order[i].load(std::memory_order_relaxed));
    side.tabs = *tabs;
    side.at = *at;
    side.opts = *opts;
    side.names = *names;
    side.sec_opts = *sec_opts;
    return side;
}

std::optional<LayoutGenerations> apply_chain_side(const LayoutFields& f, ReadyLayout& ready) noexcept {
    if (ready.state != ReadyLayout::State::Ready) return std::nullopt;
    LayoutWriters w = layout_writers(f.fields);
    if (!w) return std::nullopt;
    const LayoutGenerations before = layout_generations(f.fields);  // steady while the writers are held
    swap_into_live(w, f.shared, ready);
    return before;
}

// [SECTION] Chain morph and scene chains

namespace {

// Makes chain `side`'s ready copy the live layout; false when it must wait for a later block.
bool switch_morph_layout(const LayoutFields& f, std::uint8_t side, std::uint64_t morph_generation) noexcept {
    LayoutHandover& h = f.handover;
    h.take();
    LayoutCopies* c = h.current();
    if (c == nullptr || c->morph_generation != morph_generation) {
        h.want();
        return false;
    }
    ReadyLayout& ready = c->morph[side];
    if (ready.state == ReadyLayout::State::Absent) return true;
    if (ready.state != ReadyLayout::State::Ready) {
        h.want();
        return false;
    }
    const std::optional<LayoutGenerations> before = apply_chain_side(f, ready);
    if (!before) return false;
    // The lists let go of are a copy of the other chain when that chain was live, untouched.
    const std::uint8_t other = side == 0 ? 1 : 0;
    if (live_is(h.live, LiveSource::Kind::MorphSide, other, morph_generation, *before)) {
        std::swap(c->morph[other], ready);
        c->morph[other].state = ReadyLayout::State::Ready;
        ready.state = ReadyLayout::State::Spent;
    }
    c->live.state = ReadyLayout::State::Spent;
    h.live = {LiveSource::Kind::MorphSide, side, morph_generation, advanced(*before)};
    return true;
}

}  // namespace

void apply_chain_morph(SceneRuntime& rt, const MorphControls& c, const LayoutFields& f,
                       std::span<const ParamIndexEntry> index, const MidiParamWriter& w) noexcept {
    const float t = std::clamp(c.chain_amount, 0.0f, 1.0f);
    const auto morph = f.fields.chain_morph.try_read();
    if (!morph) return;
    if (morph->gen != rt.chain_gen_seen) {
        // A freshly stored chain moves nothing until the amount moves.
        rt.chain_gen_seen = morph->gen;
        rt.chain_seen = true;
        rt.chain_last_amount = t;
        rt.chain_side = t >= 0.5f ? 1 : 0;
        rt.layout_pending = false;
        return;
    }
    if (rt.chain_seen && std::abs(rt.chain_last_amount - t) < MORPH_MOVE_EPSILON && !rt.layout_pending)
        return;
    if (!morph->a || !morph->b) {
        rt.chain_seen = false;
        rt.chain_side = 2;
        rt.layout_pending = false;
        return;
    }
    const ParamSnapshot& a = morph->a->vals;
    const ParamSnapshot& b = morph->b->vals;
    for (std::size_t e = 0; e < a.size(); ++e) {
        const ParamValue& entry = a[e];
        if (entry.id == "byp") continue;  // bypass is never morphed
        const std::optional<float> vb = value_in(&b, entry.id, e);
        if (!vb) continue;
        const auto at = target_of(index, entry.id, w.params.size());
        if (!at) continue;
        const float va = entry.value;
        if (const SectionFadePair* pair = fade_pair_of_switch(entry.id);
            pair && (va >= 0.5f) != (*vb >= 0.5f)) {
            w.set(*at, t <= 0.0f ? va : (t >= 1.0f ? *vb : 1.0f));
            if (const auto mix = param_index_of(index, pair->mix); mix && *mix < w.params.size()) {
                const float mix_a = value_in(&a, pair->mix, 0).value_or(1.0f);
                const float mix_b = value_in(&b, pair->mix, 0).value_or(1.0f);
                w.set(*mix, va >= 0.5f ? mix_a * (1.0f - t) : mix_b * t);
            }
            continue;
        }
        if (const SectionFadePair* mix_pair = fade_pair_of_mix(entry.id)) {
            const std::optional<float> sa = value_in(&a, mix_pair->on, 0);
            const std::optional<float> sb = value_in(&b, mix_pair->on, 0);
            const bool on_a = !sa || *sa >= 0.5f;
            if ((sb && (*sb >= 0.5f) != on_a) || (!sb && !on_a)) continue;  // the switch drives it
        }
        const float target = stepped(*w.params[*at].param) ? (t >= 0.5f ? *vb : va) : va + (*vb - va) * t;
        set_if_moved(w, *at, target);
    }
    const std::uint8_t side = t >= 0.5f ? 1 : 0;
    // The layout flips once at the middle; busy fields or a copy not ready leave it pending for
    // the next block.
    if (rt.chain_side != side) {
        rt.layout_pending = !switch_morph_layout(f, side, f.fields.chain_morph.generation());
        if (!rt.layout_pending) rt.chain_side = side;
    } else {
        rt.layout_pending = false;
    }
    rt.chain_seen = true;
    rt.chain_last_amount = t;
}

bool switch_scene_chain(const LayoutFields& f, std::int32_t old_scene, std::int32_t new_scene) noexcept {
    using State = ReadyLayout::State;
    LayoutHandover& h = f.handover;
    h.take();
    auto chains = f.fields.scene_chains.try_write();
    if (!chains) return false;
    LayoutWriters w = layout_writers(f.fields);
    if (!w) return false;
    LayoutCopies* c = h.current();
    const std::uint64_t chains_generation = f.fields.scene_chains.generation();
    if (c == nullptr || c->chains_generation != chains_generation || chains->capacity() < SCENE_SLOTS) {
        h.want();
        return false;
    }
    const LayoutGenerations before = layout_generations(f.fields);
    const auto slot_of = [](std::int32_t s) -> std::optional<std::size_t> {
        return s >= 0 && static_cast<std::size_t>(s) < SCENE_SLOTS
                   ? std::optional(static_cast<std::size_t>(s))
                   : std::nullopt;
    };
    const std::optional<std::size_t> left = slot_of(old_scene);
    std::optional<std::size_t> entered = slot_of(new_scene);
    if (entered == left) entered.reset();
    // Storing the live layout is needless while it is an unchanged copy of the left scene's chain.
    const bool store = left && !live_is(h.live, LiveSource::Kind::Scene, *left, chains_generation, before);
    ReadyLayout* in = entered ? &c->scene[*entered] : nullptr;
    if ((store && !(c->live.state == State::Ready && c->live_generations == before)) ||
        (in != nullptr && in->state == State::Spent)) {
        h.want();
        return false;
    }

    // Everything is at hand: from here the switch is made whole, by swaps within reserved room.
    if (chains->size() < SCENE_SLOTS) chains->resize(SCENE_SLOTS);
    if (store) {
        std::optional<ChainSide>& slot = (*chains)[*left];
        if (!slot) slot.emplace();
        swap_lists(*slot, c->live.side);
        c->live.state = State::Spent;
        c->scene[*left].state = State::Spent;  // a copy of what the slot held before
    }
    if (in != nullptr && in->state == State::Ready) {
        swap_into_live(w, f.shared, *in);
        // The lists let go of are a copy of the left scene's chain now: its ready copy.
        if (left) {
            std::swap(c->scene[*left], *in);
            c->scene[*left].state = State::Ready;
            in->state = State::Spent;
        }
        c->live.state = State::Spent;
        h.live = {LiveSource::Kind::Scene, static_cast<std::uint8_t>(*entered), chains_generation + 1,
                  advanced(before)};
    } else {
        // The live layout stays, and is what the left scene now holds.
        h.live = left ? LiveSource{LiveSource::Kind::Scene, static_cast<std::uint8_t>(*left),
                                   chains_generation + 1, advanced(before)}
                      : LiveSource{};
        c->live_generations = advanced(before);
    }
    c->chains_generation = chains_generation + 1;  // the set follows this write
    return true;
}

}  // namespace keld
