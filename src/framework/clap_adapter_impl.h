#pragma once
// The object behind every clap_plugin the framework hands a host, shared by the files that
// implement it: clap_adapter.cpp (the object and its lifecycle), clap_process.cpp,
// clap_events.cpp, clap_gestures.cpp and one file per group of extensions (clap_ports.cpp,
// clap_params.cpp, clap_state.cpp, clap_latency.cpp, clap_gui.cpp, clap_readings.cpp), with the
// host's services in clap_host_services.cpp. Each file opens with the threads its calls run on.
// Internal to the framework: callers use framework/clap_adapter.h.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "clap/ext/audio_ports.h"
#include "clap/ext/audio_ports_config.h"
#include "clap/ext/gui.h"
#include "clap/ext/latency.h"
#include "clap/ext/log.h"
#include "clap/ext/note_ports.h"
#include "clap/ext/params.h"
#include "clap/ext/posix_fd_support.h"
#include "clap/ext/remote_controls.h"
#include "clap/ext/render.h"
#include "clap/ext/state.h"
#include "clap/ext/tail.h"
#include "clap/ext/thread_check.h"
#include "clap/ext/timer_support.h"
#include "framework/clap_adapter.h"
#include "framework/gesture_queue.h"
#include "framework/instance_hold.h"
#include "framework/plugin.h"
#include "framework/readings_extension.h"

namespace fw::detail {

// One instance as the host sees it: the clap_plugin object, the plug-in it wraps, and what
// the host's calls share between them. Each group of members is implemented in the file named
// beside it.
class Adapter final : public EditorHost {
  public:
    Adapter(const clap::clap_host* host, const clap::clap_plugin_descriptor* descriptor,
            std::unique_ptr<Plugin> plugin);
    ~Adapter() override;

    const clap::clap_plugin* clap() const noexcept { return &clap_; }
    static Adapter& of(const clap::clap_plugin* p) noexcept { return *static_cast<Adapter*>(p->plugin_data); }

    // Lifecycle (clap_adapter.cpp); process (clap_process.cpp)
    bool init();
    bool activate(double sample_rate, std::uint32_t min_frames, std::uint32_t max_frames);
    void deactivate() noexcept;
    bool start_processing() noexcept;
    void reset() noexcept;
    clap::clap_process_status process(const clap::clap_process* process) noexcept;
    void on_main_thread();
    const void* extension(std::string_view id) const noexcept;

    // Ports (clap_ports.cpp)
    std::uint32_t audio_port_count(bool input) const noexcept;
    bool audio_port_info(std::uint32_t index, bool input, clap::clap_audio_port_info* info) const;
    std::uint32_t config_count() const noexcept { return static_cast<std::uint32_t>(configs_.size()); }
    bool config_info(std::uint32_t index, clap::clap_audio_ports_config* config) const;
    bool select_config(clap::clap_id id) noexcept;
    std::uint32_t note_port_count(bool input) const noexcept;
    bool note_port_info(std::uint32_t index, bool input, clap::clap_note_port_info* info) const;

    // Params (clap_params.cpp)
    std::uint32_t param_count() const noexcept { return static_cast<std::uint32_t>(params_.size()); }
    bool param_info(std::uint32_t index, clap::clap_param_info* info) const;
    bool param_value(clap::clap_id id, double* value) const noexcept;
    bool param_value_to_text(clap::clap_id id, double value, char* out, std::uint32_t capacity) const;
    bool param_text_to_value(clap::clap_id id, const char* text, double* value) const;
    void flush(const clap::clap_input_events* in, const clap::clap_output_events* out) noexcept;

    // State (clap_state.cpp); latency, tail, render (clap_latency.cpp)
    bool save(const clap::clap_ostream* stream);
    bool load(const clap::clap_istream* stream);
    std::uint32_t latency() noexcept;
    std::uint32_t tail() const noexcept { return tail_.load(); }
    bool set_render(clap::clap_plugin_render_mode mode) noexcept;
    // Readings (clap_readings.cpp)
    std::optional<double> reading(std::string_view name) const noexcept;

    // Gui and timer (clap_gui.cpp)
    bool gui_create(const char* api, bool floating) noexcept;
    void gui_destroy() noexcept;
    bool gui_set_parent(const clap::clap_window* window) noexcept;
    bool gui_get_size(std::uint32_t* width, std::uint32_t* height) const noexcept;
    Editor* editor() const noexcept { return editor_.get(); }
    void on_timer(clap::clap_id id) noexcept;
    void on_fd(int fd) noexcept;

    // HostServices, EditorHost (clap_host_services.cpp; gestures in clap_gestures.cpp,
    // request_resize in clap_gui.cpp)
    bool is_main_thread() const noexcept override;
    bool is_audio_thread() const noexcept override;
    void log(LogSeverity severity, std::string_view message) const noexcept override;
    void begin_gesture(std::uint32_t index) noexcept override;
    void set_parameter(std::uint32_t index, float normalized) noexcept override;
    void end_gesture(std::uint32_t index) noexcept override;
    bool request_resize(std::uint32_t width, std::uint32_t height) noexcept override;
    TaskExecutor& tasks() override;

