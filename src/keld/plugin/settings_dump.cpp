// Text dump of a settings snapshot.
//
// Index
// - [SECTION] Writer
// - [SECTION] Records, in declaration order of their fields

#include "keld/plugin/settings_dump.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <type_traits>

namespace keld {

namespace {

// [SECTION] Writer

class DumpWriter;
void write(DumpWriter& w, const HarmVoice& r);
void write(DumpWriter& w, const TuneSettings& r);
void write(DumpWriter& w, const ArpStep& r);
void write(DumpWriter& w, const ArpSettings& r);
void write(DumpWriter& w, const Band& r);
void write(DumpWriter& w, const DblVoice& r);
void write(DumpWriter& w, const Tap& r);
void write(DumpWriter& w, const RevLayer& r);
void write(DumpWriter& w, const SlotSettings& r);
void write(DumpWriter& w, const MbBand& r);
void write(DumpWriter& w, const SmoothSettings& r);
void write(DumpWriter& w, const RestoreSettings& r);
void write(DumpWriter& w, const PadFx& r);
void write(DumpWriter& w, const CopyOpt& r);
void write(DumpWriter& w, const Settings& r);

class DumpWriter {
  public:
    void open(std::string_view record) {
        out_ += record;
        out_ += " { ";
    }
    void close() { out_ += "}"; }

    template <typename T>
    void field(std::string_view name, const T& value) {
        out_ += name;
        out_ += ": ";
        put(value);
        out_ += ", ";
    }

    std::string take() { return std::move(out_); }

  private:
    void put(bool v) { out_ += v ? "true" : "false"; }
    // Shortest text that reads back to the same float: no two values share a text.
    void put(float v) { fmt::format_to(std::back_inserter(out_), "{}", v); }
    void put(double v) { fmt::format_to(std::back_inserter(out_), "{}", v); }
    void put(OptionalBool v) { put_integer(static_cast<unsigned>(v)); }
    void put(NoteSet v) {
        fmt::format_to(std::back_inserter(out_), "0x{:016x}{:016x}", static_cast<std::uint64_t>(v >> 64),
                       static_cast<std::uint64_t>(v));
    }
    void put(const std::optional<float>& v) {
        if (v) {
            put(*v);
        } else {
            out_ += "none";
        }
    }
    template <typename T, std::size_t N>
    void put(const std::array<T, N>& values) {
        out_ += "[";
        for (std::size_t i = 0; i < N; ++i) {
            if (i > 0) out_ += ", ";
            put(values[i]);
        }
        out_ += "]";
    }
    template <typename T>
    requires std::is_integral_v<T>
    void put(T v) { put_integer(v); }
    template <typename T>
    requires std::is_class_v<T>
    void put(const T& record) { write(*this, record); }
    template <typename T>
    void put_integer(T v) {
        // Bytes as numbers, never as characters.
        fmt::format_to(std::back_inserter(out_), "{}", +v);
    }

