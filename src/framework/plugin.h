#pragma once
// The plug-in interface of the framework: what a plug-in type supplies and which calls the
// host adapter makes, on which thread, in which order.
//
// Order of calls for one instance (main thread unless said):
//   1. construction (default constructor), then `param_list()` and `create_editor()` once each;
//   2. activation: `initialize(layout, config, init)`; the instance is active when it returns true;
//   3. start of processing and the host's reset request: `reset()` [audio-thread];
//   4. `process(...)` once per piece of a host block [audio-thread];
//   5. state load: `load_state`; when it succeeds on an active instance, `initialize` with the
//      activation's configuration, then `reset`, run again; when that `initialize` fails (or
//      throws), the load reports failure, the host is asked to restart the instance, and
//      `process` is not called (the host hears silence) until the next activation;
//   6. deactivation; 7. destruction.
// The adapter never runs a main-thread call of this list while `process` runs: the instance
// is held exclusively around each call (process skips a block, writing silence, while the main
// thread holds it). An exception from a call of this list fails that call only (activation or
// load reports false); the instance stays usable.
// Flush-to-zero is set around `reset` and `process` (ScopedFlushToZero).
//
// Index
// - [SECTION] Descriptor and ports
// - [SECTION] Activation
// - [SECTION] Host services and editor
// - [SECTION] Plugin

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/param_list.h"
#include "framework/persisted.h"
#include "framework/process_context.h"
#include "framework/state_limit.h"

namespace fw {

class TaskExecutor;

// [SECTION] Descriptor and ports

// Built once per process from the plug-in type's static `descriptor()`. Texts hold no NUL.
struct PluginDescriptor {
    std::string id;  // reverse domain: "com.vendor.product"
    std::string name;
    std::string vendor;
    std::string url;
    std::string manual_url;   // may be empty
    std::string support_url;  // may be empty
    std::string version;
    std::string description;
    std::vector<std::string> features;  // CLAP feature words, main kind first
};

// One audio port; an empty name takes the framework's default ("Input", "Aux Output 2", ...).
struct AudioPort {
    std::string name;
    std::uint32_t channels = 2;
};

// One audio port configuration the host may choose; its position in the list is its id.
// A main port with 0 channels does not exist.
struct AudioPortConfig {
    std::string name;  // empty: "<in> in, <out> out" with the channel counts
    AudioPort main_input;
    AudioPort main_output;
    std::vector<AudioPort> aux_inputs;
    std::vector<AudioPort> aux_outputs;
};

enum NoteDialect : std::uint32_t { NOTE_DIALECT_CLAP = 1, NOTE_DIALECT_MIDI = 2 };

struct NotePort {
    std::string name;
    std::uint32_t dialects = NOTE_DIALECT_CLAP | NOTE_DIALECT_MIDI;
    NoteDialect preferred = NOTE_DIALECT_CLAP;
};

// At most one note port each way (id 0).
struct NotePorts {
    std::optional<NotePort> input;
    std::optional<NotePort> output;
};

// [SECTION] Activation

// The configuration the host selected: the plug-in reads what it needs.
using AudioLayout = AudioPortConfig;

enum class ProcessMode : std::uint8_t { Realtime, Offline };

struct BufferConfig {
    float sample_rate = 48000.0f;
    std::optional<std::uint32_t> min_block;
    std::uint32_t max_block = 0;
    // Offline when the host's last render-mode request before this activation asked for it.
    ProcessMode process_mode = ProcessMode::Realtime;
};

// What `process` returns for one piece.
struct ProcessStatus {
    enum class Kind : std::uint8_t { Normal, Tail, KeepAlive };
    Kind kind = Kind::Normal;
    std::uint32_t tail = 0;  // samples, for Tail

