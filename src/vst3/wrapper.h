#pragma once
// The VST3 object of one plug-in instance: component, audio processor, edit controller, MIDI
// mapping and process-context requirements in one object (the component is its own controller),
// driving one CLAP plug-in through its CLAP tables only. The wrapper is the CLAP plug-in's host.
//
// Threads, as VST3 defines them: everything runs on the host's main thread except process (and
// setProcessing, which a host may call from either thread). The CLAP plug-in's start_processing
// runs lazily in the first process call of a run; its thread check answers "audio" inside
// process and setProcessing, "main" on the thread that created the instance.
//
// Main-thread services (the plug-in's on_main_thread and restart requests, flushes, and edits
// and gestures it reports to the host) run from a timer in the host's run loop: the one the host
// context offers, else the editor frame's while the editor is open; without either they run at
// the next activation change or state call. A restart request reaches the host as
// restartComponent(kLatencyChanged), the flag on which VST3 hosts deactivate and re-activate.
//
// Parameters: see param_table.h. Values cross as normalised VST3 values; each automation point
// becomes a CLAP parameter event at its sample. setParamNormalized, which VST3 meant for display
// only, is applied too (the plug-in is the only store of values): at once while inactive, at the
// next block while active.
//
// Index
// - [SECTION] Object and identity
// - [SECTION] Component
// - [SECTION] Audio processor
// - [SECTION] Edit controller
// - [SECTION] For the view
// - [SECTION] State of the instance

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clap/clap.h"
#include "vst3/abi/vst3.h"
#include "vst3/clap_module.h"
#include "vst3/param_table.h"
#include "vst3/process_bridge.h"
#include "vst3/run_loop_links.h"
#include "vst3/spsc_ring.h"

namespace vst3wrap {

class PlugView;

// IComponent and IEditController both declare setState/getState: these split them.
class ComponentPart : public vst3::IComponent {
  public:
    vst3::tresult setState(vst3::IBStream* state) final { return component_set_state(state); }
    vst3::tresult getState(vst3::IBStream* state) final { return component_get_state(state); }
    virtual vst3::tresult component_set_state(vst3::IBStream* state) = 0;
    virtual vst3::tresult component_get_state(vst3::IBStream* state) = 0;
};

class ControllerPart : public vst3::IEditController {
  public:
    vst3::tresult setState(vst3::IBStream* state) final { return controller_set_state(state); }
    vst3::tresult getState(vst3::IBStream* state) final { return controller_get_state(state); }
    virtual vst3::tresult controller_set_state(vst3::IBStream* state) = 0;
    virtual vst3::tresult controller_get_state(vst3::IBStream* state) = 0;
};

class Wrapper final : public ComponentPart,
                      public ControllerPart,
                      public vst3::IAudioProcessor,
                      public vst3::IMidiMapping,
                      public vst3::IProcessContextRequirements {
  public:
    // The instance of `descriptor`; the CLAP plug-in is created in initialize. [main-thread]
    Wrapper(const ClapModule& module, const clap::clap_plugin_descriptor& descriptor);
    Wrapper(const Wrapper&) = delete;
    Wrapper& operator=(const Wrapper&) = delete;

    // [SECTION] Object and identity
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;
    vst3::tresult initialize(vst3::FUnknown* context) override;
    vst3::tresult terminate() override;

    // [SECTION] Component
    vst3::tresult getControllerClassId(vst3::TUID classId) override;
    vst3::tresult setIoMode(vst3::IoMode mode) override;
    vst3::int32 getBusCount(vst3::MediaType type, vst3::BusDirection dir) override;
    vst3::tresult getBusInfo(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                             vst3::BusInfo& bus) override;
    vst3::tresult getRoutingInfo(vst3::RoutingInfo& inInfo, vst3::RoutingInfo& outInfo) override;
    vst3::tresult activateBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                              vst3::TBool state) override;
    vst3::tresult setActive(vst3::TBool state) override;
    vst3::tresult component_set_state(vst3::IBStream* state) override;
    vst3::tresult component_get_state(vst3::IBStream* state) override;

    // [SECTION] Audio processor
    vst3::tresult setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                     vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
    vst3::tresult getBusArrangement(vst3::BusDirection dir, vst3::int32 index,
                                    vst3::SpeakerArrangement& arr) override;
    vst3::tresult canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
    vst3::uint32 getLatencySamples() override;
    vst3::tresult setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult setProcessing(vst3::TBool state) override;
    vst3::tresult process(vst3::ProcessData& data) override;
    vst3::uint32 getTailSamples() override;
    vst3::uint32 getProcessContextRequirements() override;

