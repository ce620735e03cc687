// The block entry of KeldPlugin: one host block through MIDI, modulation, the settings snapshots
// and the engine, then publication, MIDI out, take playback, latency and tail.
//
// Index
// - [SECTION] Engine building and the quality mode
// - [SECTION] Pitch-edit cells
// - [SECTION] Block helpers
// - [SECTION] Engine run
// - [SECTION] Publication and take playback
// - [SECTION] process

#include <algorithm>
#include <cmath>

#include "keld/dsp/span_mix.h"
#include "keld/engine/engine_buffers.h"
#include "keld/engine/loudness_meter.h"
#include "keld/engine/quality_mode.h"
#include "keld/modulation/mod_engine.h"
#include "keld/params/persisted_caps.h"
#include "keld/plugin/keld_plugin.h"
#include "keld/plugin/midi_input.h"
#include "keld/plugin/midi_output.h"
#include "keld/plugin/note_map.h"
#include "keld/plugin/quality_latency.h"

namespace keld {

namespace {

constexpr std::size_t SLICE = 64;               // modulation slice while routes exist
constexpr double MOD_REBUILD_EVERY_S = 0.5;     // routes are re-read at least this often
constexpr double SOLO_STALL_S = 1.5;            // editor silence after which a solo ends
constexpr double DEFAULT_TEMPO = 120.0;         // BPM when the host gives none
constexpr float TUNER_DELAY_SMOOTHING = 0.05f;  // per block, towards the new delay

bool on(const fw::Param* p) noexcept {
    return p != nullptr && p->plain_value() > 0.5f;
}

float unmodulated(const fw::Param* p) noexcept {
    return p != nullptr ? p->unmodulated_normalized() : 0.0f;
}

// Song position in beats at the first sample, only while playing: beats, else seconds or
// samples converted at the tempo.
std::optional<double> song_position(const fw::Transport& t, double tempo) noexcept {
    if (!t.playing) return std::nullopt;
    if (t.song_pos_beats) return *t.song_pos_beats;
    if (t.song_pos_seconds && t.tempo) return *t.song_pos_seconds * tempo / 60.0;
    if (t.song_pos_samples && t.tempo && t.sample_rate > 0.0f)
        return static_cast<double>(*t.song_pos_samples) / t.sample_rate * tempo / 60.0;
    return std::nullopt;
}

void fill_zero(std::span<float> x) noexcept {
    std::fill(x.begin(), x.end(), 0.0f);
}

// The engine's block meter record into the shared cells the editor reads.
void publish_meters(SharedState& sh, const BlockMeters& m) noexcept {
    constexpr auto relaxed = std::memory_order_relaxed;
    for (std::size_t c = 0; c < 2; ++c) {
        sh.input_peaks[c].store(m.input_peaks[c], relaxed);
        sh.output_peaks[c].store(m.output_peaks[c], relaxed);
    }
    const float input = std::max(m.input_peaks[0], m.input_peaks[1]);
    sh.input_level.store(input, relaxed);
    if (input > sh.peak_hold.load(relaxed)) sh.peak_hold.store(input, relaxed);  // a NaN never raises it
    sh.limiter_gr.store(m.limiter_gr, relaxed);
    sh.clip_cut.store(m.clip_gr, relaxed);
    sh.lufs[0].store(m.momentary, relaxed);
    sh.lufs[1].store(m.short_term, relaxed);
    sh.lufs[2].store(m.integrated, relaxed);
    sh.rider_gain.store(m.rider_db, relaxed);
    sh.auto_loud.store(m.auto_loud_db, relaxed);
    sh.balance.store(m.balance_db, relaxed);
    sh.center_fix.store(m.center_db, relaxed);
    sh.bus_duck.store(m.bus_reduction_db, relaxed);
    sh.level_match.loudness_now.store(m.output_power, relaxed);  // the power the level match compares with
    sh.level_match.gain.store(m.compare_gain, relaxed);
    // Entries 1 .. 12: the load, then the eleven main-chain shares; then the copies' shares.
    for (std::size_t k = 0; k + 1 < SECTION_CPU_COUNT; ++k) sh.section_cpu[k + 1].store(m.cpu[k], relaxed);
    for (std::size_t c = 0; c < COPY_SLOT_COUNT; ++c)
        for (std::size_t k = 0; k < COPY_SECTION_COUNT; ++k)
            sh.copy_cpu[c][k].store(m.cpu[SECTION_CPU_COUNT - 1 + COPY_SECTION_COUNT * c + k], relaxed);

    sh.gate_open.store(m.gate_open, relaxed);
    sh.level_display.store(m.gate_level_db > NO_GATE_READING_DB ? m.gate_level_db : -120.0f, relaxed);
    sh.leveler_gain.store(m.leveler_db, relaxed);
    sh.breath_cut.store(m.breath_db, relaxed);
    sh.comp_gr.store(m.comp1_gr, relaxed);
    sh.comp2_gr.store(m.comp2_gr, relaxed);
    sh.deess_cut.store(m.deess_gr, relaxed);
    for (std::size_t b = 0; b < m.band_gains.size(); ++b) sh.band_gains[b].store(m.band_gains[b], relaxed);
    static_assert(EQ_DYN_GAIN_COUNT == METER_EQ_BANDS);
    for (std::size_t b = 0; b < EQ_DYN_GAIN_COUNT; ++b) sh.eq_dyn_gains[b].store(m.eq_dyn_gains[b], relaxed);
}

// The engine silences non-finite samples of its hand-over itself; its last chunk's lanes still
// show whether it had to, which means its state went bad.
bool hand_over_poisoned(const ChainEngine& e, std::size_t n) noexcept {
    if (!e.aux || n == 0) return false;
    const std::size_t last = (n - 1) % MAX_CHUNK + 1;
    return !span_finite(std::span(e.aux->left).first(last)) ||
           !span_finite(std::span(e.aux->right).first(last));
}

// Silence in every auxiliary output, for a block the engine does not run.
void silence_stems(const fw::AuxBuffers& aux) noexcept {
    for (const fw::Buffer& out : aux.outputs)
        for (std::size_t c = 0; c < out.channel_count(); ++c) fill_zero(out.channel(c));
}

// The stems of the engine's last call (at most one chunk) into the auxiliary outputs at
// [offset, offset + length): the seven harmony voices, then the arpeggiator's pair; any further
// output gets silence. A channel written only zeros over the whole call is reported silent.
void write_stems(const ChainEngine& e, const fw::AuxBuffers& aux, std::uint32_t offset,
                 std::uint32_t length) noexcept {
    for (std::size_t i = 0; i < aux.outputs.size(); ++i) {
        const fw::Buffer& out = aux.outputs[i];
        for (std::size_t c = 0; c < out.channel_count(); ++c) {
            const auto ch = out.channel(c);
            if (offset >= ch.size()) continue;
            const auto dst = ch.subspan(offset, std::min<std::size_t>(length, ch.size() - offset));
            const std::size_t side = std::min<std::size_t>(c, 1);
            bool silent = true;
            std::span<const float> src;
            if (i < HARMONY_VOICES) {
                silent = harmony_stem_silent(e, i, side);
                if (!silent) src = harmony_stem(e, i, side, dst.size());
            } else if (i == HARMONY_VOICES) {
                silent = arp_stem_silent(e, side);
                if (!silent) src = arp_stem(e, side, dst.size());
            }
            std::copy(src.begin(), src.end(), dst.begin());
            fill_zero(dst.subspan(src.size()));
            // Silent over the whole call only if every chunk was: the first chunk sets the bit.
            if (i < aux.silent_outputs.size() && c < 64) {
                const std::uint64_t bit = std::uint64_t{1} << c;
                if (offset == 0 && silent) aux.silent_outputs[i] |= bit;
                if (!silent) aux.silent_outputs[i] &= ~bit;
            }
        }
    }
}

}  // namespace

// [SECTION] Engine building and the quality mode

std::uint64_t KeldPlugin::wanted_quality_mode() const noexcept {
    const fw::Param* latmode = entry_.latmode;
    return quality_mode_for(
        {.offline = offline_,
         .best_on_export = on(entry_.hqexp),
         .tracking = on(entry_.track),
         .tune_on = on(entry_.t_on),
         .harmony_on = on(entry_.h_on),
         .latency_mode = latmode ? static_cast<std::int32_t>(std::lround(latmode->plain_value())) : 0});
}

ChainEngine KeldPlugin::build_engine(std::uint64_t mode, std::span<const std::uint8_t> stored_order) const {
    ChainEngine engine = main_engine_new(sample_rate_, mode, shared_->pitch_histories);
    engine.take = shared_->take.get();  // meters, history, rings and analysis are published there
    // The activation reports the latency of the first block: restoration's, the linear EQ's and
    // the arpeggiator's.
    const RestoreSettings restore{
        .noise = on(entry_.rnoise), .room = on(entry_.rroom), .fast = on(entry_.rfast)};
    update_restore_latency(engine.restore, engine.restore_latency, restore,
                           quality_mode_row(mode).latency_features);
    engine.linear_eq_active = linear_eq_on(mode, on(entry_.eqlin));
    arp_prime(engine, on(entry_.arp_on));
    update_pitch_edit_flag(engine, stored_order);
    return engine;
}

void KeldPlugin::check_quality_mode(fw::LatencyReport& latency) noexcept {
    if (!engine_ || restart_requested_) return;
    if (wanted_quality_mode() == engine_->quality_mode) return;
    // A new mode means a new engine and, mostly, a new latency: both belong to the activation the
    // host runs when it restarts the instance. Until then the running engine plays on.
    restart_requested_ = true;
    latency.request_restart();
}

// [SECTION] Pitch-edit cells

// A stored pitch list keeps the steps these cells hold.
static_assert(PITCH_EDIT_STEPS == STORED_PITCH_STEPS);

void KeldPlugin::refresh_pitch_cells() {
    PersistedFields& f = params_->fields;
    PitchLists now;
    if (auto r = f.pitch_edits.read()) now.edits = *r;
    if (auto r = f.pitch_capture.read()) now.capture = *r;
    if (auto r = f.pitch_gains.read()) now.gains = *r;
    if (auto r = f.pitch_cuts.read()) now.cuts = *r;
    if (auto r = f.pitch_fx.read()) now.fx = *r;
    // Unchanged lists leave the cells alone: edits made in the editor since stay.
    if (pitch_lists_seen_ && *pitch_lists_seen_ == now) return;

    PitchEditBuffers& cells = shared_->take->cells;
    pitch_edit_buffers_clear(cells);
    const auto put = [](auto& array, std::uint32_t step, auto value) {
        if (step < array.size()) array[step].store(value, std::memory_order_relaxed);
    };
    for (const auto& [step, v] : now.edits) put(cells.edit, step, v);
    for (const auto& [step, v] : now.capture) put(cells.captured, step, v);
    for (const auto& [step, v] : now.gains) put(cells.gain, step, v);
    for (const std::uint32_t step : now.cuts) put(cells.cut, step, std::uint8_t{1});
    for (const auto& [step, v] : now.fx) put(cells.word_fx, step, v);
    pitch_lists_seen_ = std::move(now);
}

// [SECTION] Block helpers

void KeldPlugin::watch_solo(std::uint32_t n) noexcept {
    SharedState& sh = *shared_;
    if (sh.solo_mask.load(std::memory_order_relaxed) == 0) return;
    const std::uint64_t c = sh.editor_frame_count.load(std::memory_order_relaxed);
    if (c != frame_watch_seen_) {
        frame_watch_seen_ = c;
        frame_watch_samples_ = 0;
        return;
    }
    frame_watch_samples_ += n;
    if (static_cast<double>(frame_watch_samples_) > SOLO_STALL_S * sample_rate_) {
        sh.solo_mask.store(0, std::memory_order_relaxed);
        frame_watch_samples_ = 0;
    }
}

void KeldPlugin::refresh_mod_routes(std::uint32_t n) noexcept {
    mod_rebuild_samples_ += n;
    const std::uint32_t generation = shared_->mod_generation.load(std::memory_order_acquire);
    if (generation == mod_generation_ &&
        static_cast<double>(mod_rebuild_samples_) <= MOD_REBUILD_EVERY_S * sample_rate_)
        return;
    mod_rebuild_samples_ = 0;
    const auto lookup = [this](std::string_view id) noexcept -> std::optional<std::size_t> {
        const auto it =
            std::ranges::lower_bound(param_ids_, id, {}, &std::pair<std::string_view, std::size_t>::first);
        if (it == param_ids_.end() || it->first != id) return std::nullopt;
        return it->second;
    };
    // A busy "mod-cfg" keeps the old routes; a new generation is tried again next block.
    if (rebuild_mod_routes(params_->fields.mod_cfg, param_list_, lookup, routes_))
        mod_generation_ = generation;
}

void KeldPlugin::refresh_copy_tables() noexcept {
    const SnapshotFields& f = snapshot_->fields;
    if (f.section_copies == nullptr || f.section_copies_at == nullptr || f.section_copies_opts == nullptr)
        return;
    // Rebuilt only when one of the three lists changed since the tables were made.
    const CopyListGenerations now{f.section_copies->generation(), f.section_copies_at->generation(),
                                  f.section_copies_opts->generation()};
    if (copy_tables_seen_ == now) return;
    // Holding the three read locks keeps the tables' own reads from meeting a writer in between.
    const auto copies = f.section_copies->try_read();
    const auto at = f.section_copies_at->try_read();
    const auto opts = f.section_copies_opts->try_read();
    if (!copies || !at || !opts) return;
    copy_flags_cache_ = copy_section_flags(f);
    copy_tables_cache_.positions = copy_positions_table(f);
    copy_tables_cache_.options = copy_options_table(f);
    copy_tables_seen_ = now;
}

// [SECTION] Engine run

void KeldPlugin::engine_call(std::span<float> left, std::span<float> right, const fw::AuxBuffers& aux,
                             std::uint32_t offset, std::optional<Sidechain> sidechain, double tempo,
                             std::optional<double> position) noexcept {
    ChainEngine& e = *engine_;
    std::array<SnapshotSource*, COPY_COUNT> sources{};
    for (std::size_t k = 0; k < COPY_COUNT; ++k) sources[k] = copy_sources_[k] ? &*copy_sources_[k] : nullptr;
    copy_settings(e.copy_settings, copy_flags_cache_, sources, block_shared_, block_ctx_.host_tempo,
                  block_ctx_.lead_tempo, settings_);
    e.copy_anchor = copy_tables_cache_.positions;
    e.stem_outputs_on = !aux.outputs.empty();
    // The engine holds one chunk of stems: with stems taken, a longer call runs chunk by chunk.
    const std::size_t n = left.size();
    const std::size_t piece = e.stem_outputs_on ? MAX_CHUNK : std::max<std::size_t>(n, 1);
    std::size_t k = 0;
    do {  // once for an empty call too
        const std::size_t len = std::min(piece, n - k);
        const auto l = left.subspan(k, len), r = right.subspan(k, len);
        std::optional<Sidechain> sc;
        if (sidechain) sc = Sidechain{sidechain->left.subspan(k, len), sidechain->right.subspan(k, len)};
        std::optional<double> at;
        if (position) at = *position + static_cast<double>(k) / sample_rate_ * tempo / 60.0;
        engine_runner_(e, l, r, sc, settings_, tempo, at);
        engine_poisoned_ |= hand_over_poisoned(e, len);
        engine_poisoned_ |= span_silence_non_finite(l);
        engine_poisoned_ |= span_silence_non_finite(r);
        write_stems(e, aux, offset + static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(len));
        k += piece;
    } while (k < n);
}

void KeldPlugin::run_slices(std::span<float> left, std::span<float> right, const fw::AuxBuffers& aux,
                            std::optional<Sidechain> sidechain, double tempo,
                            std::optional<double> position) noexcept {
    const std::size_t n = left.size();
    // Held over the whole slice loop: a busy configuration plays the slices with last block's
    // offsets and this block's snapshot.
    const auto config = params_->fields.mod_cfg.try_read();
    const auto in_use = mod_sources_in_use(routes_);
    const double fx_tempo = settings_.fx_tempo;
    ModInput in;
    for (std::size_t i = 0; i < MACRO_COUNT; ++i) in.macros[i] = unmodulated(entry_.macros[i]);
    // The morph motion replaces the pad position while it runs.
    in.morph_x = scene_rt_.motion_active ? scene_rt_.motion_x
                 : entry_.mphx           ? entry_.mphx->plain_value()
                                         : 0.0f;
    in.morph_y = scene_rt_.motion_active ? scene_rt_.motion_y
                 : entry_.mphy           ? entry_.mphy->plain_value()
                                         : 0.0f;
    in.tempo = static_cast<float>(fx_tempo > 1.0 ? fx_tempo : tempo);

    for (std::size_t k = 0; k < n; k += SLICE) {
        const std::size_t len = std::min(SLICE, n - k);
        const auto l = left.subspan(k, len), r = right.subspan(k, len);
        std::optional<double> at;
        if (position) at = static_cast<double>(k) / sample_rate_ * tempo / 60.0 + *position;
        std::optional<Sidechain> sc;
        if (sidechain) sc = Sidechain{sidechain->left.subspan(k, len), sidechain->right.subspan(k, len)};
        if (config) {
            in.playing = at.has_value() && !(fx_tempo > 1.0);
            in.position = at.value_or(0.0);
            in.vocal_left = l;
            in.vocal_right = r;
            in.has_sidechain = sc.has_value();
            in.side_left = sc ? sc->left : std::span<const float>{};
            in.side_right = sc ? sc->right : std::span<const float>{};
            in.sung_note = engine_->tuner_note;
            in.voiced = engine_->tuner_voiced;
            // The arpeggiator as of the last slice: its gate, and its first voice's note over
            // the MIDI range (silence reads 0).
            const ArpReadout arp = arp_readout(*engine_);
            in.arp_gate = arp.gate;
            in.arp_note = arp.count > 0 ? arp.notes[0] / 127.0f : 0.0f;
            eval_mod_sources(mod_inputs_, *config, in, len, in_use);
            apply_mod_offsets(routes_, *config, mod_inputs_.values, param_list_, held_mask_);
            settings_ = block_settings(block_ctx_, *snapshot_, block_shared_);
        }
        engine_call(l, r, aux, static_cast<std::uint32_t>(k), sc, tempo, at);
    }
}

void KeldPlugin::run_engine(const fw::Buffer& main, const fw::AuxBuffers& aux,
                            std::optional<Sidechain> sidechain, double tempo,
                            std::optional<double> position) noexcept {
    const std::uint32_t n = main.frames;
    if (main.channel_count() == 0) return silence_stems(aux);
    if (main.channel_count() == 1) {
        // The right half of a one-channel block is a scratch copy, discarded afterwards.
        const auto left = main.channel(0);
        // Longer than the host announced: the main buffer is left as given.
        if (n > mono_scratch_.size()) return silence_stems(aux);
        const std::span<float> right(mono_scratch_.data(), n);
        std::copy(left.begin(), left.end(), right.begin());
        engine_call(left, right, aux, 0, sidechain, tempo, position);
        return;
    }
    const auto left = main.channel(0), right = main.channel(1);
    if (mono_input_) std::copy(left.begin(), left.end(), right.begin());
    if (routes_.empty()) {
        engine_call(left, right, aux, 0, sidechain, tempo, position);
    } else {
        run_slices(left, right, aux, sidechain, tempo, position);
    }
}

void KeldPlugin::recover_if_poisoned() noexcept {
    if (!engine_poisoned_) return;
    engine_poisoned_ = false;
    // The state that produced the bad sample is dropped; the next block starts from silence.
    chain_engine_reset(*engine_);
}

// [SECTION] Publication and take playback

void KeldPlugin::play_take(const fw::Buffer& main) noexcept {
    SharedState& sh = *shared_;
    if (sh.take_listen.load(std::memory_order_relaxed) == 0) return;
    const auto guard = sh.take_holder.lock.try_read();
    if (!guard || !sh.take_holder.take) return;
    const std::vector<float>& take = sh.take_holder.take->audio;
    const std::uint64_t frames = take.size() / 2;
    std::uint64_t p = sh.take_pos.load(std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < main.frames; ++i, ++p) {
        const float l = p < frames ? take[2 * p] : 0.0f;
        const float r = p < frames ? take[2 * p + 1] : 0.0f;
        if (main.channel_count() > 0) main.channels[0][i] = l;
        if (main.channel_count() > 1) main.channels[1][i] = r;
    }
    if (p >= frames || p >= sh.take_end.load(std::memory_order_relaxed))
        sh.take_listen.store(0, std::memory_order_relaxed);
    sh.take_pos.store(p, std::memory_order_relaxed);
}

void KeldPlugin::publish(double tempo) noexcept {
    SharedState& sh = *shared_;
    const ChainEngine& e = *engine_;
    constexpr auto relaxed = std::memory_order_relaxed;
    // First group: modulation and the arp state. Voice positions follow once the engine holds them.
    for (std::size_t i = 0; i < MOD_SOURCE_COUNT; ++i)
        sh.mod_source_values[i].store(mod_inputs_.values[i], relaxed);
    for (std::size_t i = 0; i < LFO_COUNT; ++i)
        sh.lfo_phases[i].store(lfo_display_phase(mod_inputs_, i), relaxed);
    for (std::size_t i = 0; i < SEQ_COUNT; ++i)
        sh.seq_positions[i].store(static_cast<float>(mod_inputs_.seq_position[i]), relaxed);
    const ArpReadout arp = arp_readout(e);
    sh.arp_note_count.store(arp.count, relaxed);
    for (std::size_t k = 0; k < ARP_VOICES; ++k) sh.arp_notes[k].store(arp.notes[k], relaxed);
    sh.arp_step.store(arp.step, relaxed);
    sh.arp_levels[0].store(arp.gate, relaxed);
    sh.arp_levels[1].store(arp.sung ? 1.0f : 0.0f, relaxed);
    sh.arp_levels[2].store(arp.input_level, relaxed);

    // Second group.
    sh.tuner_pitch.store(e.tuner_note, relaxed);
    sh.tuner_second.store(e.tuner_target, relaxed);
    sh.status_flags[0].store(e.auto_throw.indicator ? 1 : 0, relaxed);
    sh.status_flags[1].store(e.tuner_voiced ? 1 : 0, relaxed);
    sh.tempo_sync.display_tempo.store(
        static_cast<float>(on(entry_.tmpown) && entry_.tmpbpm ? entry_.tmpbpm->plain_value() : tempo),
        relaxed);
    const std::uint32_t latency = latency_sum(e);
    sh.latency_samples.store(static_cast<float>(latency), relaxed);
    sh.latency_ms.store(static_cast<float>(latency) / sample_rate_ * 1000.0f, relaxed);
    // The tuner's delay glides towards its present value (0 while bypassed); -1 without a tuner.
    const std::optional<float> delay = e.tuner_bypassed ? std::optional(0.0f) : tuner_delay_ms(e.tune);
    if (delay) {
        const float r = std::max(sh.tuner_delay.load(relaxed), 0.0f);
        sh.tuner_delay.store(r + (*delay - r) * TUNER_DELAY_SMOOTHING, relaxed);
    } else {
        sh.tuner_delay.store(-1.0f, relaxed);
    }
    sh.pitch_confidence.store(e.tuner_confidence, relaxed);
    for (std::size_t k = 0; k < e.pitch_class_hops.size(); ++k) {
        if (e.pitch_class_hops[k] != 0.0f) sh.pitch_classes[k].fetch_add(e.pitch_class_hops[k], relaxed);
    }
    engine_->pitch_class_hops.fill(0.0f);
    for (std::size_t k = 0; k < SMOOTH_REGION_COUNT; ++k) {
        sh.smooth_centres[k].store(e.dynamics.smooth.centre[k], relaxed);
        sh.smooth_cuts[k].store(e.dynamics.smooth.smoothed[k], relaxed);
    }
    for (std::size_t k = 0; k < DYN_METER_COUNT; ++k)
        sh.deess_centres[k].store(e.dynamics.smart.centre[k], relaxed);
    sh.restore_value.store(e.restore_latency != 0 ? e.restore.gain_reading : 1.0f, relaxed);
    sh.restore_latency_ms.store(static_cast<float>(e.restore_latency) / sample_rate_ * 1000.0f, relaxed);
    publish_meters(sh, e.meters);
    sh.imager_correlation.store(e.imager_meters.correlation, relaxed);
    for (std::size_t k = 0; k < sh.imager_bands.size(); ++k)
        sh.imager_bands[k].store(e.imager_meters.band_widths[k], relaxed);
}

// [SECTION] process

fw::ProcessStatus KeldPlugin::process(const fw::Buffer& main, const fw::AuxBuffers& aux,
                                      fw::ProcessContext& context) noexcept {
    const std::uint32_t n = main.frames;
    check_quality_mode(context.latency);
    // The engine's calls write every stem over the whole block; a block without them, silence.
    if (!engine_) {
        silence_stems(aux);
        return fw::ProcessStatus::normal();
    }
    SharedState& sh = *shared_;
    constexpr auto relaxed = std::memory_order_relaxed;

    if (sh.loudness_reset.exchange(0, std::memory_order_relaxed) != 0)
        loudness_meter_restart_integrated(engine_->loudness);
    if (sh.pitch_classes_reset.exchange(0, std::memory_order_relaxed) != 0)
        atomic_fill(sh.pitch_classes, 0.0f);
    handle_midi_events(context.events, param_list_, midi_params_, sh, mod_inputs_, midi_, context.output);
    const MidiParamWriter own_moves{param_list_, context.output, 0};
    run_control_moves(n, own_moves);
    change_scene(own_moves);
    take_pending_recall(own_moves);
    step_scene_glide(scene_rt_, n, own_moves);

    const fw::Transport& transport = context.transport;
    const double tempo = transport.tempo.value_or(DEFAULT_TEMPO);
    const std::optional<double> position = song_position(transport, tempo);
    run_morph(n, tempo, position, own_moves);
    keep_layouts_ready(context.latency);
    hold_frozen(own_moves);
    sh.motion_pos[0].store(scene_rt_.motion_active ? scene_rt_.motion_x : -1.0f, relaxed);
    sh.motion_pos[1].store(scene_rt_.motion_active ? scene_rt_.motion_y : -1.0f, relaxed);
    watch_solo(n);
    sh.host_tempo.store(static_cast<float>(tempo), relaxed);
    // The editor's FOLLOW and the capture pages it readies go by where the song is.
    if (position) sh.song_beats.store(static_cast<float>(*position), relaxed);
    follow_lead(own_moves);
    refresh_mod_routes(n);

    // Settings snapshots of the block.
    block_ctx_.host_tempo = tempo;
    block_ctx_.render_best = offline_ && on(entry_.hqexp);
    block_ctx_.live_notes = midi_.held_notes;
    block_ctx_.arp_notes = midi_.latched_notes;
    block_ctx_.played = midi_.note_stack;
    block_ctx_.played_n = midi_.note_count;
    block_ctx_.capture = sh.capture_on.load(relaxed) != 0;
    block_ctx_.probe = sh.cpu_probe.load(relaxed) != 0;
    block_shared_ = block_shared_read(sh);
    settings_ = block_settings(block_ctx_, *snapshot_, block_shared_);
    refresh_copy_tables();
    sh.transport_playing.store(transport.playing ? 1 : 0, relaxed);
    engine_->copy_opts = copy_tables_cache_.options;
    engine_->simple_chain = sh.section_opts_off.load(relaxed) != 0;
    sh.followed_lead.store(lead_number_, relaxed);
    sh.live_notes[0].store(static_cast<std::uint64_t>(midi_.held_notes), relaxed);
    sh.live_notes[1].store(static_cast<std::uint64_t>(midi_.held_notes >> 64), relaxed);

    // The sidechain as a pair in our own buffers: a one-channel sidechain feeds both sides.
    std::optional<Sidechain> sidechain;
    if (!aux.inputs.empty() && n <= sidechain_left_.size()) {
        const fw::Buffer& in = aux.inputs[0];
        if (in.channel_count() >= 1 && in.frames >= n) {
            const auto l = in.channel(0), r = in.channel(in.channel_count() >= 2 ? 1 : 0);
            std::copy_n(l.begin(), n, sidechain_left_.begin());
            std::copy_n(r.begin(), n, sidechain_right_.begin());
            sidechain = Sidechain{{sidechain_left_.data(), n}, {sidechain_right_.data(), n}};
        }
    }
    // The window record is atomic cells: no lock to take.
    const bool editor_open = window_state_is_open(*params_->fields.editor_state.state());
    sh.take->editor_open.store(editor_open ? 1 : 0, relaxed);
    if (!editor_open) {
        if (sh.level_match.reference.load(relaxed) > 0.0f) sh.level_match.reference.store(0.0f, relaxed);
        for (const auto& history : sh.pitch_histories) history->active.store(0, relaxed);
    }

    run_engine(main, aux, sidechain, tempo, position);
    recover_if_poisoned();
    publish(tempo);
    // Effect and copy buffers the engine asked for are built and freed on the main thread.
    if (chain_engine_asked(*engine_)) context.latency.request_main_thread();

    const ArpReadout arp = arp_readout(*engine_);
    MidiOutSource out{.sample_rate = sample_rate_,
                      .voiced = engine_->tuner_voiced,
                      .pitch = engine_->tuner_note,
                      .note_map = note_map(snapshot_->params),
                      .arp_gate = arp.gate,
                      .arp_count = arp.count,
                      .arp_notes = arp.notes};
    send_midi_out(context.output, n, out, param_list_, midi_params_, sh, midi_);
    play_take(main);
    publish_link(out.note_map);

    const std::uint32_t latency = latency_sum(*engine_);
    if (latency != reported_latency_) {
        reported_latency_ = latency;
        context.latency.report(latency);
    }
    return tail_status(settings_, sample_rate_, latency);
}

}  // namespace keld