    std::string out_;
};

// [SECTION] Records, in declaration order of their fields

void write(DumpWriter& w, const HarmVoice& r) {
    w.open("HarmVoice");
    w.field("on", r.on);
    w.field("interval", r.interval);
    w.field("formant", r.formant);
    w.field("level", r.level);
    w.field("scale", r.scale);
    w.close();
}

void write(DumpWriter& w, const TuneSettings& r) {
    w.open("TuneSettings");
    w.field("enabled", r.enabled);
    w.field("harm_enabled", r.harm_enabled);
    w.field("mask", r.mask);
    w.field("speed", r.speed);
    w.field("amount", r.amount);
    w.field("humanize", r.humanize);
    w.field("shift", r.shift);
    w.field("formant", r.formant);
    w.field("oct_down", r.oct_down);
    w.field("oct_up", r.oct_up);
    w.field("oct_down_formant", r.oct_down_formant);
    w.field("oct_up_formant", r.oct_up_formant);
    w.field("key", r.key);
    w.field("harm", r.harm);
    w.field("harm_scale_mode", r.harm_scale_mode);
    w.field("harm_human", r.harm_human);
    w.field("held", r.held);
    w.field("midi_tune", r.midi_tune);
    w.field("harm_midi", r.harm_midi);
    w.field("vib_depth", r.vib_depth);
    w.field("vib_rate", r.vib_rate);
    w.field("vib_delay", r.vib_delay);
    w.field("transition", r.transition);
    w.field("arp_notes", r.arp_notes);
    w.field("force_voices", r.force_voices);
    w.close();
}

void write(DumpWriter& w, const ArpStep& r) {
    w.open("ArpStep");
    w.field("on", r.on);
    w.field("vel", r.vel);
    w.field("oct", r.oct);
    w.field("semi", r.semi);
    w.field("tie", r.tie);
    w.field("glide", r.glide);
    w.close();
}

void write(DumpWriter& w, const ArpSettings& r) {
    w.open("ArpSettings");
    w.field("on", r.on);
    w.field("source", r.source);
    w.field("root", r.root);
    w.field("chord", r.chord);
    w.field("octave", r.octave);
    w.field("auto_chord", r.auto_chord);
    w.field("dir", r.dir);
    w.field("rate", r.rate);
    w.field("gate", r.gate);
    w.field("swing", r.swing);
    w.field("range", r.range);
    w.field("voices", r.voices);
    w.field("spread", r.spread);
    w.field("glide_ms", r.glide_ms);
    w.field("mix", r.mix);
    w.field("formant", r.formant);
    w.field("n_steps", r.n_steps);
    w.field("steps", r.steps);
    w.field("held", r.held);
    w.field("played", r.played);
    w.field("played_n", r.played_n);
    w.field("key", r.key);
    w.field("mask", r.mask);
    w.field("free", r.free);
    w.field("sib_pass", r.sib_pass);
    w.field("map_style", r.map_style);
    w.field("guard", r.guard);
    w.field("atk_ms", r.atk_ms);
    w.field("dec_ms", r.dec_ms);
    w.field("sus", r.sus);
    w.field("rel_ms", r.rel_ms);
    w.field("tone_hz", r.tone_hz);
    w.field("engine", r.engine);
    w.field("hold", r.hold);
    w.field("bars", r.bars);
    w.close();
}

void write(DumpWriter& w, const Band& r) {
    w.open("Band");
    w.field("on", r.on);
    w.field("kind", r.kind);
    w.field("freq", r.freq);
    w.field("gain", r.gain);
    w.field("q", r.q);
    w.field("dyn_on", r.dyn_on);
    w.field("dyn_thr", r.dyn_thr);
    w.field("dyn_range", r.dyn_range);
    w.close();
}

void write(DumpWriter& w, const DblVoice& r) {
    w.open("DblVoice");
    w.field("on", r.on);
    w.field("gain_db", r.gain_db);
    w.field("pan", r.pan);
    w.field("delay_ms", r.delay_ms);
    w.field("detune_cents", r.detune_cents);
    w.field("depth", r.depth);
    w.field("rate", r.rate);
    w.field("octave", r.octave);
    w.field("character", r.character);
    w.field("behind", r.behind);
    w.field("front", r.front);
    w.field("z", r.z);
    w.close();
}

void write(DumpWriter& w, const Tap& r) {
    w.open("Tap");
    w.field("on", r.on);
    w.field("sixteenths", r.sixteenths);
    w.field("level", r.level);
    w.field("pan", r.pan);
    w.field("high_cut", r.high_cut);
    w.close();
}

void write(DumpWriter& w, const RevLayer& r) {
    w.open("RevLayer");
    w.field("on", r.on);
    w.field("kind", r.kind);
    w.field("level", r.level);
    w.field("size", r.size);
    w.field("pre_ms", r.pre_ms);
    w.field("damp", r.damp);
    w.field("width", r.width);
    w.field("lc", r.lc);
    w.field("hc", r.hc);
    w.field("duck", r.duck);
    w.field("shimmer", r.shimmer);
    w.field("reverse", r.reverse);
    w.close();
}

void write(DumpWriter& w, const SlotSettings& r) {
    w.open("SlotSettings");
    w.field("kind", r.kind);
    w.field("on", r.on);
    w.field("mix", r.mix);
    w.field("a", r.a);
    w.field("b", r.b);
    w.field("c", r.c);
    w.field("d", r.d);
    w.field("e", r.e);
    w.field("f", r.f);
    w.field("dly_ms", r.dly_ms);
    w.close();
}

void write(DumpWriter& w, const MbBand& r) {
    w.open("MbBand");
    w.field("thresh", r.thresh);
    w.field("ratio", r.ratio);
    w.field("gain", r.gain);
    w.close();
}

void write(DumpWriter& w, const SmoothSettings& r) {
    w.open("SmoothSettings");
    w.field("amount", r.amount);
    w.field("mode", r.mode);
    w.field("regions", r.regions);
    w.field("xlo", r.xlo);
    w.field("xhi", r.xhi);
    w.close();
}

void write(DumpWriter& w, const RestoreSettings& r) {
    w.open("RestoreSettings");
    w.field("noise", r.noise);
    w.field("noise_amt", r.noise_amt);
    w.field("room", r.room);
    w.field("room_amt", r.room_amt);
    w.field("room_size", r.room_size);
    w.field("fast", r.fast);
    w.field("listen", r.listen);
    w.close();
}

void write(DumpWriter& w, const PadFx& r) {
    w.open("PadFx");
    w.field("effect", r.effect);
    w.field("a", r.a);
    w.field("b", r.b);
    w.field("c", r.c);
    w.field("mix", r.mix);
    w.close();
}

void write(DumpWriter& w, const CopyOpt& r) {
    w.open("CopyOpt");
    w.field("parallel", r.parallel);
    w.field("level", r.level);
    w.field("chan", r.chan);
    w.field("follow", r.follow);
    w.field("thresh", r.thresh);
    w.field("auto_match", r.auto_match);
    w.field("trim_db", r.trim_db);
    w.field("invert", r.invert);
    w.close();
}

void write(DumpWriter& w, const Settings& r) {
    w.open("Settings");
    w.field("input_db", r.input_db);
    w.field("output_db", r.output_db);
    w.field("out_pan", r.out_pan);
    w.field("mix", r.mix);
    w.field("bypass", r.bypass);
    w.field("clean_on", r.clean_on);
    w.field("hpf", r.hpf);
    w.field("plosive", r.plosive);
    w.field("gate_db", r.gate_db);
    w.field("leveler", r.leveler);
    w.field("lev_target", r.lev_target);
    w.field("eq_on", r.eq_on);
    w.field("eq_linear", r.eq_linear);
    w.field("eq", r.eq);
    w.field("dyn_on", r.dyn_on);
    w.field("comp_thresh", r.comp_thresh);
    w.field("comp_ratio", r.comp_ratio);
    w.field("comp_attack", r.comp_attack);
    w.field("comp_release", r.comp_release);
    w.field("comp_makeup", r.comp_makeup);
    w.field("ds_on", r.ds_on);
    w.field("deess", r.deess);
    w.field("tune", r.tune);
    w.field("tone_on", r.tone_on);
    w.field("drive", r.drive);
    w.field("low_db", r.low_db);
    w.field("presence_db", r.presence_db);
    w.field("air_db", r.air_db);
    w.field("fx_on", r.fx_on);
    w.field("dist_mix", r.dist_mix);
    w.field("dist_drive", r.dist_drive);
    w.field("dist_type", r.dist_type);
    w.field("dist_type2", r.dist_type2);
    w.field("dist_blend", r.dist_blend);
    w.field("dist_tone", r.dist_tone);
    w.field("lofi", r.lofi);
    w.field("chorus_mix", r.chorus_mix);
    w.field("chorus_rate", r.chorus_rate);
    w.field("chorus_depth", r.chorus_depth);
    w.field("ens_mix", r.ens_mix);
    w.field("ens_rate", r.ens_rate);
    w.field("ens_depth", r.ens_depth);
    w.field("phaser_mix", r.phaser_mix);
    w.field("phaser_rate", r.phaser_rate);
    w.field("space_on", r.space_on);
    w.field("doubler", r.doubler);
    w.field("delay_mix", r.delay_mix);
    w.field("delay_div", r.delay_div);
    w.field("delay_fb", r.delay_fb);
    w.field("delay_tone", r.delay_tone);
    w.field("pingpong", r.pingpong);
    w.field("rev_mix", r.rev_mix);
    w.field("rev_size", r.rev_size);
    w.field("rev_damp", r.rev_damp);
    w.field("rev_pre", r.rev_pre);
    w.field("img_on", r.img_on);
    w.field("low_width", r.low_width);
    w.field("mid_width", r.mid_width);
    w.field("high_width", r.high_width);
    w.field("spread", r.spread);
    w.field("low_x", r.low_x);
    w.field("high_x", r.high_x);
    w.field("ceiling", r.ceiling);
    w.field("clean_mix", r.clean_mix);
    w.field("eq_mix", r.eq_mix);
    w.field("comp_mix", r.comp_mix);
    w.field("ds_mix", r.ds_mix);
    w.field("tune_mix", r.tune_mix);
    w.field("tone_mix", r.tone_mix);
    w.field("fx_mix", r.fx_mix);
    w.field("img_mix", r.img_mix);
    w.field("harm_mix", r.harm_mix);
    w.field("harm_pan", r.harm_pan);
    w.field("harm_behind", r.harm_behind);
    w.field("harm_3d", r.harm_3d);
    w.field("harm_room", r.harm_room);
    w.field("harm_room_m", r.harm_room_m);
    w.field("harm_front", r.harm_front);
    w.field("harm_z", r.harm_z);
    w.field("dbl_room", r.dbl_room);
    w.field("dbl_room_m", r.dbl_room_m);
    w.field("harm_motion", r.harm_motion);
    w.field("harm_motion_rate", r.harm_motion_rate);
    w.field("harm_motion_size", r.harm_motion_size);
    w.field("dbl_motion", r.dbl_motion);
    w.field("dbl_motion_rate", r.dbl_motion_rate);
    w.field("dbl_motion_size", r.dbl_motion_size);
    w.field("harm_delay_ms", r.harm_delay_ms);
    w.field("dbl_voices", r.dbl_voices);
    w.field("dbl_3d", r.dbl_3d);
    w.field("mb_solo", r.mb_solo);
    w.field("img_solo", r.img_solo);
    w.field("mb_compare", r.mb_compare);
    w.field("img_compare", r.img_compare);
    w.field("dbl_lc", r.dbl_lc);
    w.field("dbl_hc", r.dbl_hc);
    w.field("dbl_lc_slope", r.dbl_lc_slope);
    w.field("dbl_hc_slope", r.dbl_hc_slope);
    w.field("dbl_lc_reso", r.dbl_lc_reso);
    w.field("dbl_hc_reso", r.dbl_hc_reso);
    w.field("taps", r.taps);
    w.field("taps_mix", r.taps_mix);
    w.field("tap_mod_rate", r.tap_mod_rate);
    w.field("tap_mod_depth", r.tap_mod_depth);
    w.field("lim_on", r.lim_on);
    w.field("lim_drive", r.lim_drive);
    w.field("lim_release", r.lim_release);
    w.field("mic_on", r.mic_on);
    w.field("mic_from", r.mic_from);
    w.field("mic_to", r.mic_to);
    w.field("mic_amt", r.mic_amt);
    w.field("mic_from_db", r.mic_from_db);
    w.field("mic_to_db", r.mic_to_db);
    w.field("mic_from_sw", r.mic_from_sw);
    w.field("mic_to_sw", r.mic_to_sw);
    w.field("mic_dist", r.mic_dist);
    w.field("clip_on", r.clip_on);
    w.field("clip_push", r.clip_push);
    w.field("clip_soft", r.clip_soft);
    w.field("out_mode", r.out_mode);
    w.field("dbl_on", r.dbl_on);
    w.field("dly_on", r.dly_on);
    w.field("rev_on", r.rev_on);
    w.field("dbl_sec", r.dbl_sec);
    w.field("dly_sec", r.dly_sec);
    w.field("rev_sec", r.rev_sec);
    w.field("dly_duck", r.dly_duck);
    w.field("rev_duck", r.rev_duck);
    w.field("rev_lc", r.rev_lc);
    w.field("rev_hc", r.rev_hc);
    w.field("rev_width", r.rev_width);
    w.field("harm_sec", r.harm_sec);
    w.field("harm_lead", r.harm_lead);
    w.field("harm_tone", r.harm_tone);
    w.field("harm_dist", r.harm_dist);
    w.field("harm_glue", r.harm_glue);
    w.field("gate_range", r.gate_range);
    w.field("gate_release", r.gate_release);
    w.field("breath", r.breath);
    w.field("dehum", r.dehum);
    w.field("oversample", r.oversample);
    w.field("os_tone", r.os_tone);
    w.field("os_fx", r.os_fx);
    w.field("true_peak", r.true_peak);
    w.field("lmatch", r.lmatch);
    w.field("cmp_ref", r.cmp_ref);
    w.field("declick", r.declick);
    w.field("comp_kind", r.comp_kind);
    w.field("sc_hpf", r.sc_hpf);
    w.field("comp2_on", r.comp2_on);
    w.field("comp2_kind", r.comp2_kind);
    w.field("comp_knee", r.comp_knee);
    w.field("comp2_knee", r.comp2_knee);
    w.field("mb_up", r.mb_up);
    w.field("mb_depth", r.mb_depth);
    w.field("comp2_thresh", r.comp2_thresh);
    w.field("comp2_ratio", r.comp2_ratio);
    w.field("comp2_attack", r.comp2_attack);
    w.field("comp2_release", r.comp2_release);
    w.field("comp2_makeup", r.comp2_makeup);
    w.field("ds_freq", r.ds_freq);
    w.field("deess2", r.deess2);
    w.field("ds_freq2", r.ds_freq2);
    w.field("ds_listen", r.ds_listen);
    w.field("ds_smart", r.ds_smart);
    w.field("sat_kind", r.sat_kind);
    w.field("sat_kind2", r.sat_kind2);
    w.field("sat_blend", r.sat_blend);
    w.field("tilt", r.tilt);
    w.field("exciter", r.exciter);
    w.field("exc_freq", r.exc_freq);
    w.field("dbl_rand", r.dbl_rand);
    w.field("echo_ms_mode", r.echo_ms_mode);
    w.field("echo_ms", r.echo_ms);
    w.field("throw_mode", r.throw_mode);
    w.field("throw", r.throw_);
    w.field("echo_drive", r.echo_drive);
    w.field("echo_pitch", r.echo_pitch);
    w.field("sweep_depth", r.sweep_depth);
    w.field("sweep_rate", r.sweep_rate);
    w.field("rev_kind", r.rev_kind);
    w.field("shimmer", r.shimmer);
    w.field("rev_reverse", r.rev_reverse);
    w.field("freeze", r.freeze);
    w.field("freeze_vocal", r.freeze_vocal);
    w.field("freeze_beat", r.freeze_beat);
    w.field("order", r.order);
    w.field("auto_loud", r.auto_loud);
    w.field("auto_center", r.auto_center);
    w.field("rev_layers", r.rev_layers);
    w.field("haas", r.haas);
    w.field("autopan_depth", r.autopan_depth);
    w.field("autopan_rate", r.autopan_rate);
    w.field("rack", r.rack);
    w.field("rack_on", r.rack_on);
    w.field("rack_mix", r.rack_mix);
    w.field("mb_on", r.mb_on);
    w.field("mb", r.mb);
    w.field("sm_on", r.sm_on);
    w.field("sm", r.sm);
    w.field("sm_listen", r.sm_listen);
    w.field("mb_xlo", r.mb_xlo);
    w.field("mb_xhi", r.mb_xhi);
    w.field("mb_attack", r.mb_attack);
    w.field("mb_release", r.mb_release);
    w.field("ms_side_lc", r.ms_side_lc);
    w.field("ms_side_air", r.ms_side_air);
    w.field("ms_mid_pres", r.ms_mid_pres);
    w.field("throat", r.throat);
    w.field("nasal", r.nasal);
    w.field("rider_mode", r.rider_mode);
    w.field("rider_target", r.rider_target);
    w.field("rider_range", r.rider_range);
    w.field("rider_speed", r.rider_speed);
    w.field("rider_read_db", r.rider_read_db);
    w.field("duck_from_sc", r.duck_from_sc);
    w.field("duck_both", r.duck_both);
    w.field("duck_off", r.duck_off);
    w.field("match_on", r.match_on);
    w.field("match_amt", r.match_amt);
    w.field("match_g", r.match_g);
    w.field("pocket_on", r.pocket_on);
    w.field("pocket_amt", r.pocket_amt);
    w.field("pocket_max", r.pocket_max);
    w.field("pitch_edit_on", r.pitch_edit_on);
    w.field("capture_on", r.capture_on);
    w.field("capture_at", r.capture_at);
    w.field("sec_pan", r.sec_pan);
    w.field("arp", r.arp);
    w.field("sec_width", r.sec_width);
    w.field("stage_opts", r.stage_opts);
    w.field("pads", r.pads);
    w.field("pad_fx", r.pad_fx);
    w.field("athrow_mode", r.athrow_mode);
    w.field("fx_tempo", r.fx_tempo);
    w.field("athrow_level", r.athrow_level);
    w.field("athrow_every", r.athrow_every);
    w.field("restore", r.restore);
    w.field("bus_duck_db", r.bus_duck_db);
    w.field("bus_carve", r.bus_carve);
    w.field("bus_lead", r.bus_lead);
    w.field("bus_lead_pres", r.bus_lead_pres);
    w.field("cpu_probe", r.cpu_probe);
    w.close();
}

}  // namespace

std::string settings_dump(const Settings& settings) {
    DumpWriter w;
    write(w, settings);
    return w.take();
}

}  // namespace keld
