#include "vst3/wrapper.h"

// Index
// - [SECTION] The CLAP host the plug-in sees
// - [SECTION] Object and identity
// - [SECTION] Component: buses, activation, state
// - [SECTION] Audio processor
// - [SECTION] Process: events in and out
// - [SECTION] Edit controller
// - [SECTION] Main-thread services and the run loop

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "vst3/plug_view.h"
#include "vst3/streams.h"
#include "vst3/utf16_text.h"

namespace vst3wrap {

namespace {

// Names the calling thread the audio thread, for the plug-in's thread check, while it runs a
// processing call. An instance field rather than a thread_local: hosts unload the library, and an
// unloaded library's thread-local block stays behind in the tables of the threads that used it.
class AudioThreadScope {
  public:
    explicit AudioThreadScope(std::atomic<std::thread::id>& audio) noexcept
        : audio_(audio), was_(audio.exchange(std::this_thread::get_id())) {}
    ~AudioThreadScope() { audio_.store(was_); }
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;

  private:
    std::atomic<std::thread::id>& audio_;
    std::thread::id was_;
};

// How often the wrapper serves the plug-in's main-thread requests.
constexpr vst3::Linux::TimerInterval SERVICE_PERIOD_MS = 30;

constexpr std::uint8_t MIDI_NOTE_OFF = 0x80, MIDI_NOTE_ON = 0x90, MIDI_POLY_PRESSURE = 0xA0,
                       MIDI_CONTROL = 0xB0, MIDI_CHANNEL_PRESSURE = 0xD0, MIDI_PITCH_BEND = 0xE0;
constexpr double MIDI_DATA_MAX = 127.0;
constexpr double PITCH_BEND_MAX = 16383.0;  // 14 bits

vst3::SpeakerArrangement arrangement_of(std::uint32_t channels) noexcept {
    if (channels == 1) return vst3::kMono;
    if (channels == 2) return vst3::kStereo;
    return channels >= 64 ? ~vst3::SpeakerArrangement{0} : (vst3::SpeakerArrangement{1} << channels) - 1;
}

std::uint32_t channels_of(vst3::SpeakerArrangement a) noexcept {
    return static_cast<std::uint32_t>(std::popcount(a));
}

template <typename F, typename R = std::invoke_result_t<F>>
R guarded(R fallback, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

// A block the plug-in cannot run leaves silence, not whatever the host's buffers held.
void silence_outputs(const vst3::ProcessData& data) noexcept {
    if (data.numSamples <= 0 || data.outputs == nullptr) return;
    for (vst3::int32 bus = 0; bus < data.numOutputs; ++bus) {
        vst3::AudioBusBuffers& b = data.outputs[bus];
        if (b.channelBuffers32 == nullptr) continue;
        for (vst3::int32 c = 0; c < b.numChannels; ++c)
            if (b.channelBuffers32[c] != nullptr)
                std::memset(b.channelBuffers32[c], 0,
                            static_cast<std::size_t>(data.numSamples) * sizeof(float));
        b.silenceFlags = b.numChannels >= 64 ? ~vst3::uint64{0} : (vst3::uint64{1} << b.numChannels) - 1;
    }
}

std::uint8_t data_byte(double v) noexcept {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v * MIDI_DATA_MAX), 0L, 127L));
}

}  // namespace

// [SECTION] The CLAP host the plug-in sees

Wrapper& Wrapper::of(const clap::clap_host* host) noexcept {
    return *static_cast<Wrapper*>(host->host_data);
}

