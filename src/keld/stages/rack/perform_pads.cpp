#include "keld/stages/rack/perform_pads.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "keld/dsp/float_convert.h"
#include "keld/dsp/gain.h"
#include "keld/stages/rack/rack_divisions.h"
#include "keld/stages/rack/rack_text.h"

namespace keld {

namespace {

constexpr float AWAKE = 0.0001f;           // a level above this still sounds
constexpr float TAIL_SECONDS = 8.0f;       // THROW and WASH ring on this long after their level fell
constexpr float WASH_GAIN = 1.4125376f;    // +3 dB into the tank
constexpr std::size_t SLOT_OF_EFFECT = 2;  // built_in[effect - 2] for STUTTER .. OCT UP

// Rack kinds of the built-in effects made of rack effects, STUTTER to OCT UP.
constexpr std::array<std::uint64_t, 7> BUILT_IN_KINDS{23, 8, 19, 19, 14, 2, 14};

constexpr std::array<PadParams, BUILT_IN_PAD_EFFECTS> START_PARAMS{{
    {13.0f / 18.0f, 0.6f, 0.8f, 1.0f},  // THROW, "1/4"
    {0.92f, 0.35f, 0.9f, 1.0f},         // WASH
    {7.0f / 18.0f, 0.15f, 0.0f, 1.0f},  // STUTTER, "1/16"
    {0.22f, 0.08f, 0.0f, 1.0f},         // TAPE STOP
    {0.62f, 0.82f, 0.55f, 1.0f},        // FILTER
    {0.62f, 0.35f, 0.5f, 1.0f},         // PHONE
    {1.0f, 0.0f, 0.0f, 1.0f},           // OCT DOWN
    {0.45f, 0.85f, 0.0f, 1.0f},         // ROBOT
    {1.0f, 0.0f, 0.0f, 1.0f},           // OCT UP
}};

StereoSample run_slot(RackSlotState& s, float a, float b, float c, float tempo, double position,
                      StereoSample x) noexcept {
    const SlotSettings p{
        .kind = s.kind, .on = true, .mix = 1.0f, .a = a, .b = b, .c = c, .d = 0.5f, .e = 0.5f, .f = 0.5f};
    return rack_process(s, x, p, tempo, position, 0.0f);
}

void blend(StereoSample& x, StereoSample wet, float w) noexcept {
    x.left += w * (wet.left - x.left);
    x.right += w * (wet.right - x.right);
}

bool quiet(const PerformState& p, std::uint16_t active) noexcept {
    if (active != 0 || p.tape_running || p.sweep < 0.999f) return false;
    const auto tail = static_cast<std::uint32_t>(TAIL_SECONDS * p.rate);
    if (p.throw_tail < tail || p.wash_tail < tail) return false;
    return std::ranges::all_of(p.levels, [](float l) { return l <= AWAKE; });
}

void tail_count(std::uint32_t& counter, float level) noexcept {
    if (level > AWAKE) {
        counter = 0;
    } else if (counter < std::numeric_limits<std::uint32_t>::max()) {
        ++counter;
    }
}

// The built-in effects, steps of one sample.
void built_in_effects(PerformState& p, std::uint16_t active, const PadInput& in, StereoSample& x) noexcept {
    const auto on = [active](PadEffect e) { return (active >> e & 1u) != 0; };
    const auto slot = [&p](PadEffect e) -> RackSlotState& { return p.built_in[e - SLOT_OF_EFFECT]; };
    const auto& par = p.params;
    for (std::size_t e = 0; e < BUILT_IN_PAD_EFFECTS; ++e) {
        const float target = (active >> e & 1u) != 0 ? 1.0f : 0.0f;
        p.levels[e] += (target - p.levels[e]) * p.fade;
    }
    const float tempo = in.tempo;
    const double pos = in.position;

    // STUTTER passes its input while not holding.
    const PadParams& st = par[PAD_STUTTER];
    x = run_slot(slot(PAD_STUTTER), st.a, st.b, on(PAD_STUTTER) ? 1.0f : 0.0f, tempo, pos, x);

    const PadParams& ts = par[PAD_TAPE_STOP];
    if (on(PAD_TAPE_STOP)) {
        x = run_slot(slot(PAD_TAPE_STOP), ts.a, ts.b, 1.0f, tempo, pos, x);
        p.tape_running = true;
    } else if (p.tape_running) {
        // Released: it runs until the tape is back at speed and its output is the input again.
        const StereoSample y = run_slot(slot(PAD_TAPE_STOP), ts.a, ts.b, 0.0f, tempo, pos, x);
        p.tape_running = std::fabs(y.left - x.left) + std::fabs(y.right - x.right) > 1e-6f;
        x = y;
    }

    const PadParams& fl = par[PAD_FILTER];
    float target = 1.0f, step = 3.0f / p.rate;
    if (on(PAD_FILTER)) {
        target = 1.0f - std::clamp(fl.a, 0.05f, 0.95f);
        step = 0.62f / ((2.5f - 2.3f * std::clamp(fl.b, 0.0f, 1.0f)) * p.rate);
    }
    p.sweep += std::clamp(target - p.sweep, -step, step);
    if (p.sweep < 0.999f || p.levels[PAD_FILTER] > AWAKE) {
        const StereoSample y = run_slot(slot(PAD_FILTER), p.sweep, fl.c, 0.0f, tempo, pos, x);
        blend(x, y, fl.mix * std::max(p.levels[PAD_FILTER], std::min(8.0f * (1.0f - p.sweep), 1.0f)));
    }

    if (p.levels[PAD_PHONE] > AWAKE) {
        const PadParams& ph = par[PAD_PHONE];
        StereoSample y = run_slot(slot(PAD_PHONE), ph.a, ph.b, 0.5f, tempo, pos, x);
        const float g = 1.0f + 4.0f * ph.c;
        const float trim = std::min(2.1f / g, 1.0f);
        std::array<float, 2> ch{std::tanh(g * y.left) * trim, std::tanh(g * y.right) * trim};
        for (std::size_t stage = 0; stage < 2; ++stage) {
            for (std::size_t c = 0; c < 2; ++c) ch[c] -= one_pole_process(p.phone_hp[stage * 2 + c], ch[c]);
        }
        blend(x, {ch[0], ch[1]}, ph.mix * p.levels[PAD_PHONE]);
    }
    if (p.levels[PAD_OCT_DOWN] > AWAKE) {
        const PadParams& od = par[PAD_OCT_DOWN];
        const StereoSample y = run_slot(slot(PAD_OCT_DOWN), 0.25f, 0.5f, 0.0f, tempo, pos, x);
        blend(x, y, od.mix * od.a * p.levels[PAD_OCT_DOWN]);
    }
    if (p.levels[PAD_OCT_UP] > AWAKE) {
        const PadParams& ou = par[PAD_OCT_UP];
        const StereoSample y = run_slot(slot(PAD_OCT_UP), 0.75f, 0.5f, 0.0f, tempo, pos, x);
        blend(x, y, ou.mix * ou.a * p.levels[PAD_OCT_UP]);
    }
    if (p.levels[PAD_ROBOT] > AWAKE) {
        const PadParams& ro = par[PAD_ROBOT];
        const StereoSample y = run_slot(slot(PAD_ROBOT), ro.a, 0.0f, 0.0f, tempo, pos, x);
        blend(x, {1.4f * y.left, 1.4f * y.right}, ro.mix * ro.b * p.levels[PAD_ROBOT]);
    }

    // Sends into the tails, which ring on after their pads are released.
    const float m = (x.left + x.right) * 0.5f;
    tail_count(p.throw_tail, p.levels[PAD_THROW]);
    tail_count(p.wash_tail, p.levels[PAD_WASH]);
    const auto tail = static_cast<std::uint32_t>(TAIL_SECONDS * p.rate);
    if (p.throw_tail < tail) {
        const PadParams& th = par[PAD_THROW];
        const float beat = 60.0f / std::clamp(tempo, 30.0f, 300.0f);
        const float time = std::clamp(division_beats(th.a).beats * beat, 0.02f, 2.5f);
        const StereoSample e = mod_filter_tick(p.throw_unit, {.x = th.mix * p.levels[PAD_THROW] * m,
                                                              .time_s = time,
                                                              .feedback = std::min(0.92f * th.b, 0.92f),
                                                              .pingpong = true,
                                                              .drive = 0.15f,
                                                              .sweep_depth = 0.0f,
                                                              .sweep_rate = 0.5f});
        x.left += th.c * e.left;
        x.right += th.c * e.right;
    }
    if (p.wash_tail < tail) {
        const PadParams& wa = par[PAD_WASH];
        const StereoSample w = space_process(p.wash, wa.mix * p.levels[PAD_WASH] * m * WASH_GAIN, wa.a, wa.b,
                                             30.0f, 0.3f, 0.0f, false);
        x.left += wa.c * w.left;
        x.right += wa.c * w.right;
    }
}

}  // namespace

PerformState perform_new(float rate) {
    PerformState p;
    p.rate = rate;
    p.throw_unit = long_delay_new(rate);
    p.wash = reverb_tank_new(rate);
    for (std::size_t i = 0; i < p.built_in.size(); ++i)
        p.built_in[i] = rack_slot_new(rate, BUILT_IN_KINDS[i]);
    for (auto& pad : p.pads) pad = rack_slot_new(rate);
    const float hp = std::exp(-2.0f * std::numbers::pi_v<float> * std::min(0.49f * rate, 500.0f) / rate);
    for (auto& stage : p.phone_hp) stage.a = hp;
    p.params = START_PARAMS;
    p.fade = time_constant_step(0.006f, rate);
    return p;
}

void perform_prepare(PerformState& p, const std::array<PadFx, PERFORM_PADS>& fx) {
    for (std::size_t k = 0; k < PERFORM_PADS; ++k) {
        if (fx[k].effect < FIRST_RACK_PAD_EFFECT) continue;
        const std::uint64_t kind = fx[k].effect - FIRST_RACK_PAD_EFFECT + 1;
        if (p.pads[k].kind != kind) p.pads[k] = rack_slot_new(p.rate, kind);
    }
}

void perform_reset(PerformState& p) noexcept {
    long_delay_clear(p.throw_unit);
    reverb_tank_clear(p.wash);
    for (auto& slot : p.built_in) rack_slot_clear(slot);
    for (auto& pad : p.pads) rack_slot_clear(pad);
    p.levels.fill(0.0f);
    p.pad_levels.fill(0.0f);
    for (auto& stage : p.phone_hp) stage.y = 0.0f;
    p.throw_tail = p.wash_tail = std::numeric_limits<std::int32_t>::max();
    p.sweep = 1.0f;
    p.tape_running = false;
}

StereoSample perform_pads_tick(PerformState& p, const PadInput& in, StereoSample x) noexcept {
    // Word effects first; then each pad that is on engages its built-in effect, a later pad's
    // knobs overwriting an earlier one's.
    std::uint16_t active = in.word_effects;
    for (std::size_t k = 0; k < PERFORM_PADS; ++k) {
        const PadFx& fx = in.fx[k];
        if (!in.on[k] || fx.effect >= FIRST_RACK_PAD_EFFECT) continue;
        active |= static_cast<std::uint16_t>(1u << fx.effect);
        p.params[fx.effect] = {fx.a, fx.b, fx.c, fx.mix};
    }
    if (!quiet(p, active)) built_in_effects(p, active, in, x);

    for (std::size_t k = 0; k < PERFORM_PADS; ++k) {
        const PadFx& fx = in.fx[k];
        float& level = p.pad_levels[k];
        if (fx.effect < FIRST_RACK_PAD_EFFECT) {
            level = 0.0f;
            continue;
        }
        level += ((in.on[k] ? 1.0f : 0.0f) - level) * p.fade;
        // A pad's state takes a new kind without a rebuild. Its buffers are asked for while it
        // rests, and until they arrive the pad passes the signal.
        const std::uint64_t kind = fx.effect - FIRST_RACK_PAD_EFFECT + 1;
        const bool runs = rack_slot_settled(p.pads[k], kind) || rack_slot_follow(p.pads[k], kind, false);
        if (!runs || level < AWAKE) continue;
        const StereoSample y = run_slot(p.pads[k], fx.a, fx.b, fx.c, in.tempo, in.position, x);
        blend(x, y, clamp01(fx.mix) * level);
    }
    return x;
}

bool perform_pads_idle(const PerformState& p, const PadInput& in) noexcept {
    if (in.word_effects != 0) return false;
    for (std::size_t k = 0; k < PERFORM_PADS; ++k) {
        if (in.on[k] || in.fx[k].effect >= FIRST_RACK_PAD_EFFECT || p.pad_levels[k] != 0.0f) return false;
    }
    return quiet(p, 0);
}

std::string pad_param_text(std::uint64_t effect, std::uint64_t knob, float value) {
    if (effect >= FIRST_RACK_PAD_EFFECT)
        return rack_param_text(effect - FIRST_RACK_PAD_EFFECT + 1, knob, value);
    if (knob == 0 && (effect == PAD_THROW || effect == PAD_STUTTER))
        return std::string(NOTE_DIVISION[division_beats(value).index].name);
    const float v = clamp01(value);
    return fmt::format("{:.0f}%", v * 100.0f);
}

}  // namespace keld
