// Settings snapshot: parameters and persisted fields into one `Settings` record.
//
// Index
// - [SECTION] Conversions
// - [SECTION] Stage records
// - [SECTION] Section placement
// - [SECTION] build_settings

#include "keld/plugin/settings_snapshot.h"

#include <algorithm>
#include <cmath>

#include "keld/plugin/note_map.h"

namespace keld {

namespace {

using P = ParamHandles;

// [SECTION] Conversions

// ln(10) / 20: 10^(dB / 20) as one exponential.
constexpr float DB_TO_LN = 0.115129255f;

// Linear gain of a level in dB that reads as silence at or below `floor_db`.
float gain_above(float db, float floor_db) noexcept {
    return db <= floor_db ? 0.0f : std::exp(db * DB_TO_LN);
}

// The upper frequency of a crossover pair stays at least a quarter above the lower one.
float upper_crossover(float high, float low) noexcept {
    return std::max(high, low * 1.25f);
}

constexpr float HARM_LEAD_SILENT_DB = -59.9f;
constexpr float HARM_VOICE_SILENT_DB = -39.9f;
constexpr float SC_HPF_OFF_HZ = 20.5f;    // at or below: the sidechain high-pass is off
constexpr float GENDER_SEMITONES = 4.0f;  // "Harmony Gender" at +-100 % shifts every voice this far

constexpr std::array<ParamSlot, PAD_COUNT> PAD_IDS{param_slot("pad1"), param_slot("pad2"), param_slot("pad3"),
                                                   param_slot("pad4"), param_slot("pad5"), param_slot("pad6"),
                                                   param_slot("pad7"), param_slot("pad8")};

constexpr std::array<float, 3> DEHUM_HZ{0.0f, 50.0f, 60.0f};
constexpr std::array<std::uint32_t, 3> ATHROW_EVERY{1, 2, 4};

}  // namespace

BehindFront behind_front(bool back, float front_back) noexcept {
    if (back) return {1.0f, -1.0f};
    const float v = std::clamp(front_back, -100.0f, 100.0f);
    return {std::clamp(0.5f - v / 200.0f, 0.0f, 1.0f), front_back / 100.0f};
}

namespace {

// [SECTION] Stage records

HarmVoice harm_voice(const P& p, std::size_t k, bool harmony_on) noexcept {
    HarmVoice v;
    v.on = harmony_on && p.on(param_slot("hon").at(k));
    v.interval = p.integer(param_slot("hint").at(k));
    v.formant = p.value(param_slot("hfor").at(k)) + GENDER_SEMITONES * p.pct(param_slot("hgender"));
    v.level = gain_above(p.value(param_slot("hlev").at(k)), HARM_VOICE_SILENT_DB);
    switch (p.integer(param_slot("hsm").at(k))) {
        case 1:
            v.scale = OptionalBool::True;
            break;  // "In Scale"
        case 2:
            v.scale = OptionalBool::False;
            break;  // "Fixed"
        default:
            v.scale = OptionalBool::Absent;
            break;  // "Global": follows the harmony's mode
    }
    return v;
}

TuneSettings tune_settings(const P& p) noexcept {
    const bool harmony_on = p.on(param_slot("h_on"));
    TuneSettings t;
    t.enabled = p.on(param_slot("t_on"));
    t.mask = note_map(p);
    t.speed = p.value(param_slot("speed"));
    t.amount = p.pct(param_slot("amt"));
    t.humanize = p.value(param_slot("human"));
    t.shift = p.value(param_slot("shift"));
    t.formant = p.value(param_slot("formant"));
    t.oct_down = p.pct(param_slot("octdn"));
    t.oct_up = p.pct(param_slot("octup"));
    t.oct_down_formant = p.value(param_slot("octdnf"));
    t.oct_up_formant = p.value(param_slot("octupf"));
    t.key = p.index(param_slot("key"));
    bool any_voice = false;
    for (std::size_t k = 0; k < t.harm.size(); ++k) {
        t.harm[k] = harm_voice(p, k, harmony_on);
        any_voice = any_voice || p.on(param_slot("hon").at(k));
    }
    t.harm_enabled = harmony_on && any_voice;
    t.harm_scale_mode = p.on(param_slot("hmode"));
    t.harm_human = p.pct(param_slot("hhum"));
    t.held = 0;
    t.midi_tune = p.on(param_slot("tmidi"));
    t.harm_midi = p.on(param_slot("hmidi"));
    t.vib_depth = p.value(param_slot("vibd"));
    t.vib_rate = p.value(param_slot("vibr"));
    t.vib_delay = p.value(param_slot("vibdl"));
    t.transition = p.value(param_slot("trans"));
    t.arp_notes = {};
    t.force_voices = false;
    return t;
}

Band eq_band(const P& p, std::size_t k) noexcept {
    return Band{.on = p.on(param_slot("on").at(k)),
                .kind = p.index(param_slot("t").at(k)),
                .freq = p.value(param_slot("f").at(k)),
                .gain = p.value(param_slot("g").at(k)),
                .q = p.value(param_slot("q").at(k)),
                .dyn_on = p.on(param_slot("dyn").at(k)),
                .dyn_thr = p.value(param_slot("dthr").at(k)),
                .dyn_range = p.value(param_slot("drng").at(k))};
}

DblVoice dbl_voice(const P& p, std::size_t k) noexcept {
    const BehindFront bf = behind_front(p.on(param_slot("vback").at(k)), p.value(param_slot("vfb").at(k)));
    return DblVoice{.on = p.on(param_slot("von").at(k)),
                    .gain_db = p.value(param_slot("vgain").at(k)),
                    .pan = p.pct(param_slot("vpan").at(k)),
                    .delay_ms = p.value(param_slot("vdel").at(k)),
                    .detune_cents = p.value(param_slot("vdet").at(k)),
                    .depth = p.pct(param_slot("vdep").at(k)),
                    .rate = p.value(param_slot("vrate").at(k)),
                    .octave = p.integer(param_slot("voct").at(k)),
                    .character = p.value(param_slot("vchar").at(k)),
                    .behind = bf.behind,
                    .front = bf.front,
                    .z = p.pct(param_slot("vz").at(k))};
}

Tap delay_tap(const P& p, std::size_t k) noexcept {
    return Tap{.on = p.on(param_slot("pon").at(k)),
               .sixteenths = p.value(param_slot("ptime").at(k)),
               .level = p.pct(param_slot("plev").at(k)),
               .pan = p.pct(param_slot("ppan").at(k)),
               .high_cut = p.value(param_slot("pcut").at(k))};
}

// The ids of one reverb layer, in `RevLayer` order.
struct RevLayerIds {
    ParamSlot on, kind, level, size, pre, damp, width, lc, hc, duck, shimmer, reverse;
};
constexpr std::array<RevLayerIds, 2> REV_LAYER_IDS{{
    {param_slot("rb_on"), param_slot("rbk"), param_slot("rbl"), param_slot("rbs"), param_slot("rbp"),
     param_slot("rbd"), param_slot("rbw"), param_slot("rblc"), param_slot("rbhc"), param_slot("rbdu"),
     param_slot("rbsh"), param_slot("rbrv")},
    {param_slot("rc_on"), param_slot("rck"), param_slot("rcl"), param_slot("rcs"), param_slot("rcp"),
     param_slot("rcd"), param_slot("rcw"), param_slot("rclc"), param_slot("rchc"), param_slot("rcdu"),
     param_slot("rcsh"), param_slot("rcrv")},
}};

RevLayer rev_layer(const P& p, const RevLayerIds& id) noexcept {
    return RevLayer{.on = p.on(id.on),
                    .kind = p.index(id.kind),
                    .level = p.pct(id.level),
                    .size = p.pct(id.size),
                    .pre_ms = p.value(id.pre),
                    .damp = p.pct(id.damp),
                    .width = p.pct(id.width),
                    .lc = p.value(id.lc),
                    .hc = p.value(id.hc),
                    .duck = p.pct(id.duck),
                    .shimmer = p.pct(id.shimmer),
                    .reverse = p.pct(id.reverse)};
}

SlotSettings rack_slot(const P& p, std::size_t k) noexcept {
    return SlotSettings{.kind = p.index(param_slot("rkk").at(k)),
                        .on = p.on(param_slot("rko").at(k)),
                        .mix = p.pct(param_slot("rkm").at(k)),
                        .a = p.value(param_slot("rka").at(k)),
                        .b = p.value(param_slot("rkb").at(k)),
                        .c = p.value(param_slot("rkc").at(k)),
                        .d = p.value(param_slot("rkd").at(k)),
                        .e = p.value(param_slot("rke").at(k)),
                        .f = p.value(param_slot("rkf").at(k)),
                        .dly_ms = p.value(param_slot("rkg").at(k))};
}

constexpr std::array<std::array<ParamSlot, 3>, 3> MB_BAND_IDS{{
    {param_slot("mbt1"), param_slot("mbr1"), param_slot("mbg1")},
    {param_slot("mbt2"), param_slot("mbr2"), param_slot("mbg2")},
    {param_slot("mbt3"), param_slot("mbr3"), param_slot("mbg3")},
}};

SmoothSettings smooth_settings(const P& p) noexcept {
    const float xlo = p.value(param_slot("sm_xlo"));
    return SmoothSettings{
        .amount = p.pct(param_slot("sm_amt")),
        .mode = p.index(param_slot("sm_mode")),
        .regions = {p.pct(param_slot("sm_lo")), p.pct(param_slot("sm_mid")), p.pct(param_slot("sm_hi"))},
        .xlo = xlo,
        .xhi = upper_crossover(p.value(param_slot("sm_xhi")), xlo)};
}

RestoreSettings restore_settings(const P& p) noexcept {
    return RestoreSettings{.noise = p.on(param_slot("rnoise")),
                           .noise_amt = p.pct(param_slot("rnamt")),
                           .room = p.on(param_slot("rroom")),
                           .room_amt = p.pct(param_slot("rramt")),
                           .room_size = p.value(param_slot("rrsize")),
                           .fast = p.on(param_slot("rfast")),
                           .listen = p.on(param_slot("rlisten"))};
}

// [SECTION] Section placement

struct PlacementIds {
    SectionId section;
    ParamSlot pan, width;
};

// Tune (3) and pitch edit (12) have no placement controls: pan 0, width 1.
constexpr std::array<PlacementIds, 12> PLACEMENT_IDS{{
    {section::CLEANUP, param_slot("pncl"), param_slot("wdcl")},
    {section::EQ, param_slot("pneq"), param_slot("wdeq")},
    {section::DYNAMICS, param_slot("pndy"), param_slot("wddy")},
    {section::TONE, param_slot("pnto"), param_slot("wdto")},
    {section::FX, param_slot("pnfx"), param_slot("wdfx")},
    {section::RACK, param_slot("pnrk"), param_slot("wdrk")},
    {section::DOUBLER, param_slot("pndb"), param_slot("wddb")},
    {section::DELAY, param_slot("pndl"), param_slot("wddl")},
    {section::REVERB, param_slot("pnrv"), param_slot("wdrv")},
    {section::IMAGER, param_slot("pnim"), param_slot("wdim")},
    {section::HARMONY, param_slot("pnhm"), param_slot("wdhm")},
    {section::ARP, param_slot("pnar"), param_slot("wdar")},
}};

void section_placement(SnapshotSource& src, Settings& s) noexcept {
    s.sec_pan.fill(0.0f);
    s.sec_width.fill(1.0f);
    const std::uint32_t off = read_place_off(src);
    for (const PlacementIds& row : PLACEMENT_IDS) {
        if ((off >> row.section) & 1u) continue;  // placement off: centred, unchanged width
        s.sec_pan[row.section] = src.params.pct(row.pan);
        s.sec_width[row.section] = src.params.pct(row.width);
    }
}

}  // namespace

// [SECTION] build_settings

Settings build_settings(SnapshotSource& src) noexcept {
    const P& p = src.params;
    Settings s;

    // Master, cleanup, EQ and main dynamics
    s.input_db = p.value(param_slot("in"));
    s.output_db = p.value(param_slot("out"));
    s.out_pan = p.pct(param_slot("outpan"));
    s.mix = p.pct(param_slot("mix"));
    s.bypass = p.on(param_slot("byp"));
    s.clean_on = p.on(param_slot("c_on"));
    s.hpf = p.value(param_slot("hpf"));
    s.plosive = p.pct(param_slot("plos"));
    s.gate_db = p.value(param_slot("gate"));
    s.leveler = p.pct(param_slot("lev"));
    s.lev_target = p.value(param_slot("levt"));
    s.eq_on = p.on(param_slot("eq_on"));
    s.eq_linear = p.on(param_slot("eqlin"));
    for (std::size_t k = 0; k < s.eq.size(); ++k) s.eq[k] = eq_band(p, k);
    s.dyn_on = p.on(param_slot("d_on"));
    s.comp_thresh = p.value(param_slot("thr"));
    s.comp_ratio = p.value(param_slot("ratio"));
    s.comp_attack = p.value(param_slot("atk"));
    s.comp_release = p.value(param_slot("rel"));
    s.comp_makeup = p.value(param_slot("mkup"));
    s.ds_on = p.on(param_slot("ds_on"));
    s.deess = p.pct(param_slot("deess"));

    // Tune, tone and FX
    s.tune = tune_settings(p);
    s.tone_on = p.on(param_slot("e_on"));
    s.drive = p.pct(param_slot("drive"));
    s.low_db = p.value(param_slot("low"));
    s.presence_db = p.value(param_slot("pres"));
    s.air_db = p.value(param_slot("air"));
    s.fx_on = p.on(param_slot("f_on"));
    s.dist_mix = p.pct(param_slot("dist"));
    s.dist_drive = p.pct(param_slot("distdrv"));
    s.dist_type = p.index(param_slot("disttype"));
    s.dist_type2 = p.index(param_slot("disttype2"));
    s.dist_blend = p.pct(param_slot("distbl"));
    s.dist_tone = p.value(param_slot("disttone"));
    s.lofi = p.pct(param_slot("lofi"));
    s.chorus_mix = p.pct(param_slot("cho"));
    s.chorus_rate = p.value(param_slot("chorate"));
    s.chorus_depth = p.pct(param_slot("chodep"));
    s.ens_mix = p.pct(param_slot("ens"));
    s.ens_rate = p.value(param_slot("ensrate"));
    s.ens_depth = p.pct(param_slot("ensdep"));
    s.phaser_mix = p.pct(param_slot("pha"));
    s.phaser_rate = p.value(param_slot("pharate"));

    // Space, imager and section mixes
    s.space_on = true;
    s.doubler = p.pct(param_slot("dbl"));
    s.delay_mix = p.pct(param_slot("dly"));
    s.delay_div = p.index(param_slot("dlydiv"));
    s.delay_fb = p.pct(param_slot("dlyfb"));
    s.delay_tone = p.value(param_slot("dlytone"));
    s.pingpong = p.on(param_slot("pp"));
    s.rev_mix = p.pct(param_slot("rev"));
    s.rev_size = p.pct(param_slot("rsize"));
    s.rev_damp = p.pct(param_slot("rdamp"));
    s.rev_pre = p.value(param_slot("rpre"));
    s.img_on = p.on(param_slot("i_on"));
    s.low_width = p.pct(param_slot("wlow"));
    s.mid_width = p.pct(param_slot("wmid"));
    s.high_width = p.pct(param_slot("whigh"));
    s.spread = p.pct(param_slot("spread"));
    s.low_x = p.value(param_slot("xlow"));
    s.high_x = upper_crossover(p.value(param_slot("xhigh")), s.low_x);
    s.ceiling = p.value(param_slot("ceil"));
    s.clean_mix = p.pct(param_slot("cmix"));
    s.eq_mix = p.pct(param_slot("eqmix"));
    s.comp_mix = p.pct(param_slot("dmix"));
    s.ds_mix = p.pct(param_slot("dsmix"));
    s.tune_mix = p.pct(param_slot("tmix"));
    s.tone_mix = p.pct(param_slot("emix"));
    s.fx_mix = p.pct(param_slot("fmix"));
    s.img_mix = p.pct(param_slot("imix"));

    // Harmony placement, doubler and delay taps
    s.harm_mix = p.on(param_slot("h_on")) ? std::clamp(p.pct(param_slot("hmix")), 0.0f, 1.0f) * 2.0f : 0.0f;
    for (std::size_t k = 0; k < 7; ++k) {
        const BehindFront bf =
            behind_front(p.on(param_slot("hback").at(k)), p.value(param_slot("hfb").at(k)));
        s.harm_pan[k] = p.pct(param_slot("hpan").at(k));
        s.harm_behind[k] = bf.behind;
        s.harm_front[k] = bf.front;
        s.harm_z[k] = p.pct(param_slot("hz").at(k));
        s.harm_delay_ms[k] = p.value(param_slot("hdel").at(k));
    }
    s.harm_3d = p.on(param_slot("harm3d"));
    s.harm_room = p.index(param_slot("hroom"));
    s.harm_room_m = p.value(param_slot("hrsize"));
    s.dbl_room = p.index(param_slot("droom"));
    s.dbl_room_m = p.value(param_slot("drsize"));
    s.harm_motion = p.index(param_slot("hmotion"));
    s.harm_motion_rate = p.index(param_slot("hmrate"));
    s.harm_motion_size = p.pct(param_slot("hmsize"));
    s.dbl_motion = p.index(param_slot("dmotion"));
    s.dbl_motion_rate = p.index(param_slot("dmrate"));
    s.dbl_motion_size = p.pct(param_slot("dmsize"));
    for (std::size_t k = 0; k < s.dbl_voices.size(); ++k) s.dbl_voices[k] = dbl_voice(p, k);
    s.dbl_3d = p.on(param_slot("dbl3d"));
    s.mb_solo = 0;
    s.img_solo = 0;
    s.mb_compare = false;
    s.img_compare = false;
    s.dbl_lc = p.value(param_slot("dbllc"));
    s.dbl_hc = p.value(param_slot("dblhc"));
    s.dbl_lc_slope = static_cast<std::uint64_t>(p.clamped(param_slot("dbllcs"), 0, 3));
    s.dbl_hc_slope = static_cast<std::uint64_t>(p.clamped(param_slot("dblhcs"), 0, 3));
    s.dbl_lc_reso = p.pct(param_slot("dbllcr"));
    s.dbl_hc_reso = p.pct(param_slot("dblhcr"));
    for (std::size_t k = 0; k < s.taps.size(); ++k) s.taps[k] = delay_tap(p, k);
    s.taps_mix = p.pct(param_slot("tapmix"));
    s.tap_mod_rate = p.value(param_slot("tapmr"));
    s.tap_mod_depth = p.pct(param_slot("tapmd"));

    // Limiter, mic model, clipper and monitor
    s.lim_on = p.on(param_slot("lon"));
    s.lim_drive = p.value(param_slot("ldrv"));
    s.lim_release = p.value(param_slot("lrel"));
    s.mic_on = p.on(param_slot("micon"));
    s.mic_from = p.index(param_slot("micfrom"));
    s.mic_to = p.index(param_slot("micto"));
    s.mic_amt = p.pct(param_slot("micamt"));
    s.mic_from_db = p.index(param_slot("micfromdb"));
    s.mic_to_db = p.index(param_slot("mictodb"));
    s.mic_from_sw = p.index(param_slot("micfromsw"));
    s.mic_to_sw = p.index(param_slot("mictosw"));
    s.mic_dist = p.value(param_slot("micdist"));
    s.clip_on = p.on(param_slot("clipon"));
    s.clip_push = p.value(param_slot("clipdrv"));
    s.clip_soft = p.pct(param_slot("clipsoft"));
    s.out_mode = p.index(param_slot("omode"));

    // Space sections, backing voices, cleanup and quality extras
    s.dbl_on = p.on(param_slot("dbl_on"));
    s.dly_on = p.on(param_slot("dly_on"));
    s.rev_on = p.on(param_slot("rev_on"));
    s.dbl_sec = p.pct(param_slot("dblsec"));
    s.dly_sec = p.pct(param_slot("dlysec"));
    s.rev_sec = p.pct(param_slot("revsec"));
    s.dly_duck = p.pct(param_slot("dlyduck"));
    s.rev_duck = p.pct(param_slot("revduck"));
    s.rev_lc = p.value(param_slot("revlc"));
    s.rev_hc = p.value(param_slot("revhc"));
    s.rev_width = p.pct(param_slot("revwid"));
    s.harm_sec = p.pct(param_slot("hsec"));
    s.harm_lead = gain_above(p.value(param_slot("hlead")), HARM_LEAD_SILENT_DB);
    s.harm_tone = p.pct(param_slot("hbtone"));
    s.harm_dist = p.pct(param_slot("hbdist"));
    s.harm_glue = p.pct(param_slot("hbglue"));
    s.gate_range = p.value(param_slot("grange"));
    s.gate_release = p.value(param_slot("grel"));
    s.breath = p.pct(param_slot("breath"));
    s.dehum = DEHUM_HZ[static_cast<std::size_t>(p.clamped(param_slot("dehum"), 0, 2))];
    s.oversample = p.on(param_slot("os"));
    s.os_tone = static_cast<std::uint8_t>(p.clamped(param_slot("os_tone"), 0, 255));
    s.os_fx = static_cast<std::uint8_t>(p.clamped(param_slot("os_fx"), 0, 255));
    s.true_peak = p.on(param_slot("tp"));
    s.lmatch = p.on(param_slot("lmatch"));
    s.cmp_ref = 0.0f;
    s.declick = p.pct(param_slot("declick"));

    // Second compressor, de-esser and tone extras
    s.comp_kind = p.index(param_slot("ckind"));
    const float schpf = p.value(param_slot("schpf"));
    s.sc_hpf = schpf <= SC_HPF_OFF_HZ ? 0.0f : schpf;
    s.comp2_on = p.on(param_slot("c2_on"));
    s.comp2_kind = p.index(param_slot("c2kind"));
    s.comp_knee = p.value(param_slot("knee"));
    s.comp2_knee = p.value(param_slot("knee2"));
    s.mb_up = p.pct(param_slot("mbup"));
    s.mb_depth = p.pct(param_slot("mbdep"));
    s.comp2_thresh = p.value(param_slot("thr2"));
    s.comp2_ratio = p.value(param_slot("ratio2"));
    s.comp2_attack = p.value(param_slot("atk2"));
    s.comp2_release = p.value(param_slot("rel2"));
    s.comp2_makeup = p.value(param_slot("mkup2"));
    s.ds_freq = p.value(param_slot("dsfreq"));
    s.deess2 = p.pct(param_slot("deess2"));
    s.ds_freq2 = p.value(param_slot("dsfreq2"));
    s.ds_listen = p.on(param_slot("dslisten"));
    s.ds_smart = p.on(param_slot("dssmart"));
    s.sat_kind = p.index(param_slot("satk"));
    s.sat_kind2 = p.index(param_slot("satk2"));
    s.sat_blend = p.pct(param_slot("satbl"));
    s.tilt = p.value(param_slot("tilt"));
    s.exciter = p.pct(param_slot("exc"));
    s.exc_freq = p.value(param_slot("excf"));
    s.dbl_rand = p.value(param_slot("dblrnd"));

    // Echo, reverb extras, freeze, order and rack
    s.echo_ms_mode = p.on(param_slot("echoms"));
    s.echo_ms = p.value(param_slot("echot"));
    s.throw_mode = p.on(param_slot("thrmode"));
    s.throw_ = p.on(param_slot("throw"));
    s.echo_drive = p.pct(param_slot("echodrv"));
    s.echo_pitch = p.value(param_slot("echoptc"));
    s.sweep_depth = p.pct(param_slot("sweepd"));
    s.sweep_rate = p.value(param_slot("sweepr"));
    s.rev_kind = p.index(param_slot("revk"));
    s.shimmer = p.pct(param_slot("shim"));
    s.rev_reverse = p.pct(param_slot("revrev"));
    s.freeze = p.on(param_slot("freeze"));
    s.freeze_vocal = p.on(param_slot("frzvoc"));
    s.freeze_beat = p.on(param_slot("frzbt"));
    s.order = DEFAULT_ORDER;
    s.auto_loud =
        p.on(param_slot("aut_on")) ? std::optional<float>(p.value(param_slot("aut_tgt"))) : std::nullopt;
    s.auto_center = p.on(param_slot("aut_ctr"));
    for (std::size_t k = 0; k < s.rev_layers.size(); ++k) s.rev_layers[k] = rev_layer(p, REV_LAYER_IDS[k]);
    s.haas = p.value(param_slot("haas"));
    s.autopan_depth = p.pct(param_slot("apd"));
    s.autopan_rate = p.value(param_slot("apr"));
    for (std::size_t k = 0; k < s.rack.size(); ++k) s.rack[k] = rack_slot(p, k);
    s.rack_on = p.on(param_slot("rk_on"));
    s.rack_mix = p.pct(param_slot("rkmix"));

    // Multiband, smooth, mid/side, character, rider, ducking, match, pocket and pitch edit
    s.mb_on = p.on(param_slot("mb_on"));
    for (std::size_t k = 0; k < s.mb.size(); ++k) {
        const auto& id = MB_BAND_IDS[k];
        s.mb[k] = MbBand{.thresh = p.value(id[0]), .ratio = p.value(id[1]), .gain = p.value(id[2])};
    }
    s.sm_on = p.on(param_slot("sm_on"));
    s.sm = smooth_settings(p);
    s.sm_listen = p.on(param_slot("sm_lis"));
    s.mb_xlo = p.value(param_slot("mbxl"));
    s.mb_xhi = upper_crossover(p.value(param_slot("mbxh")), s.mb_xlo);
    s.mb_attack = p.value(param_slot("mbatk"));
    s.mb_release = p.value(param_slot("mbrel"));
    s.ms_side_lc = p.value(param_slot("mslc"));
    s.ms_side_air = p.value(param_slot("msair"));
    s.ms_mid_pres = p.value(param_slot("mspres"));
    s.throat = p.pct(param_slot("throat"));
    s.nasal = p.pct(param_slot("nasal"));
    s.rider_mode = p.index(param_slot("rdmode"));
    s.rider_target = p.value(param_slot("rdtgt"));
    s.rider_range = p.value(param_slot("rdrng"));
    s.rider_speed = p.pct(param_slot("rdspd"));
    s.rider_read_db = p.value(param_slot("rdgain"));
    s.duck_from_sc = p.on(param_slot("ducksc"));
    s.duck_both = p.on(param_slot("duckboth"));
    s.duck_off = p.on(param_slot("duckoff"));
    s.match_on = p.on(param_slot("mt_on"));
    s.match_amt = p.pct(param_slot("mtamt"));
    for (std::size_t k = 0; k < s.match_g.size(); ++k) s.match_g[k] = p.value(param_slot("mtg").at(k));
    s.pocket_on = p.on(param_slot("pk_on"));
    s.pocket_amt = p.pct(param_slot("pkamt"));
    s.pocket_max = p.value(param_slot("pkmax"));
    s.pitch_edit_on = p.on(param_slot("pe_on"));
    s.capture_on = false;
    s.capture_at = CAPTURE_RAW_INPUT;

    // Section placement, arpeggiator, section options, pads, auto throw, restore, bus and profiling
    section_placement(src, s);
    s.arp = arp_settings_from_params(src);
    s.stage_opts = read_stage_opts(src);
    for (std::size_t n = 0; n < s.pads.size(); ++n) s.pads[n] = p.on(PAD_IDS[n]);
    s.pad_fx = read_pad_fx(src);
    s.athrow_mode = static_cast<std::uint8_t>(p.clamped(param_slot("athrow"), 0, 3));
    s.fx_tempo = 0.0;
    s.athrow_level = p.pct(param_slot("athrowlv"));
    s.athrow_every = ATHROW_EVERY[static_cast<std::size_t>(p.clamped(param_slot("athrowev"), 0, 2))];
    s.restore = restore_settings(p);
    s.bus_duck_db = 0.0f;
    s.bus_carve = 0.0f;
    s.bus_lead = 0.0f;
    s.bus_lead_pres = 0.0f;
    s.cpu_probe = false;
    return s;
}

}  // namespace keld