const void* Wrapper::host_extension(const clap::clap_host* host, const char* id) noexcept {
    if (host == nullptr || id == nullptr) return nullptr;
    static constexpr clap::clap_host_thread_check CHECK{
        [](const clap::clap_host* h) noexcept {
            return !of(h).in_audio_call() && std::this_thread::get_id() == of(h).main_thread_;
        },
        [](const clap::clap_host* h) noexcept { return of(h).in_audio_call(); }};
    static constexpr clap::clap_host_latency LATENCY{[](const clap::clap_host*) noexcept {
        // Told during activation: the host reads getLatencySamples after setActive.
    }};
    static constexpr clap::clap_host_tail TAIL{[](const clap::clap_host*) noexcept {}};
    static constexpr clap::clap_host_params PARAMS{
        [](const clap::clap_host* h, clap::clap_param_rescan_flags flags) noexcept {
            Wrapper& w = of(h);
            if (w.handler_ == nullptr) return;
            if (flags & (clap::PARAM_RESCAN_VALUES | clap::PARAM_RESCAN_TEXT))
                w.handler_->restartComponent(vst3::kParamValuesChanged);
            if (flags & (clap::PARAM_RESCAN_INFO | clap::PARAM_RESCAN_ALL))
                w.handler_->restartComponent(vst3::kParamTitlesChanged);
        },
        [](const clap::clap_host*, clap::clap_id, clap::clap_param_clear_flags) noexcept {},
        [](const clap::clap_host* h) noexcept { of(h).flush_requested_.store(true); }};
    static constexpr clap::clap_host_audio_ports AUDIO_PORTS{
        [](const clap::clap_host*, std::uint32_t) noexcept { return true; },
        [](const clap::clap_host* h, std::uint32_t) noexcept {
            Wrapper& w = of(h);
            w.read_ports();
            if (w.handler_ != nullptr) w.handler_->restartComponent(vst3::kIoChanged);
        }};
    static constexpr clap::clap_host_gui GUI{
        [](const clap::clap_host*) noexcept {},
        [](const clap::clap_host* h, std::uint32_t width, std::uint32_t height) noexcept {
            Wrapper& w = of(h);
            return w.view_ != nullptr && w.view_->request_resize(width, height);
        },
        [](const clap::clap_host*) noexcept { return false; },
        [](const clap::clap_host*) noexcept { return false; }, [](const clap::clap_host*, bool) noexcept {}};
    static constexpr clap::clap_host_timer_support TIMER{
        [](const clap::clap_host* h, std::uint32_t period_ms, clap::clap_id* id) noexcept {
            Wrapper& w = of(h);
            vst3::Linux::IRunLoop* loop = w.run_loop();
            if (id == nullptr || loop == nullptr) return false;
            return guarded(false, [&] {
                const clap::clap_id new_id = w.next_timer_id_++;
                auto link = std::make_unique<TimerLink>([&w, new_id] {
                    if (w.timer_ != nullptr) w.timer_->on_timer(w.plugin_, new_id);
                });
                if (loop->registerTimer(link.get(), std::max<std::uint32_t>(period_ms, 1)) != vst3::kResultOk)
                    return false;
                w.timers_.push_back({new_id, std::move(link), loop});
                *id = new_id;
                return true;
            });
        },
        [](const clap::clap_host* h, clap::clap_id id) noexcept {
            Wrapper& w = of(h);
            const auto it = std::ranges::find(w.timers_, id, &PluginTimer::id);
            if (it == w.timers_.end()) return false;
            it->loop->unregisterTimer(it->link.get());
            w.timers_.erase(it);
            return true;
        }};
    static constexpr clap::clap_host_posix_fd_support POSIX_FD{
        [](const clap::clap_host* h, int fd, clap::clap_posix_fd_flags flags) noexcept {
            Wrapper& w = of(h);
            vst3::Linux::IRunLoop* loop = w.run_loop();
            if (loop == nullptr || std::ranges::find(w.fds_, fd, &PluginFd::fd) != w.fds_.end()) return false;
            return guarded(false, [&] {
                auto link = std::make_unique<FdLink>([&w](int ready) {
                    const auto it = std::ranges::find(w.fds_, ready, &PluginFd::fd);
                    // The run loop reports readiness only; pass on the flags the plug-in watches.
                    if (it != w.fds_.end() && w.posix_fd_ != nullptr)
                        w.posix_fd_->on_fd(w.plugin_, ready,
                                           it->flags & clap::POSIX_FD_READ ? clap::POSIX_FD_READ : it->flags);
                });
                if (loop->registerEventHandler(link.get(), fd) != vst3::kResultOk) return false;
                w.fds_.push_back({fd, flags, std::move(link), loop});
                return true;
            });
        },
        [](const clap::clap_host* h, int fd, clap::clap_posix_fd_flags flags) noexcept {
            Wrapper& w = of(h);
            const auto it = std::ranges::find(w.fds_, fd, &PluginFd::fd);
            if (it == w.fds_.end()) return false;
            it->flags = flags;
            return true;
        },
        [](const clap::clap_host* h, int fd) noexcept {
            Wrapper& w = of(h);
            const auto it = std::ranges::find(w.fds_, fd, &PluginFd::fd);
            if (it == w.fds_.end()) return false;
            it->loop->unregisterEventHandler(it->link.get());
            w.fds_.erase(it);
            return true;
        }};

    const std::string_view want = id;
    if (want == clap::EXT_THREAD_CHECK) return &CHECK;
    if (want == clap::EXT_LATENCY) return &LATENCY;
    if (want == clap::EXT_TAIL) return &TAIL;
    if (want == clap::EXT_PARAMS) return &PARAMS;
    if (want == clap::EXT_AUDIO_PORTS) return &AUDIO_PORTS;
    if (want == clap::EXT_GUI) return &GUI;
    if (want == clap::EXT_TIMER_SUPPORT) return &TIMER;
    if (want == clap::EXT_POSIX_FD_SUPPORT) return &POSIX_FD;
    return nullptr;
}

// [SECTION] Object and identity

Wrapper::Wrapper(const ClapModule& module, const clap::clap_plugin_descriptor& descriptor)
    : module_(module),
      descriptor_(descriptor),
      main_thread_(std::this_thread::get_id()),
      service_timer_([this] { service_main_thread(); }) {
    host_.clap_version = clap::VERSION;
    host_.host_data = this;
    host_.name = "VST3 host";
    host_.vendor = "";
    host_.url = "";
    host_.version = "";
    host_.get_extension = &Wrapper::host_extension;
    host_.request_restart = [](const clap::clap_host* h) noexcept { of(h).restart_requested_.store(true); };
    host_.request_process = [](const clap::clap_host*) noexcept {};
    host_.request_callback = [](const clap::clap_host* h) noexcept { of(h).callback_requested_.store(true); };
    out_events_.ctx = this;
    out_events_.try_push = [](const clap::clap_output_events* list,
                              const clap::clap_event_header* event) noexcept {
        if (event == nullptr) return false;
        static_cast<Wrapper*>(list->ctx)->push_output_event(event);
        return true;
    };
}

Wrapper::~Wrapper() {
    terminate();
}

vst3::tresult Wrapper::queryInterface(const vst3::TUID iid, void** obj) {
    if (obj == nullptr) return vst3::kInvalidArgument;
    void* found = nullptr;
    if (vst3::uid_equals(iid, vst3::FUnknown::iid) || vst3::uid_equals(iid, vst3::IPluginBase::iid) ||
        vst3::uid_equals(iid, vst3::IComponent::iid))
        found = static_cast<vst3::IComponent*>(this);
    else if (vst3::uid_equals(iid, vst3::IEditController::iid))
        found = static_cast<vst3::IEditController*>(this);
    else if (vst3::uid_equals(iid, vst3::IAudioProcessor::iid))
        found = static_cast<vst3::IAudioProcessor*>(this);
    else if (vst3::uid_equals(iid, vst3::IProcessContextRequirements::iid))
        found = static_cast<vst3::IProcessContextRequirements*>(this);
    else if (vst3::uid_equals(iid, vst3::IMidiMapping::iid) &&
             (!initialized_ || table_.has_midi_controllers()))
        found = static_cast<vst3::IMidiMapping*>(this);
    *obj = found;
    if (found == nullptr) return vst3::kNoInterface;
    addRef();
    return vst3::kResultOk;
}

vst3::uint32 Wrapper::addRef() {
    return refs_.fetch_add(1) + 1;
}

