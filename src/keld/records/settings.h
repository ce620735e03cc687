#pragma once
// The per-block snapshot that tells the audio engine how to sound. One fixed-size record with no
// heap-owned parts: built on the audio thread for every block (and per modulation slice and section
// copy), read only by the engine. Units are given per field; "fraction" means a percent divided by 100.

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "keld/records/copy_opt.h"
#include "keld/records/section_order.h"
#include "keld/records/stage_settings.h"

namespace keld {

struct Settings {
    // Master, cleanup, EQ and main dynamics
    float input_db = 0.0f;   // dB
    float output_db = 0.0f;  // dB
    float out_pan = 0.0f;    // -1 .. 1
    float mix = 0.0f;        // fraction
    bool bypass = false;
    bool clean_on = false;
    float hpf = 0.0f;         // Hz
    float plosive = 0.0f;     // fraction
    float gate_db = 0.0f;     // dB
    float leveler = 0.0f;     // fraction
    float lev_target = 0.0f;  // dB
    bool eq_on = false;
    bool eq_linear = false;
    std::array<Band, 12> eq{};
    bool dyn_on = false;
    float comp_thresh = 0.0f;  // dB
    float comp_ratio = 0.0f;
    float comp_attack = 0.0f;   // ms
    float comp_release = 0.0f;  // ms
    float comp_makeup = 0.0f;   // dB
    bool ds_on = false;
    float deess = 0.0f;  // fraction

    // Tune, tone and FX
    TuneSettings tune{};
    bool tone_on = false;
    float drive = 0.0f;        // fraction
    float low_db = 0.0f;       // dB
    float presence_db = 0.0f;  // dB
    float air_db = 0.0f;       // dB
    bool fx_on = false;
    float dist_mix = 0.0f;    // fraction
    float dist_drive = 0.0f;  // fraction
    std::uint64_t dist_type = 0;
    std::uint64_t dist_type2 = 0;
    float dist_blend = 0.0f;  // fraction
    float dist_tone = 0.0f;
    float lofi = 0.0f;          // fraction
    float chorus_mix = 0.0f;    // fraction
    float chorus_rate = 0.0f;   // Hz
    float chorus_depth = 0.0f;  // fraction
    float ens_mix = 0.0f;       // fraction
    float ens_rate = 0.0f;      // Hz
    float ens_depth = 0.0f;     // fraction
    float phaser_mix = 0.0f;    // fraction
    float phaser_rate = 0.0f;   // Hz

    // Space, imager and section mixes
    bool space_on = false;        // always true from the snapshot builder
    float doubler = 0.0f;         // fraction
    float delay_mix = 0.0f;       // fraction
    std::uint64_t delay_div = 0;  // row of the delay division table
    float delay_fb = 0.0f;        // fraction
    float delay_tone = 0.0f;
    bool pingpong = false;
    float rev_mix = 0.0f;   // fraction
    float rev_size = 0.0f;  // fraction
    float rev_damp = 0.0f;  // fraction
    float rev_pre = 0.0f;   // ms
    bool img_on = false;
    float low_width = 0.0f;   // fraction
    float mid_width = 0.0f;   // fraction
    float high_width = 0.0f;  // fraction
    float spread = 0.0f;      // fraction
    float low_x = 0.0f;       // Hz
    float high_x = 0.0f;      // Hz, at least 1.25 x low_x
    float ceiling = 0.0f;     // dB
    float clean_mix = 0.0f;   // fraction
    float eq_mix = 0.0f;      // fraction
    float comp_mix = 0.0f;    // fraction
    float ds_mix = 0.0f;      // fraction
    float tune_mix = 0.0f;    // fraction
    float tone_mix = 0.0f;    // fraction
    float fx_mix = 0.0f;      // fraction
    float img_mix = 0.0f;     // fraction

