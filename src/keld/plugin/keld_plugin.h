#pragma once
// The ZT KELD plug-in object: one per instance a host loads. It holds the instance's parameter
// set and shared state by reference count (the editor and the section copies hold them too) and
// answers the framework's lifecycle calls.
//
// Until the first activation the instance passes audio through untouched. Activation builds the
// engine, the parameter indices and every buffer the block entry uses: a block and a reset
// allocate nothing and never wait. A new quality mode asks the host for a restart, whose
// activation builds the engine for it.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "framework/plugin.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_process.h"
#include "keld/modulation/mod_engine.h"
#include "keld/modulation/mod_routes.h"
#include "keld/params/keld_params.h"
#include "keld/plugin/block_settings.h"
#include "keld/plugin/copy_tables.h"
#include "keld/plugin/descriptor.h"
#include "keld/plugin/layout_handover.h"
#include "keld/plugin/lead_follow.h"
#include "keld/plugin/macro_controls.h"
#include "keld/plugin/midi_state.h"
#include "keld/plugin/scene_morph.h"
#include "keld/plugin/shared_readings.h"
#include "keld/plugin/shared_state.h"
#include "keld/plugin/snapshot_source.h"
#include "keld/records/settings.h"
#include "keld/state/state_record.h"
#include "update/update_check.h"

namespace keld {

// The parameter set's builder recurses deeply: it runs on a thread with this stack.
inline constexpr std::size_t PARAMS_THREAD_STACK = std::size_t{64} << 20;  // 64 MiB

// How an instance makes its editor. The .clap module passes the drawing library's maker; an
// instance made without one (tests, tools) has no editor.
using EditorMaker = std::unique_ptr<fw::Editor> (*)(fw::EditorHost& host, std::shared_ptr<KeldParams> params,
                                                    std::shared_ptr<SharedState> shared);

class KeldPlugin : public fw::Plugin {
  public:
    static fw::PluginDescriptor descriptor() { return keld_descriptor(); }

    // Builds the parameter set on the "ztkeld-params" thread (on this thread when that thread
    // cannot run), the pitch histories, the take recorder and the shared state. [main-thread]
    explicit KeldPlugin(EditorMaker editor_maker = nullptr);
    // Releases the instance's link-registry slot; the parameter set and the shared state go
    // with their last holder. [main-thread]
    ~KeldPlugin() override;

    std::span<const fw::AudioPortConfig> audio_port_configs() const noexcept override {
        return keld_audio_port_configs();
    }
    fw::NotePorts note_ports() const override { return keld_note_ports(); }
    fw::ParamList param_list() override { return param_list_; }
    std::vector<fw::PersistedField*> persisted_fields() override;
    // Prepares the shared state for an editor ("ui-scale", MIDI map, takeover state, macro
    // values, chain order, time-sync slots), then makes it; none without an editor maker.
    std::unique_ptr<fw::Editor> create_editor(fw::EditorHost& host) override;

    // Rebuilds the parameter indices; restores the MIDI map, chain order, time-sync slots and
    // pitch-edit cells from the stored state; sizes the block buffers; builds the engine for the
    // quality mode of this moment and reports its latency; starts the instance's daily update
    // check the first time. Always true. Allocates. [main-thread]
    bool initialize(const fw::AudioLayout& layout, const fw::BufferConfig& config,
                    fw::InitContext& init) override;
    // The engine back to silence, in place. Allocates nothing.
    // [audio-thread at start of processing, or main-thread after a state load]
    void reset() noexcept override;
    // One block: quality check, MIDI, modulation, snapshots, the engine, publication, MIDI out,
    // take playback, latency and tail. Allocates nothing, takes no waiting lock. [audio-thread]
    fw::ProcessStatus process(const fw::Buffer& main, const fw::AuxBuffers& aux,
                              fw::ProcessContext& context) noexcept override;
    // Frees the layout copies the audio thread let go of and makes new ones when it asked.
    // [main-thread]
    void on_main_thread() noexcept override;

    // How the block entry calls the engine; tests put a recording stand-in here. [main-thread]
    using EngineRunner = void (*)(ChainEngine&, std::span<float>, std::span<float>, std::optional<Sidechain>,
                                  const Settings&, double, std::optional<double>) noexcept;
    void set_engine_runner(EngineRunner runner) noexcept { engine_runner_ = runner; }
    // Where the daily update check asks and how; set before the first activation. [main-thread; tests]
    void set_update_context(update::CheckContext context) { update_context_ = std::move(context); }