vst3::uint32 Wrapper::release() {
    const vst3::uint32 left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

template <typename T>
const T* Wrapper::plugin_extension(const char* id) const noexcept {
    return static_cast<const T*>(plugin_->get_extension(plugin_, id));
}

vst3::tresult Wrapper::initialize(vst3::FUnknown* context) {
    // A host may initialise the component and, as the same object, the controller.
    if (initialized_) return vst3::kResultOk;
    return guarded(vst3::kInternalError, [&] {
        main_thread_ = std::this_thread::get_id();
        if (context != nullptr) {
            vst3::IHostApplication* app = nullptr;
            if (context->queryInterface(reinterpret_cast<const char*>(vst3::IHostApplication::iid.data()),
                                        reinterpret_cast<void**>(&app)) == vst3::kResultOk &&
                app != nullptr) {
                vst3::String128 name{};
                if (app->getName(name) == vst3::kResultOk) host_name_ = utf16_to_utf8(name, 128);
                app->release();
            }
            void* loop = nullptr;
            if (context->queryInterface(reinterpret_cast<const char*>(vst3::Linux::IRunLoop::iid.data()),
                                        &loop) == vst3::kResultOk &&
                loop != nullptr)
                context_loop_ = static_cast<vst3::Linux::IRunLoop*>(loop);
        }
        if (!host_name_.empty()) host_.name = host_name_.c_str();
        plugin_ = module_.factory->create_plugin(module_.factory, &host_, descriptor_.id);
        if (plugin_ == nullptr) return vst3::kResultFalse;
        if (plugin_->init == nullptr || !plugin_->init(plugin_)) {
            plugin_->destroy(plugin_);
            plugin_ = nullptr;
            return vst3::kResultFalse;
        }
        params_ = plugin_extension<clap::clap_plugin_params>(clap::EXT_PARAMS);
        state_ = plugin_extension<clap::clap_plugin_state>(clap::EXT_STATE);
        audio_ports_ = plugin_extension<clap::clap_plugin_audio_ports>(clap::EXT_AUDIO_PORTS);
        ports_config_ = plugin_extension<clap::clap_plugin_audio_ports_config>(clap::EXT_AUDIO_PORTS_CONFIG);
        note_ports_ = plugin_extension<clap::clap_plugin_note_ports>(clap::EXT_NOTE_PORTS);
        latency_ = plugin_extension<clap::clap_plugin_latency>(clap::EXT_LATENCY);
        tail_ = plugin_extension<clap::clap_plugin_tail>(clap::EXT_TAIL);
        render_ = plugin_extension<clap::clap_plugin_render>(clap::EXT_RENDER);
        gui_ = plugin_extension<clap::clap_plugin_gui>(clap::EXT_GUI);
        timer_ = plugin_extension<clap::clap_plugin_timer_support>(clap::EXT_TIMER_SUPPORT);
        posix_fd_ = plugin_extension<clap::clap_plugin_posix_fd_support>(clap::EXT_POSIX_FD_SUPPORT);

        read_ports();
        note_input_ = note_output_ = note_input_clap_ = false;
        bool note_input_midi = false;
        if (note_ports_ != nullptr) {
            clap::clap_note_port_info info{};
            if (note_ports_->count(plugin_, true) > 0 && note_ports_->get(plugin_, 0, true, &info)) {
                note_input_ = true;
                note_input_clap_ = (info.supported_dialects & clap::NOTE_DIALECT_CLAP) != 0;
                note_input_midi = (info.supported_dialects & clap::NOTE_DIALECT_MIDI) != 0;
            }
            note_output_ = note_ports_->count(plugin_, false) > 0;
        }
        // Controllers reach a plug-in only as MIDI: offer the mapping when its input takes MIDI.
        table_ = ParamTable::build(plugin_, params_, note_input_midi);
        controller_values_.assign(table_.has_midi_controllers() ? MIDI_PARAM_COUNT : 0, 0.0);
        initialized_ = true;
        move_service_timer();
        return vst3::kResultOk;
    });
}

vst3::tresult Wrapper::terminate() {
    if (!initialized_) return vst3::kResultOk;
    if (active_) setActive(false);
    if (view_ != nullptr) view_->detach_from_wrapper();
    view_ = nullptr;
    for (PluginTimer& t : timers_) t.loop->unregisterTimer(t.link.get());
    timers_.clear();
    for (PluginFd& f : fds_) f.loop->unregisterEventHandler(f.link.get());
    fds_.clear();
    if (service_loop_ != nullptr) service_loop_->unregisterTimer(&service_timer_);
    service_loop_ = nullptr;
    plugin_->destroy(plugin_);
    plugin_ = nullptr;
    if (handler_ != nullptr) handler_->release();
    handler_ = nullptr;
    if (context_loop_ != nullptr) context_loop_->release();
    context_loop_ = nullptr;
    initialized_ = false;
    return vst3::kResultOk;
}

// [SECTION] Component: buses, activation, state

vst3::tresult Wrapper::getControllerClassId(vst3::TUID) {
    // The component is its own controller.
    return vst3::kNotImplemented;
}

vst3::tresult Wrapper::setIoMode(vst3::IoMode) {
    return vst3::kNotImplemented;
}

void Wrapper::read_ports() noexcept {
    guarded(0, [&] {
        ports_ = {};
        for (const bool input : {true, false}) {
            const std::uint32_t count = audio_ports_ != nullptr ? audio_ports_->count(plugin_, input) : 0;
            for (std::uint32_t i = 0; i < count; ++i) {
                clap::clap_audio_port_info info{};
                const std::uint32_t channels =
                    audio_ports_->get(plugin_, i, input, &info) ? info.channel_count : 0;
                (input ? ports_.inputs : ports_.outputs).push_back(channels);
            }
        }
        return 0;
    });
}

bool Wrapper::port_info(bool input, std::uint32_t index, clap::clap_audio_port_info& info) const noexcept {
    return audio_ports_ != nullptr && index < audio_ports_->count(plugin_, input) &&
           audio_ports_->get(plugin_, index, input, &info);
}

vst3::int32 Wrapper::getBusCount(vst3::MediaType type, vst3::BusDirection dir) {
    if (!initialized_) return 0;
    const bool input = dir == vst3::kInput;
    if (type == vst3::kAudio)
        return static_cast<vst3::int32>((input ? ports_.inputs : ports_.outputs).size());
    if (type == vst3::kEvent) return (input ? note_input_ : note_output_) ? 1 : 0;
    return 0;
}

vst3::tresult Wrapper::getBusInfo(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                  vst3::BusInfo& bus) {
    if (!initialized_ || index < 0 || index >= getBusCount(type, dir)) return vst3::kInvalidArgument;
    const bool input = dir == vst3::kInput;
    bus = vst3::BusInfo{};
    bus.mediaType = type;
    bus.direction = dir;
    if (type == vst3::kAudio) {
        clap::clap_audio_port_info info{};
        if (!port_info(input, static_cast<std::uint32_t>(index), info)) return vst3::kInternalError;
        const bool main = (info.flags & clap::AUDIO_PORT_IS_MAIN) != 0;
        bus.channelCount = static_cast<vst3::int32>(info.channel_count);
        copy_utf16({info.name, strnlen(info.name, sizeof info.name)}, bus.name);
        bus.busType = main ? vst3::kMain : vst3::kAux;
        bus.flags = main ? std::uint32_t{vst3::BusInfo::kDefaultActive} : 0u;
        return vst3::kResultOk;
    }
    clap::clap_note_port_info info{};
    if (note_ports_ == nullptr || !note_ports_->get(plugin_, 0, input, &info)) return vst3::kInternalError;
    bus.channelCount = 16;
    copy_utf16({info.name, strnlen(info.name, sizeof info.name)}, bus.name);
    bus.busType = vst3::kMain;
    bus.flags = vst3::BusInfo::kDefaultActive;
    return vst3::kResultOk;
}

vst3::tresult Wrapper::getRoutingInfo(vst3::RoutingInfo&, vst3::RoutingInfo&) {
    return vst3::kNotImplemented;
}

vst3::tresult Wrapper::activateBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                   vst3::TBool) {
    // The plug-in always gets every port: an inactive bus reads silence or writes into scratch.
    return index >= 0 && index < getBusCount(type, dir) ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult Wrapper::setActive(vst3::TBool state) {
    if (!initialized_) return vst3::kNotInitialized;
    const vst3::tresult result = guarded(vst3::kInternalError, [&]() -> vst3::tresult {
        if ((state != 0) == active_) return vst3::kResultOk;
        if (state == 0) {
            stop_processing_if_started();
            plugin_->deactivate(plugin_);
            active_ = false;
            return vst3::kResultOk;
        }
        if (render_ != nullptr)
            render_->set(plugin_,
                         setup_.processMode == vst3::kOffline ? clap::RENDER_OFFLINE : clap::RENDER_REALTIME);
        const auto max_block = static_cast<std::uint32_t>(std::max(setup_.maxSamplesPerBlock, 1));
        read_ports();
        bridge_.prepare(ports_, max_block, setup_.sampleRate);
        // Values set while inactive went straight to the plug-in; none can be waiting.
        PendingValue stale;
        while (pending_.pop(stale)) {
        }
        restart_requested_.store(false);
        if (!plugin_->activate(plugin_, setup_.sampleRate, 1, max_block)) return vst3::kResultFalse;
        active_ = true;
        return vst3::kResultOk;
    });
    service_main_thread();
    return result;
}

vst3::tresult Wrapper::component_set_state(vst3::IBStream* stream) {
    if (!initialized_) return vst3::kNotInitialized;
    if (state_ == nullptr) return vst3::kNotImplemented;
    const vst3::tresult result = guarded(vst3::kInternalError, [&] {
        // The whole state first: a stream that fails half-way loads nothing.
        const auto bytes = read_whole_stream(stream);
        if (!bytes) return vst3::kResultFalse;
        const ClapInFromBytes in{*bytes};
        return state_->load(plugin_, in.stream()) ? vst3::kResultOk : vst3::kResultFalse;
    });
    service_main_thread();
    return result;
}

vst3::tresult Wrapper::component_get_state(vst3::IBStream* stream) {
    if (!initialized_) return vst3::kNotInitialized;
    if (state_ == nullptr) return vst3::kNotImplemented;
    if (stream == nullptr) return vst3::kInvalidArgument;
    const vst3::tresult result = guarded(vst3::kInternalError, [&] {
        const ClapOutToVst3 out{stream};
        return state_->save(plugin_, out.stream()) ? vst3::kResultOk : vst3::kResultFalse;
    });
    service_main_thread();
    return result;
}

// [SECTION] Audio processor

bool Wrapper::select_config_for(std::span<const vst3::SpeakerArrangement> ins,
                                std::span<const vst3::SpeakerArrangement> outs, bool& exact) noexcept {
    const auto matches_current = [&] {
        if (ins.size() != ports_.inputs.size() || outs.size() != ports_.outputs.size()) return false;
        for (std::size_t i = 0; i < ins.size(); ++i)
            if (channels_of(ins[i]) != ports_.inputs[i]) return false;
        for (std::size_t i = 0; i < outs.size(); ++i)
            if (channels_of(outs[i]) != ports_.outputs[i]) return false;
        return true;
    };
    exact = matches_current();
    if (exact || ports_config_ == nullptr) return exact;
    const std::uint32_t main_in = ins.empty() ? 0 : channels_of(ins[0]);
    const std::uint32_t main_out = outs.empty() ? 0 : channels_of(outs[0]);
    std::optional<clap::clap_id> fallback;
    const std::uint32_t count = ports_config_->count(plugin_);
    for (std::uint32_t i = 0; i < count; ++i) {
        clap::clap_audio_ports_config c{};
        if (!ports_config_->get(plugin_, i, &c)) continue;
        const std::uint32_t c_in = c.has_main_input ? c.main_input_channel_count : 0;
        const std::uint32_t c_out = c.has_main_output ? c.main_output_channel_count : 0;
        if (c_in != main_in || c_out != main_out) continue;
        if (c.input_port_count == ins.size() && c.output_port_count == outs.size()) {
            // Same mains and bus counts: the aux channel counts show once it is selected.
            if (ports_config_->select(plugin_, c.id)) {
                read_ports();
                if ((exact = matches_current())) return true;
            }
        }
        if (!fallback) fallback = c.id;
    }
    // Nothing takes the whole request: the nearest layout by main channels, which the host reads
    // back through getBusArrangement.
    if (fallback && ports_config_->select(plugin_, *fallback)) {
        read_ports();
        return true;
    }
    return false;
}

vst3::tresult Wrapper::setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                          vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) {
    if (!initialized_) return vst3::kNotInitialized;
    if (active_ || numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) ||
        (numOuts > 0 && outputs == nullptr))
        return vst3::kResultFalse;
    return guarded(vst3::kInternalError, [&] {
        bool exact = false;
        select_config_for({inputs, static_cast<std::size_t>(numIns)},
                          {outputs, static_cast<std::size_t>(numOuts)}, exact);
        return exact ? vst3::kResultTrue : vst3::kResultFalse;
    });
}