    // Harmony placement, doubler and delay taps
    float harm_mix = 0.0f;               // 0 .. 2, 0 while harmony is off
    std::array<float, 7> harm_pan{};     // -1 .. 1
    std::array<float, 7> harm_behind{};  // 0 .. 1
    bool harm_3d = false;
    std::uint64_t harm_room = 0;
    float harm_room_m = 0.0f;  // m
    std::array<float, 7> harm_front{};
    std::array<float, 7> harm_z{};  // -1 .. 1
    std::uint64_t dbl_room = 0;
    float dbl_room_m = 0.0f;  // m
    std::uint64_t harm_motion = 0;
    std::uint64_t harm_motion_rate = 0;
    float harm_motion_size = 0.0f;  // fraction
    std::uint64_t dbl_motion = 0;
    std::uint64_t dbl_motion_rate = 0;
    float dbl_motion_size = 0.0f;          // fraction
    std::array<float, 7> harm_delay_ms{};  // ms
    std::array<DblVoice, 4> dbl_voices{};
    bool dbl_3d = false;
    std::uint8_t mb_solo = 0;
    std::uint8_t img_solo = 0;
    bool mb_compare = false;
    bool img_compare = false;
    float dbl_lc = 0.0f;             // Hz
    float dbl_hc = 0.0f;             // Hz
    std::uint64_t dbl_lc_slope = 0;  // 0 .. 3
    std::uint64_t dbl_hc_slope = 0;  // 0 .. 3
    float dbl_lc_reso = 0.0f;        // fraction
    float dbl_hc_reso = 0.0f;        // fraction
    std::array<Tap, 6> taps{};
    float taps_mix = 0.0f;       // fraction
    float tap_mod_rate = 0.0f;   // Hz
    float tap_mod_depth = 0.0f;  // fraction

    // Limiter, mic model, clipper and monitor
    bool lim_on = false;
    float lim_drive = 0.0f;    // dB
    float lim_release = 0.0f;  // ms
    bool mic_on = false;
    std::uint64_t mic_from = 0;
    std::uint64_t mic_to = 0;
    float mic_amt = 0.0f;  // fraction
    std::uint64_t mic_from_db = 0;
    std::uint64_t mic_to_db = 0;
    std::uint64_t mic_from_sw = 0;
    std::uint64_t mic_to_sw = 0;
    float mic_dist = 0.0f;  // cm, 0 = not set
    bool clip_on = false;
    float clip_push = 0.0f;  // dB
    float clip_soft = 0.0f;  // fraction
    std::uint64_t out_mode = 0;

    // Space sections, backing voices, cleanup and quality extras
    bool dbl_on = false;
    bool dly_on = false;
    bool rev_on = false;
    float dbl_sec = 0.0f;       // fraction
    float dly_sec = 0.0f;       // fraction
    float rev_sec = 0.0f;       // fraction
    float dly_duck = 0.0f;      // fraction
    float rev_duck = 0.0f;      // fraction
    float rev_lc = 0.0f;        // Hz
    float rev_hc = 0.0f;        // Hz
    float rev_width = 0.0f;     // fraction
    float harm_sec = 0.0f;      // fraction
    float harm_lead = 0.0f;     // linear gain
    float harm_tone = 0.0f;     // -1 .. 1
    float harm_dist = 0.0f;     // fraction
    float harm_glue = 0.0f;     // fraction
    float gate_range = 0.0f;    // dB
    float gate_release = 0.0f;  // ms
    float breath = 0.0f;        // fraction
    float dehum = 0.0f;         // Hz: 0 off, 50 or 60
    bool oversample = false;
    std::uint8_t os_tone = 0;  // 0 AUTO, 1 OFF, 2 2x, 3 4x
    std::uint8_t os_fx = 0;    // 0 AUTO, 1 OFF, 2 2x, 3 4x
    bool true_peak = false;
    bool lmatch = false;
    float cmp_ref = 0.0f;
    float declick = 0.0f;  // fraction

    // Second compressor, de-esser and tone extras
    std::uint64_t comp_kind = 0;
    float sc_hpf = 0.0f;  // Hz, 0 = off
    bool comp2_on = false;
    std::uint64_t comp2_kind = 0;
    float comp_knee = 0.0f;     // dB
    float comp2_knee = 0.0f;    // dB
    float mb_up = 0.0f;         // fraction
    float mb_depth = 0.0f;      // fraction 0 .. 2
    float comp2_thresh = 0.0f;  // dB
    float comp2_ratio = 0.0f;
    float comp2_attack = 0.0f;   // ms
    float comp2_release = 0.0f;  // ms
    float comp2_makeup = 0.0f;   // dB
    float ds_freq = 0.0f;        // Hz
    float deess2 = 0.0f;         // fraction
    float ds_freq2 = 0.0f;       // Hz
    bool ds_listen = false;
    bool ds_smart = false;
    std::uint64_t sat_kind = 0;
    std::uint64_t sat_kind2 = 0;
    float sat_blend = 0.0f;  // fraction
    float tilt = 0.0f;       // dB
    float exciter = 0.0f;    // fraction
    float exc_freq = 0.0f;   // Hz
    float dbl_rand = 0.0f;   // ms

