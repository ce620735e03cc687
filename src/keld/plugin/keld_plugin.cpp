#include "keld/plugin/keld_plugin.h"

#include <cmath>
#include <string>

#include "keld/plugin/editor_setup.h"
#include "keld/plugin/link_registry.h"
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

KeldPlugin::KeldPlugin()
    : params_(build_params()), shared_(shared_state_new(take_recorder_new(), build_pitch_histories())) {
    midi_pickup_.fill({});
    macro_last_.fill(NAN);
    param_list_ = param_map(*params_);
}

KeldPlugin::~KeldPlugin() {
    if (link_slot_) link_registry_release(*link_slot_);
}

std::vector<fw::PersistedField*> KeldPlugin::persisted_fields() {
    const auto all = params_->fields.all();
    return {all.begin(), all.end()};
}

std::unique_ptr<fw::Editor> KeldPlugin::create_editor(fw::EditorHost&) {
    PersistedFields& fields = params_->fields;
    // A broken lock leaves the stored scale: nothing else depends on it.
    if (auto scale = fields.ui_scale.write()) *scale = INITIAL_UI_SCALE;
    restore_midi_map(fields, param_list_, *shared_);
    midi_pickup_.fill({});
    for (std::size_t i = 0; i < MACRO_COUNT; ++i) {
        const auto index = find_param_index(param_list_, MACRO_IDS[i]);
        macro_last_[i] = index ? param_list_[*index].param->plain_value() : NAN;
    }
    publish_chain_order(fields, *shared_);
    publish_time_sync(*params_, *shared_);
    return nullptr;
}

bool KeldPlugin::initialize(const fw::AudioLayout&, const fw::BufferConfig&, fw::InitContext&) {
    return true;
}

fw::ProcessStatus KeldPlugin::process(const fw::Buffer&, const fw::AuxBuffers&,
                                      fw::ProcessContext&) noexcept {
    return fw::ProcessStatus::normal();
}

std::unique_ptr<KeldPlugin> keld_plugin_default() {
    return std::make_unique<KeldPlugin>();
}

}  // namespace keld