  private:
    // clap_params.cpp
    const ParamEntry* entry_of(clap::clap_id id, std::uint32_t* index = nullptr) const noexcept;
    double to_host(const ParamEntry& entry, double normalized) const noexcept;
    double host_value_of_plain(const ParamEntry& entry, float plain) const noexcept;
    std::optional<float> plain_of_host_value(const ParamEntry& entry, double value) const noexcept;
    // clap_events.cpp, clap_gestures.cpp
    void apply_param_event(const clap::clap_event_header* header) noexcept;
    bool convert_event(const clap::clap_event_header* header, Event& out) const noexcept;
    void read_transport(const clap::clap_event_transport& t) noexcept;
    Transport transport_at(std::uint32_t time) const noexcept;
    void send_events(const clap::clap_output_events* out, std::span<const Event> events,
                     std::uint32_t offset) const noexcept;
    void drain_gestures(const clap::clap_output_events* out) noexcept;
    // clap_latency.cpp, clap_process.cpp, clap_adapter.cpp
    void tell_latency() noexcept;
    void size_buffers();
    void silence_outputs(const clap::clap_process* process) const noexcept;
    bool prepare() noexcept;

    clap::clap_plugin clap_{};
    const clap::clap_host* host_;
    std::unique_ptr<Plugin> plugin_;
    std::span<const AudioPortConfig> configs_;
    NotePorts note_ports_;
    PluginOptions options_;
    ParamList params_;
    std::vector<std::pair<clap::clap_id, std::uint32_t>> id_index_;  // sorted by id

    // Host extensions, looked up in init.
    const clap::clap_host_latency* host_latency_ = nullptr;
    const clap::clap_host_params* host_params_ = nullptr;
    const clap::clap_host_tail* host_tail_ = nullptr;
    const clap::clap_host_log* host_log_ = nullptr;
    const clap::clap_host_thread_check* host_thread_check_ = nullptr;
    const clap::clap_host_gui* host_gui_ = nullptr;
    const clap::clap_host_timer_support* host_timer_ = nullptr;
    const clap::clap_host_posix_fd_support* host_fd_ = nullptr;
    std::thread::id main_thread_;
    std::atomic<std::thread::id> audio_thread_{};

    std::unique_ptr<Editor> editor_;
    bool gui_created_ = false;
    bool gui_open_ = false;
    std::optional<clap::clap_id> timer_id_;
    std::vector<int> gui_fds_;  // registered with the host's fd loop while open
    std::unique_ptr<TaskExecutor> tasks_;
    GestureQueue gestures_;

    std::uint32_t selected_config_ = 0;
    bool active_ = false;
    bool being_activated_ = false;
    BufferConfig config_;
    std::atomic<bool> offline_requested_{false};
    LatencyReport latency_;
    std::uint32_t host_latency_value_ = 0;  // what the host last heard
    std::atomic<bool> latency_pending_{false};
    std::atomic<std::uint32_t> tail_{0};
    // Held by each lifecycle call of the plug-in: process tries, the main thread waits.
    InstanceHold instance_hold_;
    // The last initialize succeeded; false keeps process silent. Written and read under the hold.
    bool prepared_ = false;

    // Process scratch, sized at activation.
    std::vector<Event> events_;
    std::size_t event_count_ = 0;
    std::unique_ptr<OutputEvents> output_;
    std::vector<float*> main_channels_;
    std::vector<float*> aux_channels_;
    std::vector<Buffer> aux_inputs_;
    std::vector<Buffer> aux_outputs_;
    // Each aux output's channels the plug-in wrote only zeros to: in the piece, and in every
    // piece of the block so far.
    std::vector<std::uint64_t> aux_piece_silent_;
    std::vector<std::uint64_t> aux_block_silent_;
    // Stand-ins for aux channels the host gives without memory: inputs read silence, outputs
    // write where nobody listens.
    std::vector<float> aux_silence_;
    std::vector<float> aux_discard_;
    Transport block_transport_;
    std::uint32_t block_transport_time_ = 0;
};

// Copies text into a fixed CLAP char array, cut at a UTF-8 character boundary.
inline void copy_text(std::string_view text, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t n = std::min(text.size(), capacity - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Runs a main-thread callback; an exception becomes `fallback`.
template <typename F, typename R = std::invoke_result_t<F>>
R guarded(R fallback, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

// The extension tables, each defined beside the calls it forwards to.
extern const clap::clap_plugin_audio_ports AUDIO_PORTS;
extern const clap::clap_plugin_audio_ports_config AUDIO_PORTS_CONFIG;
extern const clap::clap_plugin_note_ports NOTE_PORTS;
extern const clap::clap_plugin_params PARAMS;
extern const clap::clap_plugin_state STATE;
extern const clap::clap_plugin_latency LATENCY;
extern const clap::clap_plugin_tail TAIL;
extern const clap::clap_plugin_render RENDER;
extern const clap::clap_plugin_remote_controls REMOTE_CONTROLS;
extern const clap::clap_plugin_gui GUI;
extern const clap::clap_plugin_timer_support TIMER;
extern const clap::clap_plugin_posix_fd_support POSIX_FD;
extern const plugin_readings READINGS;

}  // namespace fw::detail