vst3::tresult Wrapper::getBusArrangement(vst3::BusDirection dir, vst3::int32 index,
                                         vst3::SpeakerArrangement& arr) {
    if (!initialized_) return vst3::kNotInitialized;
    const auto& list = dir == vst3::kInput ? ports_.inputs : ports_.outputs;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return vst3::kInvalidArgument;
    arr = arrangement_of(list[static_cast<std::size_t>(index)]);
    return vst3::kResultOk;
}

vst3::tresult Wrapper::canProcessSampleSize(vst3::int32 symbolicSampleSize) {
    return symbolicSampleSize == vst3::kSample32 ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::uint32 Wrapper::getLatencySamples() {
    if (!initialized_ || !active_ || latency_ == nullptr) return 0;
    return latency_->get(plugin_);
}

vst3::tresult Wrapper::setupProcessing(vst3::ProcessSetup& setup) {
    if (!initialized_) return vst3::kNotInitialized;
    if (active_ || setup.symbolicSampleSize != vst3::kSample32 || !(setup.sampleRate > 0.0) ||
        !std::isfinite(setup.sampleRate) || setup.maxSamplesPerBlock <= 0)
        return vst3::kResultFalse;
    setup_ = setup;
    return vst3::kResultOk;
}

void Wrapper::stop_processing_if_started() noexcept {
    if (!processing_started_.exchange(false)) return;
    const AudioThreadScope audio{audio_thread_};
    plugin_->stop_processing(plugin_);
}

vst3::tresult Wrapper::setProcessing(vst3::TBool state) {
    if (!initialized_ || !active_) return vst3::kNotInitialized;
    // Started lazily on the audio thread, in the first process call of the run.
    if (state == 0) stop_processing_if_started();
    return vst3::kResultOk;
}

vst3::uint32 Wrapper::getTailSamples() {
    if (!initialized_ || !active_ || tail_ == nullptr) return vst3::kNoTail;
    const std::uint32_t samples = tail_->get(plugin_);
    return samples >= static_cast<std::uint32_t>(INT32_MAX) ? vst3::kInfiniteTail : samples;
}

vst3::uint32 Wrapper::getProcessContextRequirements() {
    using R = vst3::IProcessContextRequirements;
    return R::kNeedProjectTimeMusic | R::kNeedBarPositionMusic | R::kNeedCycleMusic | R::kNeedTempo |
           R::kNeedTimeSignature | R::kNeedTransportState;
}

vst3::tresult Wrapper::process(vst3::ProcessData& data) {
    const AudioThreadScope audio{audio_thread_};
    if (!initialized_ || !active_) return vst3::kNotInitialized;
    if (data.symbolicSampleSize != vst3::kSample32) return vst3::kInvalidArgument;
    // Some hosts process without announcing it through setProcessing: start the run anyway.
    if (!processing_started_.load(std::memory_order_relaxed) && plugin_->start_processing(plugin_))
        processing_started_.store(true);

    bridge_.clear_events();
    add_block_events(data);
    block_output_events_ = data.outputEvents;

    if (data.numSamples == 0 || !processing_started_.load(std::memory_order_relaxed)) {
        // Only parameter changes to take (or the run would not start): flush them.
        if (params_ != nullptr) params_->flush(plugin_, bridge_.sorted_events(), &out_events_);
        block_output_events_ = nullptr;
        silence_outputs(data);
        return data.numSamples == 0 ? vst3::kResultOk : vst3::kNotInitialized;
    }

    clap::clap_process p{};
    p.steady_time = -1;
    if (!bridge_.bind_audio(data, p)) {
        block_output_events_ = nullptr;
        silence_outputs(data);
        return vst3::kInvalidArgument;
    }
    if (data.processContext != nullptr && data.processContext->state & vst3::ProcessContext::kContTimeValid)
        p.steady_time = data.processContext->continousTimeSamples;
    p.transport = bridge_.transport(data.processContext);
    p.in_events = bridge_.sorted_events();
    p.out_events = &out_events_;
    const clap::clap_process_status status = plugin_->process(plugin_, &p);
    block_output_events_ = nullptr;
    return status == clap::PROCESS_ERROR ? vst3::kResultFalse : vst3::kResultOk;
}

// [SECTION] Process: events in and out

void Wrapper::add_block_events(const vst3::ProcessData& data) noexcept {
    const auto last = static_cast<std::uint32_t>(std::max(data.numSamples - 1, 0));
    const auto time_of = [last](vst3::int32 offset) {
        return std::min(static_cast<std::uint32_t>(std::max(offset, 0)), last);
    };

    PendingValue v;
    while (pending_.pop(v)) bridge_.add_param_value(0, v.id, v.cookie, v.plain);

    if (vst3::IParameterChanges* changes = data.inputParameterChanges) {
        const vst3::int32 queues = changes->getParameterCount();
        for (vst3::int32 q = 0; q < queues; ++q) {
            vst3::IParamValueQueue* queue = changes->getParameterData(q);
            if (queue == nullptr) continue;
            const vst3::ParamID id = queue->getParameterId();
            const ParamRow* row = table_.by_vst_id(id);
            const std::optional<MidiController> controller =
                row == nullptr ? table_.controller_of(id) : std::nullopt;
            if (row == nullptr && !controller) continue;  // unknown ids are ignored
            const vst3::int32 points = queue->getPointCount();
            for (vst3::int32 i = 0; i < points; ++i) {
                vst3::int32 offset = 0;
                vst3::ParamValue value = 0;
                if (queue->getPoint(i, offset, value) != vst3::kResultOk || !std::isfinite(value)) continue;
                value = std::clamp(value, 0.0, 1.0);
                if (row != nullptr) {
                    bridge_.add_param_value(time_of(offset), row->clap_id, row->cookie, row->to_plain(value));
                    continue;
                }
                const std::uint8_t ch = controller->channel;
                if (controller->number == vst3::kPitchBend) {
                    const auto bend = static_cast<std::uint16_t>(std::lround(value * PITCH_BEND_MAX));
                    bridge_.add_midi(time_of(offset), 0, MIDI_PITCH_BEND | ch, bend & 0x7F, bend >> 7);
                } else if (controller->number == vst3::kAfterTouch) {
                    bridge_.add_midi(time_of(offset), 0, MIDI_CHANNEL_PRESSURE | ch, data_byte(value), 0);
                } else {
                    bridge_.add_midi(time_of(offset), 0, MIDI_CONTROL | ch, controller->number,
                                     data_byte(value));
                }
            }
        }
    }

    vst3::IEventList* events = note_input_ ? data.inputEvents : nullptr;
    const vst3::int32 count = events != nullptr ? events->getEventCount() : 0;
    for (vst3::int32 i = 0; i < count; ++i) {
        vst3::Event e{};
        if (events->getEvent(i, e) != vst3::kResultOk || e.busIndex != 0) continue;
        const std::uint32_t t = time_of(e.sampleOffset);
        switch (e.type) {
            case vst3::Event::kNoteOnEvent:
            case vst3::Event::kNoteOffEvent: {
                const bool on = e.type == vst3::Event::kNoteOnEvent;
                const std::int16_t channel = on ? e.noteOn.channel : e.noteOff.channel;
                const std::int16_t pitch = on ? e.noteOn.pitch : e.noteOff.pitch;
                const double velocity =
                    std::clamp<double>(on ? e.noteOn.velocity : e.noteOff.velocity, 0.0, 1.0);
                if (channel < 0 || channel > 15 || pitch < 0 || pitch > 127) break;
                if (note_input_clap_)
                    bridge_.add_note(t, on ? clap::EVENT_NOTE_ON : clap::EVENT_NOTE_OFF,
                                     on ? e.noteOn.noteId : e.noteOff.noteId, 0, channel, pitch, velocity);
                else
                    bridge_.add_midi(t, 0,
                                     static_cast<std::uint8_t>((on ? MIDI_NOTE_ON : MIDI_NOTE_OFF) | channel),
                                     static_cast<std::uint8_t>(pitch), data_byte(velocity));
                break;
            }
            case vst3::Event::kPolyPressureEvent: {
                const auto& pp = e.polyPressure;
                if (pp.channel < 0 || pp.channel > 15 || pp.pitch < 0 || pp.pitch > 127) break;
                if (note_input_clap_)
                    bridge_.add_note_expression(t, clap::NOTE_EXPRESSION_PRESSURE, pp.noteId, 0, pp.channel,
                                                pp.pitch, std::clamp<double>(pp.pressure, 0.0, 1.0));
                else
                    bridge_.add_midi(t, 0, static_cast<std::uint8_t>(MIDI_POLY_PRESSURE | pp.channel),
                                     static_cast<std::uint8_t>(pp.pitch), data_byte(pp.pressure));
                break;
            }
            case vst3::Event::kDataEvent:
                if (e.data.type == vst3::DataEvent::kMidiSysEx)
                    bridge_.add_sysex(t, 0, e.data.bytes, e.data.size);
                break;
            default:
                break;
        }
    }
}

void Wrapper::push_output_event(const clap::clap_event_header* event) noexcept {
    if (event->space_id != clap::CORE_EVENT_SPACE_ID) return;
    switch (event->type) {
        case clap::EVENT_PARAM_VALUE: {
            const auto* v = reinterpret_cast<const clap::clap_event_param_value*>(event);
            if (const ParamRow* row = table_.by_clap_id(v->param_id))
                edits_.push({HostEdit::Kind::Perform, row->vst_id, row->to_normalized(v->value)});
            return;
        }
        case clap::EVENT_PARAM_GESTURE_BEGIN:
        case clap::EVENT_PARAM_GESTURE_END: {
            const auto* g = reinterpret_cast<const clap::clap_event_param_gesture*>(event);
            if (const ParamRow* row = table_.by_clap_id(g->param_id))
                edits_.push({event->type == clap::EVENT_PARAM_GESTURE_BEGIN ? HostEdit::Kind::Begin
                                                                            : HostEdit::Kind::End,
                             row->vst_id, 0.0});
            return;
        }
        default:
            break;
    }
    // Notes and controllers go to the event output bus of the block being processed.
    vst3::IEventList* out = block_output_events_;
    if (out == nullptr || !note_output_) return;
    vst3::Event e{};
    e.busIndex = 0;
    e.sampleOffset = static_cast<vst3::int32>(event->time);
    if (event->type == clap::EVENT_NOTE_ON || event->type == clap::EVENT_NOTE_OFF) {
        const auto* n = reinterpret_cast<const clap::clap_event_note*>(event);
        if (n->key < 0 || n->channel < 0) return;
        if (event->type == clap::EVENT_NOTE_ON) {
            e.type = vst3::Event::kNoteOnEvent;
            e.noteOn =
                vst3::NoteOnEvent{n->channel, n->key, 0.0f, static_cast<float>(n->velocity), 0, n->note_id};
        } else {
            e.type = vst3::Event::kNoteOffEvent;
            e.noteOff =
                vst3::NoteOffEvent{n->channel, n->key, static_cast<float>(n->velocity), n->note_id, 0.0f};
        }
        out->addEvent(e);
        return;
    }
    if (event->type != clap::EVENT_MIDI) return;
    const auto* m = reinterpret_cast<const clap::clap_event_midi*>(event);
    const std::uint8_t kind = m->data[0] & 0xF0;
    const auto channel = static_cast<std::int16_t>(m->data[0] & 0x0F);
    const std::uint8_t d1 = m->data[1] & 0x7F, d2 = m->data[2] & 0x7F;
    if (kind == MIDI_NOTE_ON && d2 > 0) {
        e.type = vst3::Event::kNoteOnEvent;
        e.noteOn = vst3::NoteOnEvent{channel, d1, 0.0f, static_cast<float>(d2 / MIDI_DATA_MAX), 0, -1};
    } else if (kind == MIDI_NOTE_ON || kind == MIDI_NOTE_OFF) {
        e.type = vst3::Event::kNoteOffEvent;
        e.noteOff = vst3::NoteOffEvent{channel, d1, static_cast<float>(d2 / MIDI_DATA_MAX), -1, 0.0f};
    } else if (kind == MIDI_CONTROL || kind == MIDI_CHANNEL_PRESSURE || kind == MIDI_PITCH_BEND ||
               kind == MIDI_POLY_PRESSURE) {
        e.type = vst3::Event::kLegacyMIDICCOutEvent;
        e.midiCCOut.channel = static_cast<vst3::int8>(channel);
        if (kind == MIDI_CONTROL) {
            e.midiCCOut.controlNumber = d1;
            e.midiCCOut.value = static_cast<vst3::int8>(d2);
        } else if (kind == MIDI_CHANNEL_PRESSURE) {
            e.midiCCOut.controlNumber = vst3::kAfterTouch;
            e.midiCCOut.value = static_cast<vst3::int8>(d1);
        } else if (kind == MIDI_PITCH_BEND) {
            e.midiCCOut.controlNumber = vst3::kPitchBend;
            e.midiCCOut.value = static_cast<vst3::int8>(d1);
            e.midiCCOut.value2 = static_cast<vst3::int8>(d2);
        } else {
            e.midiCCOut.controlNumber = static_cast<vst3::uint8>(vst3::kCtrlPolyPressure);
            e.midiCCOut.value = static_cast<vst3::int8>(d1);
            e.midiCCOut.value2 = static_cast<vst3::int8>(d2);
        }
    } else {
        return;
    }
    out->addEvent(e);
}

// [SECTION] Edit controller

vst3::tresult Wrapper::setComponentState(vst3::IBStream*) {
    // The same object already loaded it as the component.
    return initialized_ ? vst3::kResultOk : vst3::kNotInitialized;
}

vst3::tresult Wrapper::controller_set_state(vst3::IBStream*) {
    // Everything lives in the component state.
    return initialized_ ? vst3::kResultOk : vst3::kNotInitialized;
}

vst3::tresult Wrapper::controller_get_state(vst3::IBStream*) {
    return initialized_ ? vst3::kResultOk : vst3::kNotInitialized;
}

vst3::int32 Wrapper::getParameterCount() {
    return initialized_ ? static_cast<vst3::int32>(table_.host_count()) : 0;
}

vst3::tresult Wrapper::getParameterInfo(vst3::int32 index, vst3::ParameterInfo& info) {
    if (!initialized_ || index < 0 || static_cast<std::uint32_t>(index) >= table_.host_count())
        return vst3::kInvalidArgument;
    info = vst3::ParameterInfo{};
    info.unitId = vst3::kRootUnitId;
    const auto rows = table_.rows();
    if (static_cast<std::size_t>(index) >= rows.size()) {
        // The hidden controller block: the host drives it through IMidiMapping only.
        const auto n = static_cast<std::uint32_t>(index - static_cast<vst3::int32>(rows.size()));
        info.id = MIDI_PARAM_BASE + n;
        const std::uint32_t channel = n / MIDI_CONTROLLERS + 1, number = n % MIDI_CONTROLLERS;
        const std::string title =
            number == vst3::kPitchBend ? "MIDI Ch " + std::to_string(channel) + " Pitch Bend"
            : number == vst3::kAfterTouch
                ? "MIDI Ch " + std::to_string(channel) + " Pressure"
                : "MIDI Ch " + std::to_string(channel) + " CC " + std::to_string(number);
        copy_utf16(title, info.title);
        copy_utf16(title, info.shortTitle);
        info.stepCount = 0;
        info.defaultNormalizedValue = number == vst3::kPitchBend ? 0.5 : 0.0;
        // Hidden and not automatable, but not read-only: the host writes them from MIDI.
        info.flags = vst3::ParameterInfo::kIsHidden;
        return vst3::kResultOk;
    }
    const ParamRow& row = rows[static_cast<std::size_t>(index)];
    info.id = row.vst_id;
    copy_utf16(row.name, info.title);
    copy_utf16(row.name, info.shortTitle);
    info.stepCount = row.step_count();
    info.defaultNormalizedValue = row.to_normalized(row.default_value);
    std::int32_t flags = 0;
    if (row.flags & clap::PARAM_IS_AUTOMATABLE) flags |= vst3::ParameterInfo::kCanAutomate;
    if (row.flags & clap::PARAM_IS_READONLY) flags |= vst3::ParameterInfo::kIsReadOnly;
    if (row.flags & clap::PARAM_IS_HIDDEN) flags |= vst3::ParameterInfo::kIsHidden;
    if (row.flags & clap::PARAM_IS_PERIODIC) flags |= vst3::ParameterInfo::kIsWrapAround;
    if (row.flags & clap::PARAM_IS_ENUM) flags |= vst3::ParameterInfo::kIsList;
    if (row.flags & clap::PARAM_IS_BYPASS)
        flags |= vst3::ParameterInfo::kIsBypass | vst3::ParameterInfo::kCanAutomate;
    info.flags = flags;
    return vst3::kResultOk;
}

vst3::tresult Wrapper::getParamStringByValue(vst3::ParamID id, vst3::ParamValue normalized,
                                             vst3::String128 string) {
    if (!initialized_ || string == nullptr) return vst3::kInvalidArgument;
    const ParamRow* row = table_.by_vst_id(id);
    if (row == nullptr || params_ == nullptr || params_->value_to_text == nullptr)
        return vst3::kInvalidArgument;
    return guarded(vst3::kInternalError, [&] {
        char text[clap::NAME_SIZE] = {};
        if (!params_->value_to_text(plugin_, row->clap_id, row->to_plain(normalized), text, sizeof text))
            return vst3::kResultFalse;
        copy_utf16({text, strnlen(text, sizeof text)}, {string, 128});
        return vst3::kResultOk;
    });
}

vst3::tresult Wrapper::getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                             vst3::ParamValue& normalized) {
    if (!initialized_ || string == nullptr) return vst3::kInvalidArgument;
    const ParamRow* row = table_.by_vst_id(id);
    if (row == nullptr || params_ == nullptr || params_->text_to_value == nullptr)
        return vst3::kInvalidArgument;
    return guarded(vst3::kInternalError, [&] {
        const std::string text = utf16_to_utf8(string, 128);
        double plain = 0;
        if (!params_->text_to_value(plugin_, row->clap_id, text.c_str(), &plain)) return vst3::kResultFalse;
        normalized = row->to_normalized(plain);
        return vst3::kResultOk;
    });
}