    // Echo, reverb extras, freeze, order and rack
    bool echo_ms_mode = false;
    float echo_ms = 0.0f;  // ms
    bool throw_mode = false;
    bool throw_ = false;         // "throw": the name is a keyword
    float echo_drive = 0.0f;     // fraction
    float echo_pitch = 0.0f;     // semitones
    float sweep_depth = 0.0f;    // fraction
    float sweep_rate = 0.0f;     // Hz
    std::uint64_t rev_kind = 0;  // reverb type 0 .. 15
    float shimmer = 0.0f;        // fraction
    float rev_reverse = 0.0f;    // fraction
    bool freeze = false;
    bool freeze_vocal = false;
    bool freeze_beat = false;
    ChainOrder order = DEFAULT_ORDER;  // always a valid order
    std::optional<float> auto_loud;    // LUFS target, absent while off
    bool auto_center = false;
    std::array<RevLayer, 2> rev_layers{};
    float haas = 0.0f;           // ms
    float autopan_depth = 0.0f;  // fraction
    float autopan_rate = 0.0f;   // Hz
    std::array<SlotSettings, 6> rack{};
    bool rack_on = false;
    float rack_mix = 0.0f;  // fraction

    // Multiband, smooth, mid/side, character, rider, ducking, match, pocket and pitch edit
    bool mb_on = false;
    std::array<MbBand, 3> mb{};
    bool sm_on = false;
    SmoothSettings sm{};
    bool sm_listen = false;
    float mb_xlo = 0.0f;       // Hz
    float mb_xhi = 0.0f;       // Hz, at least 1.25 x mb_xlo
    float mb_attack = 0.0f;    // ms
    float mb_release = 0.0f;   // ms
    float ms_side_lc = 0.0f;   // Hz
    float ms_side_air = 0.0f;  // dB
    float ms_mid_pres = 0.0f;  // dB
    float throat = 0.0f;       // -1 .. 1
    float nasal = 0.0f;        // -1 .. 1
    std::uint64_t rider_mode = 0;
    float rider_target = 0.0f;   // dB
    float rider_range = 0.0f;    // dB
    float rider_speed = 0.0f;    // fraction
    float rider_read_db = 0.0f;  // dB
    bool duck_from_sc = false;
    bool duck_both = false;
    bool duck_off = false;
    bool match_on = false;
    float match_amt = 0.0f;           // -1 .. 1
    std::array<float, 12> match_g{};  // dB
    bool pocket_on = false;
    float pocket_amt = 0.0f;  // fraction
    float pocket_max = 0.0f;  // dB
    bool pitch_edit_on = false;
    bool capture_on = false;
    std::uint8_t capture_at = 0;

    // Section placement, arpeggiator, section options, pads, auto throw, restore, bus and profiling
    std::array<float, 14> sec_pan{};  // by SectionId, -1 .. 1
    ArpSettings arp{};
    // By SectionId, 0 .. 3; starts at 1 (unchanged) like a section without a width control.
    std::array<float, 14> sec_width{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<CopyOpt, 14> stage_opts{};  // by SectionId
    std::array<bool, 8> pads{};
    std::array<PadFx, 8> pad_fx{};
    std::uint8_t athrow_mode = 0;    // 0 .. 3
    double fx_tempo = 0.0;           // BPM, 0 while the host tempo is followed
    float athrow_level = 0.0f;       // fraction
    std::uint32_t athrow_every = 0;  // 1, 2 or 4
    RestoreSettings restore{};
    float bus_duck_db = 0.0f;  // dB
    float bus_carve = 0.0f;
    float bus_lead = 0.0f;       // linear
    float bus_lead_pres = 0.0f;  // linear
    bool cpu_probe = false;

    // Field by field, floats as numbers (a NaN is never equal): padding never counts.
    bool operator==(const Settings&) const = default;
};

// Copied on the audio thread every block: no member may own memory.
static_assert(std::is_trivially_copyable_v<Settings>);

}  // namespace keld
