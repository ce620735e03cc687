// The adapter object and its lifecycle: creation, init, activation, deactivation,
// processing start and reset, destruction, and the extensions it offers.
// Threads: everything here runs on the main thread except start_processing and reset, which
// run on the audio thread, only try for the instance and never wait.

#include "framework/clap_adapter_impl.h"

#include <fmt/format.h>

#include "framework/flush_to_zero.h"
#include "framework/task_executor.h"

namespace fw::detail {

namespace {

template <typename T>
const T* host_extension(const clap::clap_host* host, const char* id) {
    if (host == nullptr || host->get_extension == nullptr) return nullptr;
    return static_cast<const T*>(host->get_extension(host, id));
}

}  // namespace

Adapter::Adapter(const clap::clap_host* host, const clap::clap_plugin_descriptor* descriptor,
                 std::unique_ptr<Plugin> plugin)
    : host_(host), plugin_(std::move(plugin)), output_(std::make_unique<OutputEvents>()) {
    clap_.desc = descriptor;
    clap_.plugin_data = this;
    clap_.init = [](const clap::clap_plugin* p) noexcept {
        try {
            return of(p).init();
        } catch (...) {
            return false;
        }
    };
    clap_.destroy = [](const clap::clap_plugin* p) noexcept { delete &of(p); };
    clap_.activate = [](const clap::clap_plugin* p, double rate, std::uint32_t min,
                        std::uint32_t max) noexcept {
        try {
            return of(p).activate(rate, min, max);
        } catch (...) {
            return false;
        }
    };
    clap_.deactivate = [](const clap::clap_plugin* p) noexcept { of(p).deactivate(); };
    clap_.start_processing = [](const clap::clap_plugin* p) noexcept { return of(p).start_processing(); };
    clap_.stop_processing = [](const clap::clap_plugin*) noexcept {};
    clap_.reset = [](const clap::clap_plugin* p) noexcept { of(p).reset(); };
    clap_.process = [](const clap::clap_plugin* p, const clap::clap_process* process) noexcept {
        return of(p).process(process);
    };
    clap_.get_extension = [](const clap::clap_plugin* p, const char* id) noexcept -> const void* {
        return id == nullptr ? nullptr : of(p).extension(id);
    };
    clap_.on_main_thread = [](const clap::clap_plugin* p) noexcept {
        try {
            of(p).on_main_thread();
        } catch (...) {
        }
    };
    configs_ = plugin_->audio_port_configs();
    note_ports_ = plugin_->note_ports();
    options_ = plugin_->options();
}

Adapter::~Adapter() {
    if (gui_created_) gui_destroy();
    // Posted tasks may reference the editor or the plug-in: let them finish while both live.
    tasks_.reset();
    editor_.reset();
    plugin_.reset();
}

bool Adapter::init() {
    main_thread_ = std::this_thread::get_id();
    host_latency_ = host_extension<clap::clap_host_latency>(host_, clap::EXT_LATENCY);
    host_params_ = host_extension<clap::clap_host_params>(host_, clap::EXT_PARAMS);
    host_tail_ = host_extension<clap::clap_host_tail>(host_, clap::EXT_TAIL);
    host_log_ = host_extension<clap::clap_host_log>(host_, clap::EXT_LOG);
    host_thread_check_ = host_extension<clap::clap_host_thread_check>(host_, clap::EXT_THREAD_CHECK);
    host_gui_ = host_extension<clap::clap_host_gui>(host_, clap::EXT_GUI);
    host_timer_ = host_extension<clap::clap_host_timer_support>(host_, clap::EXT_TIMER_SUPPORT);
    host_fd_ = host_extension<clap::clap_host_posix_fd_support>(host_, clap::EXT_POSIX_FD_SUPPORT);

    params_ = plugin_->param_list();
    // A broken list still loads (the first of two equal ids wins), but the developer hears of it.
    if (const auto checked = check_param_list(params_); !checked)
        log(LogSeverity::Error, fmt::format("{}: parameter list: {}", clap_.desc->name, checked.error()));
    id_index_.clear();
    for (std::uint32_t i = 0; i < params_.size(); ++i) {
        if (params_[i].param == nullptr) return false;
        id_index_.emplace_back(param_clap_id(params_[i].id), i);
    }
    std::ranges::sort(id_index_);
    editor_ = plugin_->create_editor(*this);
    return !configs_.empty();
}

bool Adapter::activate(double sample_rate, std::uint32_t min_frames, std::uint32_t max_frames) {
    if (active_ || configs_.empty() || !(sample_rate > 0.0) || max_frames == 0) return false;
    config_ = BufferConfig{
        .sample_rate = static_cast<float>(sample_rate),
        .min_block = min_frames > 0 ? std::optional(min_frames) : std::nullopt,
        .max_block = max_frames,
        .process_mode = offline_requested_.load() ? ProcessMode::Offline : ProcessMode::Realtime};
    size_buffers();
    {
        const InstanceHold::Guard hold = instance_hold_.hold();
        if (!prepare()) return false;
    }
    tail_.store(0);
    active_ = true;
    // The only moment CLAP lets the latency change.
    being_activated_ = true;
    latency_.take_request();
    tell_latency();
    being_activated_ = false;
    return true;
}

void Adapter::deactivate() noexcept {
    const InstanceHold::Guard hold = instance_hold_.hold();
    active_ = false;
    prepared_ = false;
}

// Runs initialize with the activation's configuration; an exception counts as failure.
// [main-thread, holding the instance]
bool Adapter::prepare() noexcept {
    try {
        InitContext init{latency_, *this};
        prepared_ = plugin_->initialize(configs_[selected_config_], config_, init);
    } catch (...) {
        prepared_ = false;
    }
    return prepared_;
}

bool Adapter::start_processing() noexcept {
    reset();
    return true;
}

void Adapter::reset() noexcept {
    audio_thread_.store(std::this_thread::get_id());
    // A state load on the main thread resets the plug-in itself.
    const InstanceHold::Guard hold = instance_hold_.try_hold();
    if (hold && prepared_) {
        const ScopedFlushToZero ftz;
        plugin_->reset();
    }
}

void Adapter::on_main_thread() {
    if (latency_pending_.exchange(false)) tell_latency();
    if (latency_.take_main_thread()) plugin_->on_main_thread();
}

const void* Adapter::extension(std::string_view id) const noexcept {
    struct Offer {
        std::string_view id;
        const void* table;
        bool editor_only;
    };
    static constexpr std::array OFFERS{
        Offer{clap::EXT_AUDIO_PORTS, &AUDIO_PORTS, false},
        Offer{clap::EXT_AUDIO_PORTS_CONFIG, &AUDIO_PORTS_CONFIG, false},
        Offer{clap::EXT_NOTE_PORTS, &NOTE_PORTS, false},
        Offer{clap::EXT_PARAMS, &PARAMS, false},
        Offer{clap::EXT_STATE, &STATE, false},
        Offer{clap::EXT_LATENCY, &LATENCY, false},
        Offer{clap::EXT_TAIL, &TAIL, false},
        Offer{clap::EXT_RENDER, &RENDER, false},
        Offer{clap::EXT_REMOTE_CONTROLS, &REMOTE_CONTROLS, false},
        Offer{clap::EXT_REMOTE_CONTROLS_COMPAT, &REMOTE_CONTROLS, false},
        Offer{clap::EXT_GUI, &GUI, true},
        Offer{clap::EXT_TIMER_SUPPORT, &TIMER, true},
        Offer{clap::EXT_POSIX_FD_SUPPORT, &POSIX_FD, true},
        Offer{EXT_READINGS, &READINGS, false},
    };
    for (const Offer& offer : OFFERS)
        if (offer.id == id) return offer.editor_only && !editor_ ? nullptr : offer.table;
    return nullptr;
}

}  // namespace fw::detail

namespace fw {

std::unique_ptr<OwnedDescriptor> make_owned_descriptor(PluginDescriptor descriptor) {
    auto owned = std::make_unique<OwnedDescriptor>();
    owned->source = std::move(descriptor);
    const PluginDescriptor& d = owned->source;
    for (const std::string& f : d.features) owned->features.push_back(f.c_str());
    owned->features.push_back(nullptr);
    owned->clap = clap::clap_plugin_descriptor{
        clap::VERSION,         d.id.c_str(),          d.name.c_str(),        d.vendor.c_str(),
        d.url.c_str(),         d.manual_url.c_str(),  d.support_url.c_str(), d.version.c_str(),
        d.description.c_str(), owned->features.data()};
    return owned;
}

const clap::clap_plugin* clap_adapter_create(const clap::clap_host* host,
                                             const clap::clap_plugin_descriptor* descriptor,
                                             std::unique_ptr<Plugin> plugin) noexcept {
    if (host == nullptr || descriptor == nullptr || plugin == nullptr) return nullptr;
    try {
        return (new detail::Adapter(host, descriptor, std::move(plugin)))->clap();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace fw