vst3::ParamValue Wrapper::normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue normalized) {
    const ParamRow* row = initialized_ ? table_.by_vst_id(id) : nullptr;
    return row != nullptr ? row->to_plain(normalized) : normalized;
}

vst3::ParamValue Wrapper::plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plain) {
    const ParamRow* row = initialized_ ? table_.by_vst_id(id) : nullptr;
    return row != nullptr ? row->to_normalized(plain) : plain;
}

vst3::ParamValue Wrapper::getParamNormalized(vst3::ParamID id) {
    if (!initialized_) return 0.0;
    if (const auto controller = table_.controller_of(id))
        return controller_values_[controller->channel * MIDI_CONTROLLERS + controller->number];
    const ParamRow* row = table_.by_vst_id(id);
    double plain = 0;
    if (row == nullptr || params_ == nullptr || !params_->get_value(plugin_, row->clap_id, &plain))
        return 0.0;
    return row->to_normalized(plain);
}

vst3::tresult Wrapper::setParamNormalized(vst3::ParamID id, vst3::ParamValue value) {
    if (!initialized_) return vst3::kNotInitialized;
    if (!std::isfinite(value)) return vst3::kInvalidArgument;
    value = std::clamp(value, 0.0, 1.0);
    if (const auto controller = table_.controller_of(id)) {
        controller_values_[controller->channel * MIDI_CONTROLLERS + controller->number] = value;
        return vst3::kResultOk;
    }
    const ParamRow* row = table_.by_vst_id(id);
    if (row == nullptr) return vst3::kInvalidArgument;
    const double plain = row->to_plain(value);
    if (active_)
        return pending_.push({row->clap_id, row->cookie, plain}) ? vst3::kResultOk : vst3::kResultFalse;
    if (params_ == nullptr) return vst3::kResultFalse;
    // Inactive: the plug-in takes it through a main-thread flush.
    const clap::clap_event_param_value event{
        {sizeof(clap::clap_event_param_value), 0, clap::CORE_EVENT_SPACE_ID, clap::EVENT_PARAM_VALUE, 0},
        row->clap_id,
        row->cookie,
        -1,
        -1,
        -1,
        -1,
        plain};
    const clap::clap_input_events in{
        const_cast<clap::clap_event_param_value*>(&event),
        [](const clap::clap_input_events*) noexcept -> std::uint32_t { return 1; },
        [](const clap::clap_input_events* l, std::uint32_t i) noexcept {
            return i == 0 ? static_cast<const clap::clap_event_header*>(l->ctx) : nullptr;
        }};
    params_->flush(plugin_, &in, &out_events_);
    return vst3::kResultOk;
}

