/*
 * Runs one effect per slot and chains six slots into the rack. Each slot's sample goes through its
 * effect, the generic tone, width and output stage, a DC blocker where the effect needs one, and
 * the slot mix. Three tables indexed by kind, together with the switch in run_effect, decide
 * buffers, DC blocking and knob meaning, so a kind's number must agree in all of them. Buffers are
 * built in rack_slot_serve on the main thread and swapped in by rack_slot_follow, which
 * rack_update calls per block before rack_section_tick runs the samples.
 */
#include "keld/stages/rack/rack.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/float_convert.h"
#include "keld/stages/rack/rack_fx.h"
#include "keld/stages/rack/rack_tables.h"

namespace keld {

namespace {

constexpr double RING_SECONDS = 2.6;  // the longest delay an effect reads is 2.5 s
constexpr float DEAD_ZONE = 0.005f;   // a generic knob this close to 0.5 does nothing

// The buffers each kind reads and writes.
enum Buffers : std::uint8_t { RINGS = 1, COMB2 = 2, SHIFT = 4, WORK = 8 };
// Indexed by kind, 0 to 32. rack_buffers_new builds a set from this entry and rack_process marks
// the same bits dirty, so an effect touching a buffer without its bit here would find it empty and
// no clear would reach it. Kind 11 gives 1 + 2 = 3 (rings and second combs), kind 14 gives 1 + 4 =
// 5.
constexpr std::array<std::uint8_t, RACK_KINDS + 1> USES{
    0,     RINGS, 0,
    RINGS, RINGS, RINGS,
    0,     WORK,  RINGS,
    0,     0,     RINGS | COMB2,
    0,     0,     RINGS | SHIFT,
    RINGS, RINGS, 0,
    RINGS, 0,     0,
    0,     0,     RINGS,
    0,     0,     0,
    RINGS, 0,     RINGS,
    0,     WORK,  RINGS | SHIFT,
};

// The effects that make DC: those that bend the wave by its level (saturation, quantising, a
// level-dependent delay, gains and filters that follow the envelope), multiply it, or cut it into
// windows (shifters, reverser, grains, the vinyl's clicks). Linear effects stay as they are: some
// must hand back their very input (Stutter not holding, Gain at its centre); Tape Stop blocks its
// own, only while the tape is slowed.
constexpr std::array<bool, RACK_KINDS + 1> MAKES_DC{
    false, false, true,  true, false, false, true,  true,  false, false, true,
    false, true,  false, true, false, true,  true,  false, false, true,  false,
    false, false, false, true, true,  false, false, true,  false, true,  true};

// The range check keeps an unknown kind from indexing past the table; it then counts as using no
// buffers.
std::uint8_t uses(std::uint64_t kind) noexcept {
    return kind <= RACK_KINDS ? USES[kind] : 0;
}

// Zeroes the buffers of `mask` that were written and forgets that they were.
void clear_written(RackSlotState& s, std::uint8_t mask) noexcept {
    // Bits that are dirty but outside the mask stay dirty, so a later, wider clear still finds
    // them.
    const std::uint8_t clear = s.dirty & mask;
    if ((clear & RINGS) != 0) {
        delay_ring_clear(s.ring_l);
        delay_ring_clear(s.ring_r);
    }
    for (std::size_t ch = 0; ch < 2; ++ch) {
        if ((clear & COMB2) != 0) delay_ring_clear(s.comb2[ch]);
        if ((clear & SHIFT) != 0) pitch_shift_line_clear(s.shift[ch]);
        if ((clear & WORK) != 0) std::fill(s.work[ch].begin(), s.work[ch].end(), 0.0f);
    }
    s.dirty = static_cast<std::uint8_t>(s.dirty & ~clear);
}

// Vectors move without allocating or freeing: the swap only trades ownership.
void swap_buffers(RackSlotState& s, RackBuffers& b) noexcept {
    std::swap(s.ring_l, b.ring_l);
    std::swap(s.ring_r, b.ring_r);
    std::swap(s.comb2, b.comb2);
    std::swap(s.shift, b.shift);
    std::swap(s.work, b.work);
}

// Dispatches on the kind the state holds, not the one in the settings, because the buffers belong
// to the former. Kind 0 and unknown kinds return the input. The shaper and the gain take no slot,
// as they keep no memory between samples.
StereoSample run_effect(RackSlotState& s, const rack_fx::Knobs& k, const rack_fx::Clock& t,
                        StereoSample x) noexcept {
    using namespace rack_fx;
    switch (s.kind) {
        case 1:
            return flanger(s, k, x);
        case 2:
            return ring_mod(s, k, x);
        case 3:
            return freq_shifter(s, k, x);
        case 4:
            return comb_filter(s, k, x);
        case 5:
            return haas(s, k, x);
        case 6:
            return bitcrush(s, k, x);
        case 7:
            return reverser(s, k, t, x);
        case 8:
            return tape_stop(s, k, x);
        case 9:
            return trance_gate(s, k, t, x);
        case 10:
            return transient_shaper(s, k, x);
        case 11:
            return resonator(s, k, x);
        case 12:
            return ladder_filter(s, k, x);
        case 13:
            return formant_filter(s, k, x);
        case 14:
            return pitch_shifter(s, k, x);
        case 15:
            return dual_delay(s, k, t, x);
        case 16:
            return phase_distortion(s, k, x);
        case 17:
            return shaper(k, x);
        case 18:
            return stereo(s, k, x);
        case 19:
            return svf_filter(s, k, x);
        case 20:
            return auto_wah(s, k, x);
        case 21:
            return gain(k, x);
        case 22:
            return tremolo(s, k, t, x);
        case 23:
            return stutter(s, k, t, x);
        case 24:
            return sidechain(s, k, t, x);
        case 25:
            return ott_multiband(s, k, x);
        case 26:
            return compressor(s, k, x);
        case 27:
            return chorus(s, k, x);
        case 28:
            return phaser(s, k, x);
        case 29:
            return rotary_speaker(s, k, x);
        case 30:
            return vocoder(s, k, x);
        case 31:
            return granular(s, k, x);
        case 32:
            return vinyl(s, k, x);
        default:
            return x;
    }
}

// One knob covers two filters: below 0.5 a low-pass falling from 20000 Hz at the centre to 1200 Hz
// at 0, above it a high-pass rising from 20 Hz to 900 Hz at 1.
void generic_tone(RackMemory& m, float rate, float u, StereoSample& x) noexcept {
    // The pow and exp run only when the knob has moved since the last design; tone_knob starts at
    // -1, so the first sample always designs.
    if (std::fabs(u - m.tone_knob) > 0.0001f) {
        float fc = u < 0.5f ? 20000.0f * std::pow(0.06f, (0.5f - u) * 2.0f)
                            : 20.0f * std::pow(45.0f, (u - 0.5f) * 2.0f);
        // The corner stays below half the sample rate: at 44100 Hz the 20000 Hz end becomes 19845
        // Hz. The outer 0.49 limit comes last so that it wins over the 1 Hz floor at very low
        // rates.
        fc = std::min(std::max(std::min(fc, 0.45f * rate), 1.0f), 0.49f * rate);
        // Example: 1200 Hz at a rate of 48000 gives exp(-0.157), about 0.855.
        m.tone[0].a = m.tone[1].a = std::exp(-rack_fx::TWO_PI * fc / rate);
        m.tone_knob = u;
    }
    // The low-pass runs in both halves, since the high-pass is the input minus its output. Both
    // therefore share one memory, which carries over when the knob crosses the centre.
    const float lo_l = one_pole_process(m.tone[0], x.left);
    const float lo_r = one_pole_process(m.tone[1], x.right);
    if (u < 0.5f) {
        x = {lo_l, lo_r};
    } else {
        x = {x.left - lo_l, x.right - lo_r};
    }
}

// Applies knobs d, e and f in that order, each working on the result of the one before; the kind's
// table row says what each knob does.
void post_process(RackSlotState& s, const rack_fx::Knobs& k, StereoSample& x) noexcept {
    if (s.kind > RACK_KINDS) return;
    const std::array<float, 3> knobs{k.d, k.e, k.f};
    for (std::size_t i = 0; i < 3; ++i) {
        const float u = knobs[i];
        // Skipping the stage altogether keeps a centred knob bit-exact, where even an open filter
        // would alter the signal.
        if (std::fabs(u - 0.5f) < DEAD_ZONE) continue;
        switch (GENERIC_PARAM_CLASS[s.kind][i]) {
            case GenericParamClass::TONE:
                generic_tone(s.mem, s.rate, u, x);
                break;
            case GenericParamClass::WIDTH: {
                const float mid = (x.left + x.right) * 0.5f;
                // The side signal is scaled by 2u: 0 gives mono, 1 doubles it. Left 1 and right 0
                // at u = 1 give mid 0.5 and side 1, so 1.5 and -0.5.
                const float side = (x.left - x.right) * 0.5f * u * 2.0f;
                x = {mid + side, mid - side};
                break;
            }
            case GenericParamClass::OUTPUT: {
                // Maps 0 .. 1 to -12 .. +12 dB; 0.75 gives +6 dB.
                const float g_db = std::clamp(2.0f * u - 1.0f, -1.0f, 1.0f) * 12.0f;
                if (g_db != 0.0f) {
                    const float g = rack_fx::db_gain(g_db);
                    x = {x.left * g, x.right * g};
                }
                break;
            }
            case GenericParamClass::NONE:
                break;
        }
    }
}

bool finite(StereoSample x) noexcept {
    return std::isfinite(x.left) && std::isfinite(x.right);
}

}  // namespace

RackBuffers rack_buffers_new(float rate, std::uint64_t kind) {
    // Seconds to whole samples, rounded down.
    const auto seconds = [rate](double s) { return static_cast<std::size_t>(s * rate); };
    const std::uint8_t u = uses(kind);
    RackBuffers b;
    if ((u & RINGS) != 0) {
        b.ring_l = delay_ring_new(seconds(RING_SECONDS));
        b.ring_r = delay_ring_new(seconds(RING_SECONDS));
    }
    for (std::size_t ch = 0; ch < 2; ++ch) {
        if ((u & COMB2) != 0) b.comb2[ch] = delay_ring_new(seconds(0.08));
        if ((u & SHIFT) != 0) {
            // Long enough for the widest window the pitch shifter asks for (twice the base).
            const double ms = rack_fx::SHIFT_WINDOW_MS[ch] * rack_fx::SHIFT_WINDOW_MAX;
            b.shift[ch] =
                pitch_shift_line_new(seconds(2.0 * ms / 1000.0) + 8,
                                     static_cast<float>(rack_fx::SHIFT_WINDOW_MS[ch] / 1000.0 * rate));
        }
        // At 48000 Hz this is 240004 floats per channel, close to a megabyte, which is why clears
        // go by the dirty bits.
        if ((u & WORK) != 0) b.work[ch].assign(seconds(2.0 * 2.5) + 4, 0.0f);
    }
    return b;
}

RackSlotState rack_slot_new(float rate, std::uint64_t kind) {
    RackSlotState s;
    s.rate = rate;
    RackBuffers b = rack_buffers_new(rate, kind);
    swap_buffers(s, b);
    s.vocoder = std::make_unique<VocoderBank>();
    // Unknown kinds share key 0, the empty set, as they do in rack_slot_follow; the two must agree
    // or the slot would never count as settled.
    s.handover = std::make_unique<fw::Handover<RackBuffers>>(kind <= RACK_KINDS ? kind : 0);
    // Comes after the rate is set, because the compressor and multiband designs read it.
    rack_slot_rebuild(s, kind);
    return s;
}

void rack_slot_rebuild(RackSlotState& s, std::uint64_t kind) noexcept {
    s.kind = kind;
    s.counter = 0;
    // Clears just what `kind` uses. Buffers written by another kind keep their dirty bit until
    // rack_slot_clear or a swap.
    clear_written(s, uses(kind));
    // This also puts the design markers back to -1 or 0, so the effect's filters are designed anew
    // on its next sample.
    s.mem = {};
    for (std::size_t ch = 0; ch < 2; ++ch)
        s.shift[ch].window = static_cast<float>(rack_fx::SHIFT_WINDOW_MS[ch] / 1000.0 * s.rate);
    s.grains = {};
    // Assigning in place keeps the allocation, as this runs on the audio thread.
    if (s.vocoder) *s.vocoder = VocoderBank{};
    s.comp = compressor_new(s.rate);
    s.ott = {multiband_new(s.rate), multiband_new(s.rate)};
}

bool rack_slot_follow(RackSlotState& s, std::uint64_t kind, bool rebuild) noexcept {
    if (s.handover) {
        fw::Handover<RackBuffers>& h = *s.handover;
        const std::uint64_t key = kind <= RACK_KINDS ? kind : 0;
        // Between two kinds without buffers nothing needs to travel.
        const std::uint64_t held = h.held();
        if (held != key && uses(held) == 0 && uses(key) == 0) h.hold(key);
        h.ask(key);
        // After the swap the box carries the slot's old buffers; giving it back lets the main
        // thread free them.
        if (fw::HandoverBox<RackBuffers>* box = h.take()) {
            swap_buffers(s, box->value);
            s.dirty = 0;  // a fresh set
            h.give_back(box);
        }
        // A kind without buffers can start at once, even while the slot still holds the old kind's
        // set: going from 4 to 12 switches in this call, going from 12 to 4 waits for the rings.
        const bool ready = uses(key) == 0 || h.held() == key;
        // While waiting, s.kind stays the old kind, and that mismatch is what makes
        // rack_section_tick skip the slot.
        if (s.kind == kind || !ready) return s.kind == kind;
    }
    if (rebuild) {
        rack_slot_rebuild(s, kind);
    } else {
        // Memories, phases and counter stay as the previous kind left them.
        s.kind = kind;
    }
    return true;
}

void rack_slot_serve(RackSlotState& s) {
    if (!s.handover) return;
    const float rate = s.rate;
    // The builder captures a copy of the rate and touches nothing else of the slot, whose buffers
    // belong to the audio thread.
    s.handover->serve([rate](std::uint64_t kind) { return rack_buffers_new(rate, kind); });
}

bool rack_slot_asked(const RackSlotState& s) noexcept {
    return s.handover && s.handover->asked();
}

RackState rack_new(float rate) {
    RackState r;
    r.rate = rate;
    for (auto& slot : r.slots) slot = rack_slot_new(rate);
    // At 120 BPM and 48000 Hz a beat lasts 24000 samples.
    r.beats_per_sample = r.tempo / 60.0 / rate;
    return r;
}

void rack_prepare(RackState& r, const std::array<SlotSettings, RACK_SLOTS>& slots) {
    for (std::size_t i = 0; i < RACK_SLOTS; ++i) {
        // A slot already on its kind keeps its state, tails included.
        if (r.slots[i].kind != slots[i].kind) r.slots[i] = rack_slot_new(r.rate, slots[i].kind);
    }
}

void rack_serve(RackState& r) {
    for (auto& slot : r.slots) rack_slot_serve(slot);
}

void rack_slot_clear(RackSlotState& s) noexcept {
    // All bits, because the rebuild below clears only what the current kind uses.
    clear_written(s, 0xFF);
    rack_slot_rebuild(s, s.kind);
    // The rebuild leaves the pitch alone, so it goes back to unvoiced here.
    s.pitch = std::numeric_limits<float>::quiet_NaN();
}

void rack_reset(RackState& r) noexcept {
    for (auto& slot : r.slots) rack_slot_clear(slot);
    r.position = 0.0;
    r.activity.fill(0.0f);
}

void rack_update(RackState& r, const std::array<SlotSettings, RACK_SLOTS>& slots, double tempo,
                 bool position_valid, double position) noexcept {
    r.tempo = static_cast<float>(tempo);
    r.beats_per_sample = tempo / 60.0 / r.rate;
    // Without a host position the transport runs on from where rack_section_tick left it.
    if (position_valid) r.position = position;
    for (std::size_t i = 0; i < RACK_SLOTS; ++i) rack_slot_follow(r.slots[i], slots[i].kind, true);
}

StereoSample rack_process(RackSlotState& s, StereoSample in, const SlotSettings& p, float tempo,
                          double position, float sidechain) noexcept {
    // A NaN knob reads as 0 (clamp01): std::clamp would pass it on into every design.
    const rack_fx::Knobs k{.a = clamp01(p.a),
                           .b = clamp01(p.b),
                           .c = clamp01(p.c),
                           .d = clamp01(p.d),
                           .e = clamp01(p.e),
                           .f = clamp01(p.f),
                           .dly_ms = std::isfinite(p.dly_ms) ? p.dly_ms : 0.0f};
    // NaN needs its own test because std::clamp returns it unchanged. At 120 BPM a beat is 0.5 s;
    // the limits keep it between 0.2 and 2 s.
    const float bpm = std::isnan(tempo) ? 120.0f : std::clamp(tempo, 30.0f, 300.0f);
    const rack_fx::Clock t{
        .position = std::isfinite(position) ? position : 0.0, .spb = 60.0f / bpm, .sidechain = sidechain};
    // A non-finite input would reach every memory of the effect: it counts as silence.
    if (!finite(in)) in = {0.0f, 0.0f};
    ++s.counter;
    // Marked before the effect runs, so the rebuild below also clears what this very sample wrote.
    s.dirty |= uses(s.kind);
    StereoSample wet = run_effect(s, k, t, in);
    post_process(s, k, wet);
    // Blocked ahead of the mix, so the dry part is not filtered.
    if (s.kind <= RACK_KINDS && MAKES_DC[s.kind]) wet = rack_fx::block_dc(s, wet);
    // An effect whose memory went non-finite starts again from silence.
    if (!finite(wet)) {
        // The buffers must go too: a NaN left in a feedback ring would come back on a later read.
        rack_slot_rebuild(s, s.kind);
        wet = {0.0f, 0.0f};
    }
    const float m = clamp01(p.mix);
    // Input 0.2 and wet 0.6 at mix 0.25 give 0.3. At mix 0 the input comes back, though the effect
    // has still run and its memory moved on.
    return {in.left + (wet.left - in.left) * m, in.right + (wet.right - in.right) * m};
}

StereoSample rack_section_tick(RackState& r, StereoSample in,
                               const std::array<SlotSettings, RACK_SLOTS>& slots, bool rack_on,
                               float rack_mix, float sidechain, float pitch) noexcept {
    if (!rack_on) {
        // The transport advances while the rack is off, so beat-synced effects come back in time.
        r.position += r.beats_per_sample;
        return in;
    }
    // rack_process cleans its own input, but the rack mix below also reads `in`, and a NaN there
    // would reach the output.
    if (!finite(in)) in = {0.0f, 0.0f};
    StereoSample x = in;
    for (std::size_t i = 0; i < RACK_SLOTS; ++i) {
        const SlotSettings& p = slots[i];
        RackSlotState& s = r.slots[i];
        if (p.kind == 0 || !p.on || s.kind != p.kind) continue;
        s.pitch = pitch;
        const StereoSample y = rack_process(s, x, p, r.tempo, r.position, sidechain);
        // Measured after the slot mix, so a slot mixed fully dry shows no activity. The peak only
        // rises here.
        const float change = std::max(std::fabs(y.left - x.left), std::fabs(y.right - x.right));
        if (change > r.activity[i]) r.activity[i] = change;
        x = y;
    }
    // Stepped after the loop, so that all slots see the same position for this sample.
    r.position += r.beats_per_sample;
    return {in.left + (x.left - in.left) * rack_mix, in.right + (x.right - in.right) * rack_mix};
}

}  // namespace keld
