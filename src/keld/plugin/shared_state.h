#pragma once
// The block one instance shares between its audio thread, its editor and the take-render threads.
// The audio thread publishes readings (meters, pitch, tempo, CPU, MIDI activity); the editor posts
// requests (MIDI learn, scene marks, loudness reset, solo, a scene recall, take playback).
//
// Every cell is written by one side at a time and read by the others without a lock, so every
// cell is an atomic, used relaxed unless its line names an order; readers accept a value of the
// previous block or a half-updated array. Read-modify-write is used only where a line says
// exchange, increment or compare-and-exchange. One slot has a lock, `take_holder` (read-write
// lock; the audio thread only tries to read); `pending_recall` is a hand-over, which never waits.
//
// Index
// - [SECTION] Sizes
// - [SECTION] Slots larger than a cell
// - [SECTION] SharedState

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/handover.h"
#include "framework/rw_lock.h"
#include "keld/pitchedit/take_render_job.h"
#include "keld/records/level_match_cells.h"
#include "keld/records/midi_links.h"
#include "keld/records/mod_config.h"
#include "keld/records/mod_sources.h"
#include "keld/records/param_snapshot.h"
#include "keld/records/section_order.h"
#include "keld/records/tempo_sync.h"
#include "keld/stages/take/take_recorder.h"
#include "keld/stages/tuner/pitch_history.h"

namespace keld {

// [SECTION] Sizes

inline constexpr std::size_t COPY_SLOT_COUNT = 4;        // section copies x2_ .. x5_
inline constexpr std::size_t COPY_SECTION_COUNT = 7;     // copyable sections per copy
inline constexpr std::size_t EQ_DYN_GAIN_COUNT = 12;     // one per EQ band
inline constexpr std::size_t VOICE_POSITION_COUNT = 11;  // harmony voices 1..7, doubler voices 1..4
inline constexpr std::size_t SECTION_CPU_COUNT = 13;
inline constexpr std::size_t SMOOTH_REGION_COUNT = 20;

// [SECTION] Slots larger than a cell

// The editor's scene buttons post a snapshot to recall; once per block the audio thread takes the
// latest post and swaps it with the one it took before, which goes back for the next post to free,
// so the audio thread never frees one.
using PendingRecall = fw::Handover<ParamSnapshot>;

// [SECTION] SharedState

struct SharedState {
    // Held for the life of the block; never null. Its pitch-edit cells, capture pages, history,
    // rings and analysis values are described with the recorder.
    std::unique_ptr<TakeRecorder> take;
    // One per section copy x2_ .. x5_; shared with the copies' sub-engines.
    std::array<std::shared_ptr<PitchHistory>, COPY_SLOT_COUNT> pitch_histories;

    std::atomic<std::uint64_t> solo_mask{0};             // editor; bit 1 << section id; 0 = whole chain
    std::atomic<std::uint64_t> editor_frame_count{0};    // editor, incremented once per drawn frame
    AtomicArray<float, EQ_DYN_GAIN_COUNT> eq_dyn_gains;  // dB, the dynamic EQ's change per band

    MidiLinks midi_links;  // the MIDI map and the learn slot
    TempoSync tempo_sync;  // time-sync divisions of the main set and the copies, and the tempo shown
    // Percent of real time per copy and copy section.
    std::array<AtomicArray<float, COPY_SECTION_COUNT>, COPY_SLOT_COUNT> copy_cpu;

    std::atomic<std::uint32_t> render_progress{0};  // take render, per mille
    std::atomic<std::uint8_t> render_busy{0};       // take render: 1 while a render runs
    TakeHolder take_holder;                         // the preview; the audio thread only tries to read it
    std::atomic<std::uint64_t> take_pos{0};         // frames; playback position
    std::atomic<std::uint64_t> take_end{0};         // frames; the editor's playback end
    PendingRecall pending_recall;

