#pragma once
// The test host: loads a built .clap as a host does and drives one plug-in from it.
//
// Threads. The thread that calls `PluginHost::load` is the main thread. start_processing,
// process, stop_processing, reset and (while active) params.flush run on a second thread,
// the audio thread (host/audio_thread.h), one call at a time while the main thread waits, or,
// while a stream runs, block after block beside the main thread. The host answers
// "clap.thread-check" truthfully for both, and records every call the plug-in makes into the
// host from a thread, or in a lifecycle stage, its contract does not allow.
//
// Lifecycle. load: dlopen, clap_entry, init(path), plug-in factory, create_plugin, init.
// activate: plugin.activate on the main thread, then start_processing on the audio thread.
// deactivate: the reverse. The destructor deactivates, destroys, calls deinit and dlcloses.
// Requests the plug-in makes (restart, callback) are served by `pump`, which the render loop
// calls after every block.
//
// Index
// - Records: parameter, port and configuration info as plain values
// - PluginHost

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clap/clap.h"
#include "host/audio_thread.h"
#include "host/event_lists.h"

namespace testhost {

// [SECTION] Records

struct ParamInfo {
    std::uint32_t index = 0;
    clap::clap_id id = clap::INVALID_ID;
    std::uint32_t flags = 0;
    void* cookie = nullptr;
    std::string name, module;
    double min = 0, max = 0, default_value = 0;
};

struct AudioPortInfo {
    clap::clap_id id = clap::INVALID_ID;
    std::string name;
    std::uint32_t flags = 0, channel_count = 0;
    std::string port_type;  // empty when the plug-in gave none
    clap::clap_id in_place_pair = clap::INVALID_ID;
};

struct PortsConfigInfo {
    clap::clap_id id = clap::INVALID_ID;
    std::string name;
    std::uint32_t input_port_count = 0, output_port_count = 0;
    bool has_main_input = false, has_main_output = false;
    std::uint32_t main_input_channel_count = 0, main_output_channel_count = 0;
    std::string main_input_port_type, main_output_port_type;
};

struct NotePortInfo {
    clap::clap_id id = clap::INVALID_ID;
    std::string name;
    std::uint32_t supported_dialects = 0, preferred_dialect = 0;
};

// A parameter change sent as a param-value event: `sample` is the position in the rendered
// audio for render(), the offset within the block for PluginHost::process.
struct ParamChange {
    clap::clap_id id = clap::INVALID_ID;
    double value = 0;
    std::uint64_t sample = 0;
};

// A note-on or note-off on the note input, at `sample` within the block.
struct NoteChange {
    bool on = true;
    std::int16_t key = 60;
    double velocity = 1.0;
    std::uint32_t sample = 0;
    std::int16_t channel = 0;  // 0..15
};

// A MIDI 1.0 message of three bytes on the note input, at `sample` within the block.
struct MidiChange {
    std::array<std::uint8_t, 3> bytes{};
    std::uint32_t sample = 0;
};

// Host calls the plug-in made, counted.
enum class HostCall : std::uint8_t {
    RequestRestart,
    RequestProcess,
    RequestCallback,
    LatencyChanged,
    TailChanged,
    ParamsRescan,
    ParamsClear,
    ParamsRequestFlush,
    StateMarkDirty,
    AudioPortsRescan,
    AudioPortsConfigRescan,
    NotePortsRescan,
    RemoteControlsChanged,
    RemoteControlsSuggestPage,
    TimerRegister,
    TimerUnregister,
    Count,
};

struct LogLine {
    clap::clap_log_severity severity;
    std::string text;
};

// [SECTION] PluginHost

class PluginHost {
  public:
    // Loads file and creates the plug-in with plugin_id, or the first one when empty. Without
    // `fd_loop` the host offers no posix-fd-support, only its timer. [main-thread]
    static std::expected<std::unique_ptr<PluginHost>, std::string> load(const std::filesystem::path& file,
                                                                        std::string_view plugin_id = {},
                                                                        bool fd_loop = true);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // All descriptors the library's factory lists, and the one in use.
    [[nodiscard]] const std::vector<const clap::clap_plugin_descriptor*>& descriptors() const noexcept {
        return descriptors_;
    }
    [[nodiscard]] const clap::clap_plugin_descriptor& descriptor() const noexcept { return *plugin_->desc; }
    [[nodiscard]] const clap::clap_plugin& plugin() const noexcept { return *plugin_; }