    // The host state record: parameters and persisted fields, the MIDI map table mirrored into
    // its fields first. [main-thread]
    std::vector<std::uint8_t> save_state() override;
    // A refused stream changes nothing; a loaded one also refills the MIDI map table from its
    // fields, which win over links learned before. [main-thread, instance held]
    bool load_state(std::span<const std::uint8_t> bytes) override;
    // The shared cells the editor shows (keld/plugin/shared_readings.h). [main-thread]
    std::optional<double> reading(std::string_view name) const noexcept override {
        return shared_reading(*shared_, name);
    }

    // For tests and benchmarks. [main-thread]
    [[nodiscard]] KeldParams& params() noexcept { return *params_; }
    [[nodiscard]] const std::shared_ptr<SharedState>& shared() const noexcept { return shared_; }
    [[nodiscard]] const std::array<MidiTakeoverState, MIDI_SLOT_COUNT>& midi_pickup() const noexcept {
        return midi_.midi_pickup;
    }
    [[nodiscard]] const std::optional<ChainEngine>& engine() const noexcept { return engine_; }
    [[nodiscard]] std::uint32_t reported_latency() const noexcept { return reported_latency_; }
    [[nodiscard]] const std::array<float, MACRO_COUNT>& macro_last() const noexcept {
        return macro_moves_.last;
    }
    // The instance's slot in the link registry.
    void set_link_slot(std::optional<std::size_t> slot) noexcept { link_slot_ = slot; }

  private:
    // Handles the block entry reads besides the snapshot's; null when the id is missing.
    struct EntryParams {
        const fw::Param* hqexp = nullptr;
        const fw::Param* track = nullptr;
        const fw::Param* t_on = nullptr;
        const fw::Param* h_on = nullptr;
        const fw::Param* latmode = nullptr;
        const fw::Param* eqlin = nullptr;
        const fw::Param* arp_on = nullptr;
        const fw::Param* rnoise = nullptr;
        const fw::Param* rroom = nullptr;
        const fw::Param* rfast = nullptr;
        const fw::Param* tmpown = nullptr;
        const fw::Param* tmpbpm = nullptr;
        const fw::Param* mphx = nullptr;
        const fw::Param* mphy = nullptr;
        std::array<const fw::Param*, MACRO_COUNT> macros{};
        std::array<const fw::Param*, QUICK_COUNT> quick{};
        const fw::Param* scene = nullptr;
        const fw::Param* scn_on = nullptr;
        const fw::Param* scnchain = nullptr;
        const fw::Param* sglide = nullptr;
        const fw::Param* mphon = nullptr;
        const fw::Param* mphmot = nullptr;
        const fw::Param* mphrate = nullptr;
        const fw::Param* mphsync = nullptr;
        const fw::Param* mphdiv = nullptr;
        const fw::Param* mphsize = nullptr;
        const fw::Param* chmorph = nullptr;
        const fw::Param* busrole = nullptr;
        const fw::Param* bustempo = nullptr;
        const fw::Param* busfollow = nullptr;
        const fw::Param* key = nullptr;
        const fw::Param* scale = nullptr;
    };
    // The five persisted pitch lists as last copied into the take recorder's cells.
    struct PitchLists {
        std::vector<StepValue> edits, capture, gains;
        std::vector<std::uint32_t> cuts;
        std::vector<StepWord> fx;
        bool operator==(const PitchLists&) const = default;
    };