    AtomicArray<float, 2> motion_pos;  // morph motion (x, y); (-1, -1) while no motion runs
    // Notes held on the note input, bit n = note n: notes 0..63 in word 0, 64..127 in word 1.
    AtomicArray<std::uint64_t, 2> live_notes;
    AtomicArray<float, LFO_COUNT> lfo_phases;  // 0..1
    AtomicArray<float, SEQ_COUNT> seq_positions;
    std::atomic<std::int64_t> arp_step{0};  // -1 while the arp has no current step
    AtomicArray<float, 4> arp_notes;        // MIDI notes; the first `arp_note_count` are valid

    AtomicArray<float, 2> input_peaks;      // linear, left and right
    AtomicArray<float, 2> output_peaks;     // linear, left and right
    std::atomic<float> comp_gr{0.0f};       // dB, compressor 1
    std::atomic<float> deess_cut{0.0f};     // dB
    std::atomic<float> tuner_pitch{0.0f};   // note number, the detected pitch
    std::atomic<float> tuner_second{0.0f};  // note number the tuner corrects towards
    std::atomic<float> leveler_gain{0.0f};  // dB
    std::atomic<float> limiter_gr{0.0f};    // dB
    std::atomic<float> clip_cut{0.0f};      // dB
    std::atomic<float> latency_samples{0.0f};
    std::atomic<float> gate_open{0.0f};           // 0..1, 1 = open
    std::atomic<float> level_display{0.0f};       // dB, the gate's detector level; -120 without a reading
    std::atomic<float> restore_value{0.0f};       // linear gain of the restore stage; 1 while it is idle
    std::atomic<std::uint32_t> link_number{0};    // link-registry slot + 1; 0 without a slot
    std::atomic<std::uint32_t> followed_lead{0};  // link number of the lead followed; 0 none
    std::atomic<float> bus_duck{0.0f};            // dB a backing instance steps back for the lead
    std::atomic<float> breath_cut{0.0f};          // dB
    std::atomic<float> comp2_gr{0.0f};            // dB, compressor 2
    AtomicArray<float, 3> lufs;                   // momentary, short-term, integrated
    std::atomic<float> input_level{0.0f};         // linear
    // Running maximum of the input peak; the editor sets 0 to start a measurement.
    std::atomic<float> peak_hold{0.0f};
    std::atomic<float> rider_gain{0.0f};  // dB
    std::atomic<float> host_tempo{0.0f};  // BPM, 120 when the host gives none
    std::atomic<float> auto_loud{0.0f};   // dB
    std::atomic<float> balance{0.0f};     // dB, positive = louder on the left
    std::atomic<float> center_fix{0.0f};  // dB

    // 0x10000 + controller x 256 + value, or 0x20000 + note x 256 + velocity.
    std::atomic<std::uint32_t> last_midi{0};
    std::atomic<std::uint32_t> midi_count{0};  // audio: incremented per controller or note-on