    // Queries; empty when the plug-in lacks the extension. [main-thread]
    [[nodiscard]] std::vector<ParamInfo> params() const;
    [[nodiscard]] std::optional<double> param_value(clap::clap_id id) const;
    [[nodiscard]] std::optional<std::string> value_to_text(clap::clap_id id, double value) const;
    [[nodiscard]] std::optional<double> text_to_value(clap::clap_id id, std::string_view text) const;
    [[nodiscard]] std::vector<AudioPortInfo> audio_ports(bool is_input) const;
    [[nodiscard]] std::vector<PortsConfigInfo> ports_configs() const;
    [[nodiscard]] std::vector<NotePortInfo> note_ports(bool is_input) const;
    [[nodiscard]] std::optional<std::uint32_t> latency() const;  // needs active
    [[nodiscard]] std::optional<std::uint32_t> tail() const;     // needs active
    // A reading the plug-in publishes for its editor, through our readings extension
    // (framework/readings_extension.h); none without the extension or the name.
    [[nodiscard]] std::optional<double> reading(std::string_view name) const;

    // Parameter by decimal CLAP id, name or module path, in that order. [main-thread]
    [[nodiscard]] std::optional<ParamInfo> find_param(std::string_view id_or_name) const;

    // Selects the index-th audio port configuration. [main-thread & !active]
    std::expected<void, std::string> select_config(std::uint32_t index);
    // Sets offline (true) or realtime rendering; false when the plug-in lacks the extension.
    bool set_render_offline(bool offline);

    // activate(rate, 1, max_frames) then start_processing. [main-thread & !active]
    std::expected<void, std::string> activate(double sample_rate, std::uint32_t max_frames);
    // stop_processing then deactivate. [main-thread]
    void deactivate();
    [[nodiscard]] bool active() const noexcept { return stage_ == Stage::Active; }
    // Between start_processing and stop_processing. [audio-thread]
    [[nodiscard]] bool processing() const noexcept { return processing_; }
    [[nodiscard]] double sample_rate() const noexcept { return sample_rate_; }
    [[nodiscard]] std::uint32_t max_frames() const noexcept { return max_frames_; }

    // One block on the audio thread, with the transport below. inputs/outputs hold one buffer per
    // port, in port order. Changes, notes and MIDI are each sorted by their offset in this block;
    // the plug-in gets them merged in time order. [main-thread & active & no stream running]
    std::expected<clap::clap_process_status, std::string> process(std::span<clap::clap_audio_buffer> inputs,
                                                                  std::span<clap::clap_audio_buffer> outputs,
                                                                  std::uint32_t frames,
                                                                  std::span<const ParamChange> changes,
                                                                  std::span<const NoteChange> notes = {},
                                                                  std::span<const MidiChange> midi = {});
    // The same, from the audio thread itself: a stream's block. Allocates only to say what
    // failed. [audio-thread & processing]
    std::expected<clap::clap_process_status, std::string> process_here(
        std::span<clap::clap_audio_buffer> inputs, std::span<clap::clap_audio_buffer> outputs,
        std::uint32_t frames, std::span<const ParamChange> changes, std::span<const NoteChange> notes = {},
        std::span<const MidiChange> midi = {});
    // Thread CPU time spent inside the plug-in's process calls since activation, in seconds:
    // what a benchmark of the plug-in reads, the host's own work left out. [main-thread & no stream]
    [[nodiscard]] double process_cpu_seconds() const noexcept { return process_cpu_seconds_; }
    // Calls `block` on the audio thread, block after block while the plug-in is processing, until
    // stop_stream; each call returns when it wants the next. The plug-in's other audio-thread
    // calls (a restart's, a flush's) go between two blocks. [main-thread]
    void start_stream(std::function<AudioThread::Clock::time_point()> block);
    void stop_stream() { audio_thread_.stop_stream(); }