vst3::tresult Wrapper::setComponentHandler(vst3::IComponentHandler* handler) {
    if (handler == handler_) return vst3::kResultOk;
    if (handler_ != nullptr) handler_->release();
    handler_ = handler;
    if (handler_ != nullptr) handler_->addRef();
    return vst3::kResultOk;
}

vst3::IPlugView* Wrapper::createView(vst3::FIDString name) {
    if (!initialized_ || name == nullptr || std::strcmp(name, "editor") != 0 || gui_ == nullptr ||
        view_ != nullptr)
        return nullptr;
    return PlugView::create(*this);
}

vst3::tresult Wrapper::getMidiControllerAssignment(vst3::int32 busIndex, vst3::int16 channel,
                                                   vst3::CtrlNumber number, vst3::ParamID& id) {
    if (!initialized_ || busIndex != 0) return vst3::kResultFalse;
    const auto param = table_.controller_param(channel, number);
    if (!param) return vst3::kResultFalse;
    id = *param;
    return vst3::kResultTrue;
}

// [SECTION] Main-thread services and the run loop

vst3::Linux::IRunLoop* Wrapper::run_loop() const noexcept {
    return context_loop_ != nullptr ? context_loop_ : frame_loop_;
}

void Wrapper::move_service_timer() noexcept {
    vst3::Linux::IRunLoop* want = run_loop();
    if (want == service_loop_) return;
    if (service_loop_ != nullptr) service_loop_->unregisterTimer(&service_timer_);
    service_loop_ = nullptr;
    if (want != nullptr && want->registerTimer(&service_timer_, SERVICE_PERIOD_MS) == vst3::kResultOk)
        service_loop_ = want;
}