    // (pan, front/back, height), each -1..1.
    std::array<AtomicArray<float, 3>, VOICE_POSITION_COUNT> voice_positions;
    std::atomic<float> latency_ms{0.0f};
    LevelMatchCells level_match;                        // the same-loudness compare
    std::atomic<float> tuner_delay{0.0f};               // ms; -1 while the engine holds no value
    AtomicArray<float, SECTION_CPU_COUNT> section_cpu;  // percent of real time on one core
    AtomicArray<float, 3> band_gains;                   // dB, three-band compressor: low, mid, high
    AtomicArray<float, 3> imager_bands;                 // 0..1, low, mid, high
    // Editor: scene index + 1 when it switched the scene itself; the audio thread exchanges with 0.
    std::atomic<std::uint32_t> scene_mark{0};
    // Editor: incremented whenever it changes the persisted modulation configuration.
    std::atomic<std::uint32_t> mod_generation{0};
    AtomicArray<float, MOD_SOURCE_COUNT> mod_source_values;
    // The arp's gate level; above 0.5 while its vocal has a pitch; that vocal's level (linear).
    AtomicArray<float, 3> arp_levels;
    std::atomic<std::uint8_t> section_opts_off{0};  // the editor's SAFE switch
    // 0: the automatic throw sends to the echoes now; 1: the tuner hears a voiced sound.
    AtomicArray<std::uint8_t, 2> status_flags;
    std::atomic<std::uint8_t> loudness_reset{0};  // editor sets; the audio thread exchanges with 0
    std::atomic<std::uint8_t> midi_takeover{0};
    std::atomic<std::uint8_t> offline{0};
    AtomicArray<std::uint8_t, ORDER_LENGTH> chain_order;
    std::atomic<std::uint8_t> arp_stopped{0};
    std::atomic<std::uint8_t> capture_on{0};
    std::atomic<std::uint8_t> take_listen{0};
    std::atomic<std::uint8_t> mb_solo{0};
    std::atomic<std::uint8_t> img_solo{0};
    std::atomic<std::uint8_t> compare_mask{0};  // bit 0 multiband compare, bit 1 imager compare
    std::atomic<std::uint8_t> cpu_probe{0};
    std::atomic<std::uint8_t> arp_note_count{0};

    // Cells the editor, engine and take render rely on beyond the ones above.
    AtomicArray<std::uint8_t, COPY_SLOT_COUNT> copy_view;  // editor: 1 while it shows a copy of slot k
    // Three linear levels per block; the editor keeps its full frame rate while one is above 0.0001.
    AtomicArray<float, 3> activity_levels;
    std::atomic<std::uint8_t> transport_playing{0};  // 1 while the host's transport plays
    std::atomic<float> pitch_confidence{0.0f};       // 0..1, the tuner's confidence
    // Per pitch class C..B, the tuner's confidence summed over voiced hops; the key display reads it.
    AtomicArray<float, 12> pitch_classes;
    // Editor sets to have `pitch_classes` cleared; the audio thread exchanges with 0 at the start of
    // its next block and clears them there, so the clear never races its adds.
    std::atomic<std::uint8_t> pitch_classes_reset{0};
    std::atomic<float> imager_correlation{1.0f};  // -1..1; 1 while the imager is off
    std::atomic<float> song_beats{0.0f};          // host song position of the last block
    std::atomic<float> restore_latency_ms{0.0f};  // 0 while the engine holds no restore latency
    // SMOOTH regions: centre frequency (Hz) and cut depth (dB) of each.
    AtomicArray<float, SMOOTH_REGION_COUNT> smooth_centres;
    AtomicArray<float, SMOOTH_REGION_COUNT> smooth_cuts;
    // SMART de-esser bands: centre frequency (Hz) of each; their cuts are the recorder's `dyn_meters`.
    AtomicArray<float, DYN_METER_COUNT> deess_centres;
    std::atomic<std::uint8_t> render_cancel{0};  // editor: stops the running take render
    TakeExportSlot take_export;                  // the last WAV the take render wrote

    // Last, so it goes first: it cancels and joins a running render while every cell still lives.
    TakeRenderThread render_thread{render_cancel};
};

// Four new histories, one per section copy, in slot order. Allocates. [main-thread]
std::array<std::shared_ptr<PitchHistory>, COPY_SLOT_COUNT> build_pitch_histories();

// A block holding `take` and `histories` with every other cell at its initial value.
// Allocates. [main-thread]
std::shared_ptr<SharedState> shared_state_new(
    std::unique_ptr<TakeRecorder> take, std::array<std::shared_ptr<PitchHistory>, COPY_SLOT_COUNT> histories);

// Value `index` of the frame written `age` frames before the newest in the history of section
// copy min(copy, 3) + 1; NaN when that frame was not written or the index is 54 or more.
// [thread-safe; tolerates the audio thread writing]
float copy_history_value(const SharedState& shared, std::size_t copy, std::size_t index,
                         std::uint64_t age) noexcept;

}  // namespace keld