    // The transport each block reports, from the next block on: its tempo (BPM) and whether it
    // plays. While it plays the song position moves on with the blocks; stopped, it stays where
    // it is. A fresh host plays at 120 BPM. [thread-safe]
    void set_transport(double tempo, bool playing) noexcept {
        tempo_ = tempo;
        playing_ = playing;
    }
    // Samples of song the transport has moved on since activation. [audio-thread, or main-thread
    // while no stream runs]
    [[nodiscard]] std::int64_t song_position() const noexcept { return song_position_; }
    // Sends parameter changes outside processing through params.flush. [main-thread]
    std::expected<void, std::string> flush(std::span<const ParamChange> changes);
    // Runs job on the audio thread between plug-in calls, for tests that watch that thread.
    // [main-thread]
    void run_on_audio_thread(const std::function<void()>& job) { audio_thread_.run(job); }
    // Events the plug-in pushed in the last process or flush call.
    [[nodiscard]] const OutputEvents& output_events() const noexcept { return out_events_; }

    // State through the plug-in's state extension; chunk > 0 limits each stream call to that
    // many bytes. [main-thread]
    std::expected<std::vector<std::uint8_t>, std::string> save_state(std::size_t chunk = 0);
    std::expected<void, std::string> load_state(std::span<const std::uint8_t> bytes, std::size_t chunk = 0);

    // Serves what the plug-in asked for: on_main_thread, a restart (deactivate and activate
    // again with the same settings) and due timers. [main-thread]
    std::expected<void, std::string> pump();

    // The fd loop: the fds the plug-in registered, and the call for one that became ready.
    // [main-thread]
    [[nodiscard]] std::vector<int> watched_fds() const;
    void serve_fd(int fd, clap::clap_posix_fd_flags flags);
    // Milliseconds until the next timer is due (0 when one is); none without timers.
    [[nodiscard]] std::optional<std::int64_t> next_timer_ms() const;

    [[nodiscard]] std::uint32_t calls(HostCall call) const noexcept {
        return counts_[static_cast<std::size_t>(call)].load();
    }
    [[nodiscard]] std::vector<LogLine> log() const;
    // Protocol violations the plug-in committed against the host, as sentences.
    [[nodiscard]] std::vector<std::string> misbehaviour() const;

  private:
    enum class Stage : std::uint8_t { Created, Initialised, Activating, Active };
    struct Timer {
        clap::clap_id id;
        std::uint32_t period_ms;
        std::int64_t due_ms;
    };
    PluginHost();
    template <typename T>
    const T* extension(const char* id) const;
    void count(HostCall call) noexcept { counts_[static_cast<std::size_t>(call)].fetch_add(1); }
    void note_misbehaviour(std::string what);
    void expect_main_thread(std::string_view call);
    void expect_audio_thread(std::string_view call);
    static PluginHost& self(const clap::clap_host* host);
    static const void* host_get_extension(const clap::clap_host* host, const char* id);

    void* library_ = nullptr;
    const clap::clap_plugin_entry* entry_ = nullptr;
    bool entry_initialised_ = false;
    std::vector<const clap::clap_plugin_descriptor*> descriptors_;
    const clap::clap_plugin* plugin_ = nullptr;
    std::string path_;
    clap::clap_host host_{};
    AudioThread audio_thread_;
    std::thread::id main_thread_;

    std::atomic<Stage> stage_{Stage::Created};
    double sample_rate_ = 0;
    std::uint32_t max_frames_ = 0;
    std::int64_t steady_time_ = 0;
    double process_cpu_seconds_ = 0.0;
    bool processing_ = false;         // audio thread only
    std::int64_t song_position_ = 0;  // samples; audio thread only
    std::atomic<double> tempo_{120.0};
    std::atomic<bool> playing_{true};
    InputEvents in_events_;
    OutputEvents out_events_;

    std::array<std::atomic<std::uint32_t>, static_cast<std::size_t>(HostCall::Count)> counts_{};
    std::atomic<bool> restart_requested_{false}, callback_requested_{false}, flush_requested_{false};
    std::vector<Timer> timers_;
    bool fd_loop_ = true;
    std::vector<std::pair<int, clap::clap_posix_fd_flags>> fds_;
    clap::clap_id next_timer_id_ = 1;
    mutable std::mutex record_mutex_;  // guards log_ and misbehaviour_: the plug-in may log from any thread
    std::vector<LogLine> log_;
    std::vector<std::string> misbehaviour_;
};

}  // namespace testhost