    static constexpr ProcessStatus normal() noexcept { return {}; }
    static constexpr ProcessStatus tail_of(std::uint32_t samples) noexcept { return {Kind::Tail, samples}; }
    static constexpr ProcessStatus keep_alive() noexcept { return {Kind::KeepAlive, 0}; }
};

// [SECTION] Host services and editor

enum class LogSeverity : std::uint8_t { Debug, Info, Warning, Error };

// The host's thread check and log, with fallbacks when the host offers neither.
class HostServices {
  public:
    virtual ~HostServices() = default;
    // The host's answer; without the host's thread-check, the thread that initialised the
    // instance counts as main and the one in process as audio. [thread-safe]
    [[nodiscard]] virtual bool is_main_thread() const noexcept = 0;
    [[nodiscard]] virtual bool is_audio_thread() const noexcept = 0;
    // To the host's log; dropped without one. Never from the audio thread. [main-thread]
    virtual void log(LogSeverity severity, std::string_view message) const noexcept = 0;
};

// What an editor may ask of the framework. [main-thread unless said]
class EditorHost : public HostServices {
  public:
    // A user gesture on parameter `index` (position in the parameter list): begin, any number
    // of normalised values, end. The value is set at once; the host hears of it at the next
    // process or flush. Values beyond the queue's room are set but not told to the host.
    virtual void begin_gesture(std::uint32_t index) noexcept = 0;
    virtual void set_parameter(std::uint32_t index, float normalized) noexcept = 0;
    virtual void end_gesture(std::uint32_t index) noexcept = 0;
    // Asks the host to resize the embedded window; false when it refuses.
    virtual bool request_resize(std::uint32_t width, std::uint32_t height) noexcept = 0;
    // The background task thread of the instance, started on first use (throws when the
    // thread cannot start).
    [[nodiscard]] virtual TaskExecutor& tasks() = 0;
};

// An editor embedded in the host's X11 window. Made once per instance, right after
// construction; the host opens and closes its window any number of times. [main-thread]
class Editor {
  public:
    virtual ~Editor() = default;
    // Size in physical pixels.
    [[nodiscard]] virtual std::uint32_t width() const noexcept = 0;
    [[nodiscard]] virtual std::uint32_t height() const noexcept = 0;
    // False when the editor takes its scale from the system.
    virtual bool set_scale(double scale) noexcept = 0;
    [[nodiscard]] virtual bool can_resize() const noexcept = 0;
    // Takes the size the host proposes, or the nearest it accepts; false when not resizable.
    virtual bool set_size(std::uint32_t width, std::uint32_t height) noexcept = 0;
    // Opens the window as a child of the host's X11 window; false when that fails.
    virtual bool open(unsigned long parent_x11_window) noexcept = 0;
    virtual void close() noexcept = 0;
    virtual bool show() noexcept = 0;
    virtual bool hide() noexcept = 0;
    // Period of `on_timer` while open, in ms; 0 for none.
    [[nodiscard]] virtual std::uint32_t timer_period_ms() const noexcept = 0;
    virtual void on_timer() noexcept = 0;
    // File descriptors the host's fd loop watches for reading while the window is open; a
    // host with such a loop calls `on_fd` instead of `on_timer`. Empty: timer only.
    [[nodiscard]] virtual std::span<const int> watched_fds() const noexcept { return {}; }
    virtual void on_fd(int /*fd*/) noexcept {}
};

// [SECTION] Plugin

struct PluginOptions {
    // True: the adapter cuts blocks at every parameter value event, so a change takes effect
    // at its sample. False: only at transport events; parameter changes that fall inside a
    // piece are applied before it.
    bool sample_accurate_automation = false;
};

// Given to `initialize`. [main-thread]
class InitContext {
  public:
    InitContext(LatencyReport& latency, const HostServices& host) noexcept : latency_(latency), host_(host) {}
    // The latency of the activated instance, in samples.
    void set_latency(std::uint32_t samples) noexcept { latency_.exchange(samples); }
    [[nodiscard]] const HostServices& host() const noexcept { return host_; }

  private:
    LatencyReport& latency_;
    const HostServices& host_;
};

// A plug-in type derives from Plugin, is default-constructible (construction runs on the main
// thread) and has `static PluginDescriptor descriptor();`.
class Plugin {
  public:
    virtual ~Plugin() = default;

    // Constants of the type. [main-thread]
    [[nodiscard]] virtual std::span<const AudioPortConfig> audio_port_configs() const noexcept = 0;
    [[nodiscard]] virtual NotePorts note_ports() const { return {}; }
    [[nodiscard]] virtual PluginOptions options() const noexcept { return {}; }

    // The host parameters in host order; asked once, right after construction. The entries
    // point into the plug-in, which keeps them alive. [main-thread]
    [[nodiscard]] virtual ParamList param_list() = 0;
    // The persisted non-parameter fields, for state writers and readers. [main-thread]
    [[nodiscard]] virtual std::vector<PersistedField*> persisted_fields() { return {}; }
    // The editor, or none; asked once, right after `param_list`. [main-thread]
    [[nodiscard]] virtual std::unique_ptr<Editor> create_editor(EditorHost&) { return nullptr; }

    // Prepares for processing; true when active. May allocate. [main-thread]
    virtual bool initialize(const AudioLayout& layout, const BufferConfig& config, InitContext& init) = 0;
    // Clears what a fresh activation clears. [audio-thread, or main-thread after a state load]
    virtual void reset() noexcept {}
    // One piece of a block, in place on `main` (the main output's channels, holding the main
    // input). Never allocates, waits or logs. [audio-thread]
    virtual ProcessStatus process(const Buffer& main, const AuxBuffers& aux,
                                  ProcessContext& context) noexcept = 0;

    // Called after `process` asked for it (`LatencyReport::request_main_thread`), possibly while
    // another `process` runs. [main-thread]
    virtual void on_main_thread() noexcept {}

    // The whole state as bytes. [main-thread]
    [[nodiscard]] virtual std::vector<std::uint8_t> save_state() = 0;
    // Replaces the state with `bytes` (at most MAX_STATE_BYTES); false, and nothing changed, when
    // it is refused. [main-thread]
    [[nodiscard]] virtual bool load_state(std::span<const std::uint8_t> bytes) = 0;

    // A reading the plug-in publishes for its editor, by name, as the editor reads it (NaN while
    // it has none); nothing for a name it does not publish. Hosts ask through the readings
    // extension (framework/readings_extension.h). [main-thread]
    [[nodiscard]] virtual std::optional<double> reading(std::string_view /*name*/) const noexcept {
        return std::nullopt;
    }
};

}  // namespace fw
