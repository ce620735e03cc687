#pragma once
// The test host's VST3 mode: loads a .vst3 bundle as a Linux VST3 host does and drives the
// first class of its factory.
//
// Threads. The thread that calls `load` is the main thread; setProcessing and process run on a
// second thread (testhost::AudioThread), one call at a time while the main thread waits. The
// component handler records any call that comes from another thread than the main one.
//
// Lifecycle. load: dlopen the bundle's Contents/x86_64-linux/<name>.so, ModuleEntry,
// GetPluginFactory, createInstance(IComponent), initialize with the host context (which offers
// the run loop), the controller (the component itself, or a separate class), setComponentHandler.
// activate: setupProcessing, setActive(true), setProcessing(true). `pump` runs the run loop's due
// timers and serves restart requests (kLatencyChanged and kReloadComponent re-activate).
// The destructor undoes all of it, ending with ModuleExit and dlclose.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/audio_thread.h"
#include "vst3/abi/vst3.h"
#include "vst3/host_objects.h"

namespace vst3host {

struct ClassInfo {
    std::string class_id;        // 32 digits in COM order, as the SDK writes a class id
    std::string class_id_bytes;  // the 16 bytes in memory order, as hex
    std::string category, name, vendor, version, subcategories, sdk_version;
    std::int32_t cardinality = 0;
    std::uint32_t class_flags = 0;
};

struct FactoryInfo {
    std::string vendor, url, email;
    std::int32_t flags = 0;
    std::vector<ClassInfo> classes;
};

struct ParamInfo {
    vst3::ParamID id = 0;
    std::string title, units;
    std::int32_t step_count = 0, flags = 0;
    double default_value = 0;
};

// A parameter point: `sample` is the position in the rendered audio for render(), the offset
// within the block for process().
struct ParamPoint {
    vst3::ParamID id = 0;
    double value = 0;  // normalised
    std::uint64_t sample = 0;
};

class Vst3Host {
  public:
    [[nodiscard]] static std::expected<std::unique_ptr<Vst3Host>, std::string> load(
        const std::filesystem::path& bundle);
    ~Vst3Host();
    Vst3Host(const Vst3Host&) = delete;
    Vst3Host& operator=(const Vst3Host&) = delete;

    // The library inside a bundle: <bundle>/Contents/x86_64-linux/<bundle name>.so.
    [[nodiscard]] static std::filesystem::path library_of(const std::filesystem::path& bundle);

    [[nodiscard]] const FactoryInfo& factory_info() const noexcept { return factory_info_; }
    [[nodiscard]] vst3::IPluginFactory* factory() const noexcept { return factory_; }
    [[nodiscard]] vst3::IComponent* component() const noexcept { return component_; }
    [[nodiscard]] vst3::IAudioProcessor* processor() const noexcept { return processor_; }
    [[nodiscard]] vst3::IEditController* controller() const noexcept { return controller_; }
    [[nodiscard]] ComponentHandler& handler() noexcept { return handler_; }
    [[nodiscard]] RunLoop& run_loop() noexcept { return loop_; }

    [[nodiscard]] std::vector<ParamInfo> params() const;
    // By decimal id or title.
    [[nodiscard]] std::optional<ParamInfo> find_param(std::string_view id_or_title) const;
    // Channel counts of the audio buses, in bus order.
    [[nodiscard]] std::vector<std::int32_t> bus_channels(vst3::BusDirection dir) const;

    // [main-thread & !active]
    std::expected<void, std::string> activate(double sample_rate, std::uint32_t max_block,
                                              bool offline = false);
    void deactivate();
    [[nodiscard]] bool active() const noexcept { return active_; }
    [[nodiscard]] double sample_rate() const noexcept { return setup_.sampleRate; }
    [[nodiscard]] std::uint32_t max_block() const noexcept {
        return static_cast<std::uint32_t>(setup_.maxSamplesPerBlock);
    }

    // One block on the audio thread: `main_in` feeds the main input bus (other inputs silent),
    // `main_out` receives the main output bus; points are offsets within this block.
    // [main-thread & active]
    std::expected<void, std::string> process(std::span<const std::vector<float>> main_in,
                                             std::span<std::vector<float>> main_out, std::uint32_t frames,
                                             std::span<const ParamPoint> points,
                                             std::span<const vst3::Event> events = {});
    // Events the plug-in put on its event output in the last block.
    [[nodiscard]] const EventList& output_events() const noexcept { return out_events_; }

    // State through the component; chunk > 0 limits each stream call. [main-thread]
    std::expected<std::vector<std::uint8_t>, std::string> save_state(std::size_t chunk = 0);
    std::expected<void, std::string> load_state(std::span<const std::uint8_t> bytes, std::size_t chunk = 0);

    // Runs due timers and serves restart requests. [main-thread]
    std::expected<void, std::string> pump();
    [[nodiscard]] int reactivations() const noexcept { return reactivations_; }

  private:
    Vst3Host() = default;
    std::expected<void, std::string> start_processing();

    void* library_ = nullptr;
    bool (*module_exit_)() = nullptr;
    vst3::IPluginFactory* factory_ = nullptr;
    FactoryInfo factory_info_;
    RunLoop loop_;
    HostContext context_{&loop_};
    ComponentHandler handler_;
    vst3::IComponent* component_ = nullptr;
    vst3::IAudioProcessor* processor_ = nullptr;
    vst3::IEditController* controller_ = nullptr;
    bool separate_controller_ = false;
    testhost::AudioThread audio_thread_;

    vst3::ProcessSetup setup_{vst3::kRealtime, vst3::kSample32, 0, 0.0};
    bool active_ = false;
    int reactivations_ = 0;
    std::size_t restarts_served_ = 0;
    std::vector<std::int32_t> in_channels_, out_channels_;
    std::vector<std::vector<float>> in_memory_, out_memory_;  // per channel, one block
    std::vector<std::vector<float*>> in_pointers_, out_pointers_;
    std::vector<vst3::AudioBusBuffers> in_buses_, out_buses_;
    ParameterChanges changes_;
    EventList in_events_, out_events_;
    vst3::ProcessContext context_block_{};
    std::int64_t position_ = 0;
};

// Renders `input` through an active host, block by block, sending each point in the block that
// holds its sample and pumping after every block; the main output's channels. Fails on a
// process error or a non-finite sample. [main-thread & active]
std::expected<testhost::Audio, std::string> render(Vst3Host& host, const testhost::Audio& input,
                                                   std::uint64_t frames, std::span<const ParamPoint> points);

}  // namespace vst3host