    // [SECTION] Edit controller
    vst3::tresult setComponentState(vst3::IBStream* state) override;
    vst3::tresult controller_set_state(vst3::IBStream* state) override;
    vst3::tresult controller_get_state(vst3::IBStream* state) override;
    vst3::int32 getParameterCount() override;
    vst3::tresult getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo& info) override;
    vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                        vst3::String128 string) override;
    vst3::tresult getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                        vst3::ParamValue& valueNormalized) override;
    vst3::ParamValue normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::ParamValue plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
    vst3::ParamValue getParamNormalized(vst3::ParamID id) override;
    vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* createView(vst3::FIDString name) override;
    vst3::tresult getMidiControllerAssignment(vst3::int32 busIndex, vst3::int16 channel,
                                              vst3::CtrlNumber midiControllerNumber,
                                              vst3::ParamID& id) override;

    // [SECTION] For the view [main-thread]
    [[nodiscard]] const clap::clap_plugin* plugin() const noexcept { return plugin_; }
    [[nodiscard]] const clap::clap_plugin_gui* gui() const noexcept { return gui_; }
    // The frame's run loop while a view is attached (null when it closes).
    void set_frame_run_loop(vst3::Linux::IRunLoop* loop) noexcept;
    void view_opened(PlugView* view) noexcept { view_ = view; }
    void view_closed(PlugView* view) noexcept;
    // Runs the main-thread services now.
    void service_main_thread() noexcept;

  private:
    ~Wrapper();

    // [SECTION] State of the instance
    struct HostEdit {
        enum class Kind : std::uint8_t { Begin, Perform, End };
        Kind kind = Kind::Perform;
        vst3::ParamID id = 0;
        double normalized = 0;
    };
    struct PendingValue {
        clap::clap_id id = 0;
        void* cookie = nullptr;
        double plain = 0;
    };
    struct PluginTimer {
        clap::clap_id id = 0;
        std::unique_ptr<TimerLink> link;
        vst3::Linux::IRunLoop* loop = nullptr;
    };
    struct PluginFd {
        int fd = -1;
        std::uint32_t flags = 0;
        std::unique_ptr<FdLink> link;
        vst3::Linux::IRunLoop* loop = nullptr;
    };

    template <typename T>
    const T* plugin_extension(const char* id) const noexcept;
    void read_ports() noexcept;
    bool select_config_for(std::span<const vst3::SpeakerArrangement> ins,
                           std::span<const vst3::SpeakerArrangement> outs, bool& exact) noexcept;
    bool port_info(bool input, std::uint32_t index, clap::clap_audio_port_info& info) const noexcept;
    void stop_processing_if_started() noexcept;
    void add_block_events(const vst3::ProcessData& data) noexcept;
    void push_output_event(const clap::clap_event_header* event) noexcept;
    void deliver_edit(const HostEdit& edit) noexcept;
    [[nodiscard]] vst3::Linux::IRunLoop* run_loop() const noexcept;
    void move_service_timer() noexcept;
    void move_plugin_timers() noexcept;
    static Wrapper& of(const clap::clap_host* host) noexcept;
    [[nodiscard]] bool in_audio_call() const noexcept {
        return audio_thread_.load() == std::this_thread::get_id();
    }
    static const void* host_extension(const clap::clap_host* host, const char* id) noexcept;

    std::atomic<vst3::uint32> refs_{1};
    const ClapModule& module_;
    const clap::clap_plugin_descriptor& descriptor_;
    std::thread::id main_thread_;
    std::atomic<std::thread::id> audio_thread_{};  // the thread inside a processing call, if any
    std::string host_name_;
    clap::clap_host host_{};
    clap::clap_output_events out_events_{};
    const clap::clap_plugin* plugin_ = nullptr;
    bool initialized_ = false;

    // Plug-in extensions, looked up once after init.
    const clap::clap_plugin_params* params_ = nullptr;
    const clap::clap_plugin_state* state_ = nullptr;
    const clap::clap_plugin_audio_ports* audio_ports_ = nullptr;
    const clap::clap_plugin_audio_ports_config* ports_config_ = nullptr;
    const clap::clap_plugin_note_ports* note_ports_ = nullptr;
    const clap::clap_plugin_latency* latency_ = nullptr;
    const clap::clap_plugin_tail* tail_ = nullptr;
    const clap::clap_plugin_render* render_ = nullptr;
    const clap::clap_plugin_gui* gui_ = nullptr;
    const clap::clap_plugin_timer_support* timer_ = nullptr;
    const clap::clap_plugin_posix_fd_support* posix_fd_ = nullptr;

    ParamTable table_;
    std::vector<double> controller_values_;  // the hidden MIDI controller parameters
    PortLayout ports_;
    bool note_input_ = false, note_output_ = false;
    bool note_input_clap_ = false;  // the input takes CLAP notes (else MIDI bytes)

    // Activation.
    vst3::ProcessSetup setup_{vst3::kRealtime, vst3::kSample32, 1024, 44100.0};
    bool active_ = false;
    std::atomic<bool> processing_started_{false};
    ProcessBridge bridge_;
    vst3::IEventList* block_output_events_ = nullptr;  // the host's list during process

    // Hand-overs between the threads.
    SpscRing<HostEdit, 4096> edits_;        // audio (or main) -> main: edits the plug-in reports
    SpscRing<PendingValue, 1024> pending_;  // main -> audio: setParamNormalized while active
    std::atomic<bool> restart_requested_{false};
    std::atomic<bool> callback_requested_{false};
    std::atomic<bool> flush_requested_{false};

    // Host objects.
    vst3::IComponentHandler* handler_ = nullptr;     // referenced
    vst3::Linux::IRunLoop* context_loop_ = nullptr;  // referenced; the host context's, if any
    vst3::Linux::IRunLoop* frame_loop_ = nullptr;    // the open view's frame, not referenced
    TimerLink service_timer_;
    vst3::Linux::IRunLoop* service_loop_ = nullptr;  // where service_timer_ is registered
    std::vector<PluginTimer> timers_;
    std::vector<PluginFd> fds_;
    clap::clap_id next_timer_id_ = 1;
    PlugView* view_ = nullptr;
};

}  // namespace vst3wrap