void Wrapper::set_frame_run_loop(vst3::Linux::IRunLoop* loop) noexcept {
    if (loop == frame_loop_) return;
    // Timers and descriptors registered in a frame that goes away go with it.
    if (frame_loop_ != nullptr) {
        std::erase_if(timers_, [&](PluginTimer& t) {
            if (t.loop != frame_loop_) return false;
            t.loop->unregisterTimer(t.link.get());
            return true;
        });
        std::erase_if(fds_, [&](PluginFd& f) {
            if (f.loop != frame_loop_) return false;
            f.loop->unregisterEventHandler(f.link.get());
            return true;
        });
    }
    frame_loop_ = loop;
    move_service_timer();
}

void Wrapper::view_closed(PlugView* view) noexcept {
    if (view_ == view) view_ = nullptr;
}

void Wrapper::deliver_edit(const HostEdit& edit) noexcept {
    if (handler_ == nullptr) return;
    switch (edit.kind) {
        case HostEdit::Kind::Begin:
            handler_->beginEdit(edit.id);
            break;
        case HostEdit::Kind::Perform:
            handler_->performEdit(edit.id, edit.normalized);
            break;
        case HostEdit::Kind::End:
            handler_->endEdit(edit.id);
            break;
    }
}

void Wrapper::service_main_thread() noexcept {
    if (!initialized_ || in_audio_call() || std::this_thread::get_id() != main_thread_) return;
    if (callback_requested_.exchange(false)) plugin_->on_main_thread(plugin_);
    // CLAP lets only an inactive plug-in flush on the main thread; an active one hears of the
    // request at its next block.
    if (!active_ && flush_requested_.exchange(false) && params_ != nullptr) {
        const clap::clap_input_events none{
            nullptr, [](const clap::clap_input_events*) noexcept -> std::uint32_t { return 0; },
            [](const clap::clap_input_events*, std::uint32_t) noexcept -> const clap::clap_event_header* {
                return nullptr;
            }};
        params_->flush(plugin_, &none, &out_events_);
    }
    HostEdit edit;
    while (edits_.pop(edit)) deliver_edit(edit);
    if (restart_requested_.exchange(false) && active_ && handler_ != nullptr)
        handler_->restartComponent(vst3::kLatencyChanged);
}

}  // namespace vst3wrap
