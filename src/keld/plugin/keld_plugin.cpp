#include "keld/plugin/keld_plugin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "keld/engine/engine_buffers.h"
#include "keld/params/default_macros.h"
#include "keld/plugin/editor_setup.h"
#include "keld/plugin/link_registry.h"
#include "keld/plugin/midi_input.h"
#include "keld/plugin/midi_map_mirror.h"
#include "keld/plugin/quality_latency.h"
#include "keld/plugin/settings_snapshot.h"
#include "keld/presets/params_init.h"
#include "platform/thread.h"

namespace keld {

namespace {

constexpr std::array<std::string_view, MACRO_COUNT> MACRO_IDS{"mac1", "mac2", "mac3", "mac4",
                                                              "mac5", "mac6", "mac7", "mac8"};

std::shared_ptr<KeldParams> build_params() {
    return platform::run_on_thread_or_here("ztkeld-params", PARAMS_THREAD_STACK,
                                           [] { return keld_params_default(false); });
}

}  // namespace

KeldPlugin::KeldPlugin(EditorMaker editor_maker)
    : params_(build_params()),
      editor_maker_(editor_maker),
      shared_(shared_state_new(take_recorder_new(), build_pitch_histories())),
      update_context_(update::default_check_context(update::default_update_settings())) {
    param_list_ = param_map(*params_);
}

KeldPlugin::~KeldPlugin() {
    if (link_slot_) link_registry_release(*link_slot_);
}

std::vector<fw::PersistedField*> KeldPlugin::persisted_fields() {
    const auto all = params_->fields.all();
    return {all.begin(), all.end()};
}

std::unique_ptr<fw::Editor> KeldPlugin::create_editor(fw::EditorHost& host) {
    PersistedFields& fields = params_->fields;
    // A broken lock leaves the stored scale: nothing else depends on it.
    if (auto scale = fields.ui_scale.write()) *scale = INITIAL_UI_SCALE;
    EditorWindowState& window = *fields.editor_state.state();
    window_state_set_scale(window, INITIAL_UI_SCALE);
    window_state_set_size(window, {EDITOR_WIDTH, EDITOR_HEIGHT});
    // A link learned while no editor ran reaches the fields before they refill the table.
    mirror_midi_map_if_changed(fields, param_list_, *shared_);
    restore_midi_map(fields, param_list_, *shared_);
    midi_.midi_pickup.fill({});
    for (std::size_t i = 0; i < MACRO_COUNT; ++i) {
        const auto index = find_param_index(param_list_, MACRO_IDS[i]);
        macro_moves_.last[i] = index ? param_list_[*index].param->plain_value() : NAN;
    }
    publish_chain_order(fields, *shared_);
    publish_time_sync(*params_, *shared_);
    return editor_maker_ != nullptr ? editor_maker_(host, params_, shared_) : nullptr;
}

// [SECTION] State

std::vector<std::uint8_t> KeldPlugin::save_state() {
    mirror_midi_map_if_changed(params_->fields, param_list_, *shared_);
    return state_save(*params_, KELD_VERSION);
}

bool KeldPlugin::load_state(std::span<const std::uint8_t> bytes) {
    if (!state_load(*params_, bytes)) return false;
    // The loaded map wins over the table: the table takes it now, and counts as mirrored.
    restore_midi_map(params_->fields, param_list_, *shared_);
    midi_.midi_pickup.fill({});
    shared_->midi_links.mirrored.store(midi_map_changes(shared_->midi_links), std::memory_order_release);
    return true;
}

// [SECTION] Activation

bool KeldPlugin::initialize(const fw::AudioLayout& layout, const fw::BufferConfig& config,
                            fw::InitContext& init) {
    PersistedFields& fields = params_->fields;
    if (auto scale = fields.ui_scale.write()) *scale = INITIAL_UI_SCALE;
    window_state_set_scale(*fields.editor_state.state(), INITIAL_UI_SCALE);

    param_list_ = param_map(*params_);
    param_ids_.clear();
    param_ids_.reserve(param_list_.size());
    for (std::size_t i = 0; i < param_list_.size(); ++i) param_ids_.emplace_back(param_list_[i].id, i);
    // Stable: of two equal ids the first in the list stays first, as a linear search finds it.
    std::stable_sort(param_ids_.begin(), param_ids_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // What the audio thread takes from the stored state: a project loaded before activation, or
    // into an active instance (which runs this again), is heard whole; links learned since the
    // last mirror reach the fields first.
    mirror_midi_map_if_changed(fields, param_list_, *shared_);
    restore_midi_map(fields, param_list_, *shared_);
    publish_chain_order(fields, *shared_);
    publish_time_sync(*params_, *shared_);
    midi_params_ = midi_params_resolve(param_list_);

    const auto handle = [&](std::string_view id) -> const fw::Param* {
        const auto index = find_param_index(param_list_, id);
        return index ? param_list_[*index].param : nullptr;
    };
    entry_ = EntryParams{.hqexp = handle("hqexp"),
                         .track = handle("track"),
                         .t_on = handle("t_on"),
                         .h_on = handle("h_on"),
                         .latmode = handle("latmode"),
                         .eqlin = handle("eqlin"),
                         .arp_on = handle("arp_on"),
                         .rnoise = handle("rnoise"),
                         .rroom = handle("rroom"),
                         .rfast = handle("rfast"),
                         .tmpown = handle("tmpown"),
                         .tmpbpm = handle("tmpbpm"),
                         .mphx = handle("mphx"),
                         .mphy = handle("mphy")};
    for (std::size_t i = 0; i < MACRO_COUNT; ++i) entry_.macros[i] = handle(MACRO_IDS[i]);
    for (std::size_t i = 0; i < QUICK_COUNT; ++i) entry_.quick[i] = handle(QUICK_CONTROLS[i].control);
    entry_.scene = handle("scene");
    entry_.scn_on = handle("scn_on");
    entry_.scnchain = handle("scnchain");
    entry_.sglide = handle("sglide");
    entry_.mphon = handle("mphon");
    entry_.mphmot = handle("mphmot");
    entry_.mphrate = handle("mphrate");
    entry_.mphsync = handle("mphsync");
    entry_.mphdiv = handle("mphdiv");
    entry_.mphsize = handle("mphsize");
    entry_.chmorph = handle("chmorph");
    entry_.busrole = handle("busrole");
    entry_.bustempo = handle("bustempo");
    entry_.busfollow = handle("busfollow");
    entry_.key = handle("key");
    entry_.scale = handle("scale");
    follow_indices_ = follow_param_indices(param_ids_);

    offline_ = config.process_mode == fw::ProcessMode::Offline;
    shared_->offline.store(offline_ ? 1 : 0, std::memory_order_relaxed);
    const fw::Param* scene = handle("scene");
    last_scene_ = scene ? static_cast<std::int32_t>(std::lround(scene->plain_value())) : -1;

    // Every buffer a block uses, sized for the host's largest block.
    sidechain_left_.assign(config.max_block, 0.0f);
    sidechain_right_.assign(config.max_block, 0.0f);
    mono_scratch_.assign(config.max_block, 0.0f);
    held_mask_.assign(param_list_.size(), 0);
    frozen_values_.clear();
    frozen_values_.reserve(param_list_.size());
    scene_rt_.glide.clear();
    scene_rt_.glide.reserve(param_list_.size());
    refresh_pitch_cells();

    // The snapshot sources of the main set and of each section copy.
    snapshot_.reset();
    if (auto src = snapshot_source_new(param_list_, snapshot_fields_of(*params_)))
        snapshot_.emplace(std::move(*src));
    const auto& copies = params_->section_copies.copies;
    for (std::size_t k = 0; k < COPY_COUNT; ++k) {
        copy_sources_[k].reset();
        if (k < copies.size() && copies[k]) {
            if (auto src = snapshot_source_of(*copies[k])) copy_sources_[k].emplace(std::move(*src));
        }
    }
    copy_flags_cache_ = {};
    copy_tables_cache_ = CopyTables{};
    copy_tables_seen_.reset();
    for (auto& row : copy_tables_cache_.positions) row.fill(COPY_POSITION_NONE);

    sample_rate_ = config.sample_rate;
    mod_inputs_.sample_rate = std::max(config.sample_rate, 1.0f);
    mod_generation_ = ~std::uint32_t{0};
    mono_input_ = layout.main_input.channels == 1;

    // Without its snapshot source the instance cannot build a block: it stays a pass-through.
    engine_.reset();
    restart_requested_ = false;
    std::vector<std::uint8_t> order;
    if (auto stored = fields.chain_order.read()) order = *stored;
    if (snapshot_) engine_.emplace(build_engine(wanted_quality_mode(), order));
    if (engine_) {
        // The buffers of every effect and copy section the stored state runs, built now: the first
        // block after a load hears them all. Later changes travel through `on_main_thread`.
        refresh_copy_tables();
        const Settings stored = build_settings(*snapshot_);
        std::array<SnapshotSource*, COPY_COUNT> sources{};
        for (std::size_t k = 0; k < COPY_COUNT; ++k)
            sources[k] = copy_sources_[k] ? &*copy_sources_[k] : nullptr;
        copy_settings(engine_->copy_settings, copy_flags_cache_, sources, block_shared_read(*shared_),
                      block_ctx_.host_tempo, block_ctx_.lead_tempo, stored);
        engine_->copy_anchor = copy_tables_cache_.positions;
        chain_engine_prepare(*engine_, stored);
    }
    reported_latency_ = engine_ ? latency_sum(*engine_) : 0;
    init.set_latency(reported_latency_);

    // Stored macros keep their entries; missing ones come from the defaults.
    if (auto macros = fields.macros.write()) {
        const std::vector<MacroDef> defaults = default_macros();
        while (macros->size() < defaults.size()) macros->push_back(defaults[macros->size()]);
    }
    layout_handover_.renew(fields, *shared_);
    if (!update_check_)
        update_check_ = std::make_unique<update::BackgroundCheck>(keld_update_product(), update_context_);
    return true;
}

void KeldPlugin::on_main_thread() noexcept {
    try {
        if (engine_) chain_engine_serve(*engine_);
    } catch (...) {
        // Out of memory: the slot keeps waiting, passing its input, and asks again.
    }
    try {
        layout_handover_.serve(params_->fields, *shared_);
    } catch (...) {
        // Out of memory: the audio thread keeps its switch pending and asks again.
    }
}

void KeldPlugin::reset() noexcept {
    if (engine_) chain_engine_reset(*engine_);
}

std::unique_ptr<KeldPlugin> keld_plugin_default() {
    return std::make_unique<KeldPlugin>();
}

}  // namespace keld