    // [SECTION] Steps of activation and of a block (block_entry.cpp)
    std::uint64_t wanted_quality_mode() const noexcept;
    ChainEngine build_engine(std::uint64_t mode, std::span<const std::uint8_t> stored_order) const;
    void refresh_pitch_cells();
    void check_quality_mode(fw::LatencyReport& latency) noexcept;
    void watch_solo(std::uint32_t n) noexcept;
    void refresh_mod_routes(std::uint32_t n) noexcept;
    void refresh_copy_tables() noexcept;
    void run_engine(const fw::Buffer& main, const fw::AuxBuffers& aux, std::optional<Sidechain> sidechain,
                    double tempo, std::optional<double> position) noexcept;
    void run_slices(std::span<float> left, std::span<float> right, const fw::AuxBuffers& aux,
                    std::optional<Sidechain> sidechain, double tempo,
                    std::optional<double> position) noexcept;
    void engine_call(std::span<float> left, std::span<float> right, const fw::AuxBuffers& aux,
                     std::uint32_t offset, std::optional<Sidechain> sidechain, double tempo,
                     std::optional<double> position) noexcept;
    void recover_if_poisoned() noexcept;
    void play_take(const fw::Buffer& main) noexcept;
    void publish(double tempo) noexcept;
    // [SECTION] Parameters the instance moves itself (block_moves.cpp); each move reported in `w`
    void run_control_moves(std::uint32_t n, const MidiParamWriter& w) noexcept;
    void hold_frozen(const MidiParamWriter& w) noexcept;
    MorphControls morph_controls() const noexcept;
    void change_scene(const MidiParamWriter& w) noexcept;
    void take_pending_recall(const MidiParamWriter& w) noexcept;
    void run_morph(std::uint32_t n, double tempo, std::optional<double> position,
                   const MidiParamWriter& w) noexcept;
    // Takes the layout copies the main thread made and asks for new ones when they are out of date.
    void keep_layouts_ready(fw::LatencyReport& requests) noexcept;
    // Claims a link slot, reads the lead into the block context and follows its sound.
    void follow_lead(const MidiParamWriter& w) noexcept;
    void publish_link(const NoteMap& notes) noexcept;

    std::optional<std::size_t> link_slot_;
    MacroMoves macro_moves_;  // `last` holds "mac1".."mac8" as the editor found them when made
    // Every parameter in map order; positions in it are the parameter indices used throughout.
    fw::ParamList param_list_;
    // (id, position) of every parameter, sorted by id: the lookup that never allocates.
    std::vector<std::pair<std::string_view, std::size_t>> param_ids_;
    std::shared_ptr<KeldParams> params_;
    EditorMaker editor_maker_ = nullptr;
    std::shared_ptr<SharedState> shared_;

    // [SECTION] Audio-thread state, prepared by `initialize`
    std::optional<ChainEngine> engine_;
    bool engine_poisoned_ = false;    // its state went non-finite: reset after the block
    bool restart_requested_ = false;  // for a new quality mode, once per activation
    EngineRunner engine_runner_ = &chain_process;
    EntryParams entry_;
    MidiParams midi_params_;
    MidiState midi_;
    std::optional<SnapshotSource> snapshot_;
    std::array<std::optional<SnapshotSource>, COPY_COUNT> copy_sources_;
    Settings settings_{};
    BlockContext block_ctx_{};
    BlockShared block_shared_{};
    // The copy tables and the generations of "section-copies", "-at" and "-opts" they were made
    // from; none until the first block makes them.
    using CopyListGenerations = std::array<std::uint64_t, 3>;
    CopyFlags copy_flags_cache_{};
    CopyTables copy_tables_cache_{};
    std::optional<CopyListGenerations> copy_tables_seen_;
    ModRouteTable routes_;
    ModEngineState mod_inputs_;
    std::vector<std::uint8_t> held_mask_;  // one per parameter; set by frozen section copies
    QuickMoves quick_moves_;
    std::vector<FrozenValue> frozen_values_;  // capacity: one per parameter, reserved at activation
    SceneRuntime scene_rt_;
    // A scene change whose layout swap found its fields busy: (left, entered), retried each block.
    std::optional<std::pair<std::int32_t, std::int32_t>> scene_chain_pending_;
    ParamSnapshot recall_taken_;  // the last posted recall, swapped out of the slot
    LayoutHandover layout_handover_;
    FollowState follow_state_;
    std::array<std::optional<std::size_t>, FOLLOW_VALUE_COUNT> follow_indices_{};
    std::uint8_t lead_number_ = 0;  // link number of the lead found this block; 0 none
    std::vector<float> sidechain_left_, sidechain_right_, mono_scratch_;
    std::optional<PitchLists> pitch_lists_seen_;
    float sample_rate_ = 48000.0f;
    std::uint32_t reported_latency_ = 0;
    std::int32_t last_scene_ = -1;
    std::uint32_t mod_generation_ = ~std::uint32_t{0};  // the first block rebuilds the routes
    std::uint64_t mod_rebuild_samples_ = 0;
    std::uint64_t frame_watch_seen_ = 0;
    std::uint64_t frame_watch_samples_ = 0;
    bool mono_input_ = false;
    bool offline_ = false;

    update::CheckContext update_context_;
    // Last: going away cancels a check under way and waits for its thread first.
    std::unique_ptr<update::BackgroundCheck> update_check_;
};

// A new instance, as the framework makes it. [main-thread]
std::unique_ptr<KeldPlugin> keld_plugin_default();

}  // namespace keld
