// Index
// - [SECTION] Helpers
// - [SECTION] Adapter state
// - [SECTION] Lifecycle
// - [SECTION] Process: buffers, events, pieces
// - [SECTION] Extensions: ports
// - [SECTION] Extensions: params
// - [SECTION] Extensions: state, latency, tail, render, remote controls
// - [SECTION] Extensions: gui and timer
// - [SECTION] Host services for the plug-in and its editor
// - [SECTION] The clap_plugin callbacks

#include "framework/clap_adapter.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

#include "clap/ext/audio_ports.h"
#include "clap/ext/audio_ports_config.h"
#include "clap/ext/gui.h"
#include "clap/ext/latency.h"
#include "clap/ext/log.h"
#include "clap/ext/note_ports.h"
#include "clap/ext/params.h"
#include "clap/ext/remote_controls.h"
#include "clap/ext/render.h"
#include "clap/ext/state.h"
#include "clap/ext/tail.h"
#include "clap/ext/thread_check.h"
#include "clap/ext/timer_support.h"
#include "framework/flush_to_zero.h"
#include "framework/task_executor.h"

namespace fw {

// [SECTION] Helpers

namespace {

// Input events one block may carry; beyond this they are dropped (parameter values still apply).
constexpr std::size_t INPUT_EVENT_CAPACITY = 4096;
// Editor gestures waiting for the next process or flush.
constexpr std::size_t GESTURE_QUEUE_CAPACITY = 1024;
constexpr std::size_t STREAM_CHUNK = 64 * 1024;
// A tail at or above this is infinite for CLAP.
constexpr std::uint32_t INFINITE_TAIL = INT32_MAX;
// The main thread's pause between tries for the instance while a block is being processed.
constexpr std::chrono::microseconds HOLD_RETRY{100};

// Copies text into a fixed CLAP char array, cut at a UTF-8 character boundary.
void copy_text(std::string_view text, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t n = std::min(text.size(), capacity - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string port_name(const AudioPort& port, bool input, bool main, std::size_t aux_index) {
    if (!port.name.empty()) return port.name;
    if (main) return input ? "Input" : "Output";
    return fmt::format("{} {}", input ? "Aux Input" : "Aux Output", aux_index + 1);
}

const char* port_type(std::uint32_t channels) {
    if (channels == 1) return clap::PORT_MONO;
    if (channels == 2) return clap::PORT_STEREO;
    return nullptr;
}

template <typename T>
const T* host_extension(const clap::clap_host* host, const char* id) {
    if (host == nullptr || host->get_extension == nullptr) return nullptr;
    return static_cast<const T*>(host->get_extension(host, id));
}

double beats_of(clap::clap_beattime t) {
    return static_cast<double>(t) / static_cast<double>(clap::BEATTIME_FACTOR);
}
double seconds_of(clap::clap_sectime t) {
    return static_cast<double>(t) / static_cast<double>(clap::SECTIME_FACTOR);
}

// An editor gesture on its way to the host.
struct Gesture {
    EventKind kind = EventKind::ParamValue;
    std::uint32_t index = 0;
    double normalized = 0.0;
};

// Single producer (main thread), single consumer (process or flush, never both at once).
class GestureQueue {
  public:
    bool push(const Gesture& g) noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t next = (head + 1) % GESTURE_QUEUE_CAPACITY;
        if (next == tail_.load(std::memory_order_acquire)) return false;
        slots_[head] = g;
        head_.store(next, std::memory_order_release);
        return true;
    }
    bool pop(Gesture& g) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        g = slots_[tail];
        tail_.store((tail + 1) % GESTURE_QUEUE_CAPACITY, std::memory_order_release);
        return true;
    }

  private:
    std::array<Gesture, GESTURE_QUEUE_CAPACITY> slots_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

// Exclusive hold of the plug-in instance for one lifecycle or process call. The guard lets go
// on every exit, exceptions included, so a failed call never locks the instance out.
class InstanceHold {
  public:
    class Guard {
      public:
        Guard() noexcept = default;
        Guard(Guard&& other) noexcept : flag_(std::exchange(other.flag_, nullptr)) {}
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (flag_ != nullptr) flag_->clear(std::memory_order_release);
        }
        explicit operator bool() const noexcept { return flag_ != nullptr; }

      private:
        friend class InstanceHold;
        explicit Guard(std::atomic_flag* flag) noexcept : flag_(flag) {}
        std::atomic_flag* flag_ = nullptr;
    };

    // One try, never waits; empty when held elsewhere. [audio-thread]
    [[nodiscard]] Guard try_hold() noexcept {
        return flag_.test_and_set(std::memory_order_acquire) ? Guard{} : Guard{&flag_};
    }
    // Waits, sleeping between tries, until the block in process lets go. [main-thread]
    [[nodiscard]] Guard hold() noexcept {
        for (;;) {
            if (Guard g = try_hold()) return g;
            std::this_thread::sleep_for(HOLD_RETRY);
        }
    }

  private:
    std::atomic_flag flag_;  // clear
};

// [SECTION] Adapter state

class Adapter final : public EditorHost {
  public:
    Adapter(const clap::clap_host* host, const clap::clap_plugin_descriptor* descriptor,
            std::unique_ptr<Plugin> plugin);
    ~Adapter() override;

    const clap::clap_plugin* clap() const noexcept { return &clap_; }
    static Adapter& of(const clap::clap_plugin* p) noexcept { return *static_cast<Adapter*>(p->plugin_data); }

    // Lifecycle
    bool init();
    bool activate(double sample_rate, std::uint32_t min_frames, std::uint32_t max_frames);
    void deactivate() noexcept;
    bool start_processing() noexcept;
    void reset() noexcept;
    clap::clap_process_status process(const clap::clap_process* process) noexcept;
    void on_main_thread();
    const void* extension(std::string_view id) const noexcept;

    // Ports
    std::uint32_t audio_port_count(bool input) const noexcept;
    bool audio_port_info(std::uint32_t index, bool input, clap::clap_audio_port_info* info) const;
    std::uint32_t config_count() const noexcept { return static_cast<std::uint32_t>(configs_.size()); }
    bool config_info(std::uint32_t index, clap::clap_audio_ports_config* config) const;
    bool select_config(clap::clap_id id) noexcept;
    std::uint32_t note_port_count(bool input) const noexcept;
    bool note_port_info(std::uint32_t index, bool input, clap::clap_note_port_info* info) const;

    // Params
    std::uint32_t param_count() const noexcept { return static_cast<std::uint32_t>(params_.size()); }
    bool param_info(std::uint32_t index, clap::clap_param_info* info) const;
    bool param_value(clap::clap_id id, double* value) const noexcept;
    bool param_value_to_text(clap::clap_id id, double value, char* out, std::uint32_t capacity) const;
    bool param_text_to_value(clap::clap_id id, const char* text, double* value) const;
    void flush(const clap::clap_input_events* in, const clap::clap_output_events* out) noexcept;

    // State, latency, tail, render
    bool save(const clap::clap_ostream* stream);
    bool load(const clap::clap_istream* stream);
    std::uint32_t latency() noexcept;
    std::uint32_t tail() const noexcept { return tail_.load(); }
    bool set_render(clap::clap_plugin_render_mode mode) noexcept;

    // Gui
    bool gui_create(const char* api, bool floating) noexcept;
    void gui_destroy() noexcept;
    bool gui_set_parent(const clap::clap_window* window) noexcept;
    bool gui_get_size(std::uint32_t* width, std::uint32_t* height) const noexcept;
    Editor* editor() const noexcept { return editor_.get(); }
    void on_timer(clap::clap_id id) noexcept;

    // HostServices, EditorHost
    bool is_main_thread() const noexcept override;
    bool is_audio_thread() const noexcept override;
    void log(LogSeverity severity, std::string_view message) const noexcept override;
    void begin_gesture(std::uint32_t index) noexcept override;
    void set_parameter(std::uint32_t index, float normalized) noexcept override;
    void end_gesture(std::uint32_t index) noexcept override;
    bool request_resize(std::uint32_t width, std::uint32_t height) noexcept override;
    TaskExecutor& tasks() override;

  private:
    const ParamEntry* entry_of(clap::clap_id id, std::uint32_t* index = nullptr) const noexcept;
    double to_host(const ParamEntry& entry, double normalized) const noexcept;
    double host_value_of_plain(const ParamEntry& entry, float plain) const noexcept;
    std::optional<float> plain_of_host_value(const ParamEntry& entry, double value) const noexcept;
    void apply_param_event(const clap::clap_event_header* header) noexcept;
    bool convert_event(const clap::clap_event_header* header, Event& out) const noexcept;
    void read_transport(const clap::clap_event_transport& t) noexcept;
    Transport transport_at(std::uint32_t time) const noexcept;
    void send_events(const clap::clap_output_events* out, std::span<const Event> events,
                     std::uint32_t offset) const noexcept;
    void drain_gestures(const clap::clap_output_events* out) noexcept;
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
    std::thread::id main_thread_;
    std::atomic<std::thread::id> audio_thread_{};

    std::unique_ptr<Editor> editor_;
    bool gui_created_ = false;
    bool gui_open_ = false;
    std::optional<clap::clap_id> timer_id_;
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
    // Stand-ins for aux channels the host gives without memory: inputs read silence, outputs
    // write where nobody listens.
    std::vector<float> aux_silence_;
    std::vector<float> aux_discard_;
    Transport block_transport_;
    std::uint32_t block_transport_time_ = 0;
};

// [SECTION] Lifecycle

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
}

void Adapter::tell_latency() noexcept {
    const std::uint32_t samples = latency_.load();
    const bool restart = latency_.take_restart();
    if (being_activated_) {
        // The activation applies both: a restart asked for before it is done.
        if (samples != host_latency_value_ && host_latency_ != nullptr && host_latency_->changed != nullptr)
            host_latency_->changed(host_);
        host_latency_value_ = samples;
    } else if (active_ && (restart || samples != host_latency_value_) && host_->request_restart != nullptr) {
        host_->request_restart(host_);
    }
    // Inactive: the next activation tells the host.
}

void Adapter::size_buffers() {
    const AudioPortConfig& layout = configs_[selected_config_];
    events_.assign(INPUT_EVENT_CAPACITY, Event{});
    event_count_ = 0;
    main_channels_.assign(std::max(layout.main_output.channels, layout.main_input.channels), nullptr);
    std::size_t aux_channels = 0;
    for (const AudioPort& p : layout.aux_inputs) aux_channels += p.channels;
    for (const AudioPort& p : layout.aux_outputs) aux_channels += p.channels;
    aux_channels_.assign(aux_channels, nullptr);
    aux_inputs_.assign(layout.aux_inputs.size(), Buffer{});
    aux_outputs_.assign(layout.aux_outputs.size(), Buffer{});
    aux_silence_.assign(config_.max_block, 0.0f);
    aux_discard_.assign(config_.max_block, 0.0f);
}

// [SECTION] Process: buffers, events, pieces

void Adapter::silence_outputs(const clap::clap_process* process) const noexcept {
    for (std::uint32_t port = 0; port < process->audio_outputs_count; ++port) {
        const clap::clap_audio_buffer& b = process->audio_outputs[port];
        if (b.data32 == nullptr) continue;
        for (std::uint32_t c = 0; c < b.channel_count; ++c)
            if (b.data32[c] != nullptr) std::fill_n(b.data32[c], process->frames_count, 0.0f);
    }
}

const ParamEntry* Adapter::entry_of(clap::clap_id id, std::uint32_t* index) const noexcept {
    const auto it = std::ranges::lower_bound(id_index_, std::pair{id, std::uint32_t{0}});
    if (it == id_index_.end() || it->first != id) return nullptr;
    if (index != nullptr) *index = it->second;
    return &params_[it->second];
}

// Host values: floats normalised (in f64, so that a plain value comes back exactly), ints and
// bools plain.
double Adapter::to_host(const ParamEntry& entry, double normalized) const noexcept {
    if (entry.param->kind() == ParamKind::Float) return normalized;
    return entry.param->normalized_to_plain(normalized);
}

double Adapter::host_value_of_plain(const ParamEntry& entry, float plain) const noexcept {
    if (entry.param->kind() == ParamKind::Float) return entry.param->plain_to_normalized(plain);
    return plain;
}

std::optional<float> Adapter::plain_of_host_value(const ParamEntry& entry, double value) const noexcept {
    if (std::isnan(value)) return std::nullopt;
    if (entry.param->kind() == ParamKind::Float)
        return entry.param->normalized_to_plain(std::clamp(value, 0.0, 1.0));
    return entry.param->coerce_plain(static_cast<float>(std::clamp(value, -1e9, 1e9)));
}

void Adapter::apply_param_event(const clap::clap_event_header* header) noexcept {
    if (header->space_id != clap::CORE_EVENT_SPACE_ID || header->type != clap::EVENT_PARAM_VALUE) return;
    const auto* e = reinterpret_cast<const clap::clap_event_param_value*>(header);
    const ParamEntry* entry = entry_of(e->param_id);
    if (entry == nullptr) return;
    if (const std::optional<float> plain = plain_of_host_value(*entry, e->value))
        entry->param->set_plain(*plain);
}

bool Adapter::convert_event(const clap::clap_event_header* header, Event& out) const noexcept {
    if (header->space_id != clap::CORE_EVENT_SPACE_ID) return false;
    out = Event{};
    out.time = header->time;
    switch (header->type) {
        case clap::EVENT_NOTE_ON:
        case clap::EVENT_NOTE_OFF:
        case clap::EVENT_NOTE_CHOKE:
        case clap::EVENT_NOTE_END: {
            constexpr std::array KINDS{EventKind::NoteOn, EventKind::NoteOff, EventKind::NoteChoke,
                                       EventKind::NoteEnd};
            const auto* e = reinterpret_cast<const clap::clap_event_note*>(header);
            out.kind = KINDS[header->type - clap::EVENT_NOTE_ON];
            out.note_id = e->note_id;
            out.port = e->port_index;
            out.channel = e->channel;
            out.key = e->key;
            out.value = e->velocity;
            return true;
        }
        case clap::EVENT_NOTE_EXPRESSION: {
            const auto* e = reinterpret_cast<const clap::clap_event_note_expression*>(header);
            out.kind = EventKind::NoteExpression;
            out.expression = e->expression_id;
            out.note_id = e->note_id;
            out.port = e->port_index;
            out.channel = e->channel;
            out.key = e->key;
            out.value = e->value;
            return true;
        }
        case clap::EVENT_PARAM_VALUE: {
            const auto* e = reinterpret_cast<const clap::clap_event_param_value*>(header);
            const ParamEntry* entry = entry_of(e->param_id, &out.param_index);
            if (entry == nullptr) return false;
            out.kind = EventKind::ParamValue;
            out.value = entry->param->unmodulated_normalized();
            return true;
        }
        case clap::EVENT_PARAM_MOD: {
            const auto* e = reinterpret_cast<const clap::clap_event_param_mod*>(header);
            if (entry_of(e->param_id, &out.param_index) == nullptr) return false;
            out.kind = EventKind::ParamMod;
            out.value = e->amount;
            return true;
        }
        case clap::EVENT_PARAM_GESTURE_BEGIN:
        case clap::EVENT_PARAM_GESTURE_END: {
            const auto* e = reinterpret_cast<const clap::clap_event_param_gesture*>(header);
            if (entry_of(e->param_id, &out.param_index) == nullptr) return false;
            out.kind = header->type == clap::EVENT_PARAM_GESTURE_BEGIN ? EventKind::GestureBegin
                                                                       : EventKind::GestureEnd;
            return true;
        }
        case clap::EVENT_MIDI: {
            const auto* e = reinterpret_cast<const clap::clap_event_midi*>(header);
            out.kind = EventKind::Midi;
            out.port = static_cast<std::int16_t>(e->port_index);
            std::copy_n(e->data, 3, out.midi.begin());
            return true;
        }
        case clap::EVENT_MIDI_SYSEX: {
            const auto* e = reinterpret_cast<const clap::clap_event_midi_sysex*>(header);
            if (e->buffer == nullptr) return false;
            out.kind = EventKind::MidiSysex;
            out.port = static_cast<std::int16_t>(e->port_index);
            out.sysex = {e->buffer, e->size};
            return true;
        }
        default:
            return false;
    }
}

void Adapter::read_transport(const clap::clap_event_transport& t) noexcept {
    Transport& out = block_transport_;
    out = Transport{.sample_rate = config_.sample_rate};
    out.playing = (t.flags & clap::TRANSPORT_IS_PLAYING) != 0;
    if (t.flags & clap::TRANSPORT_HAS_TEMPO) out.tempo = t.tempo;
    if (t.flags & clap::TRANSPORT_HAS_BEATS_TIMELINE) out.song_pos_beats = beats_of(t.song_pos_beats);
    if (t.flags & clap::TRANSPORT_HAS_SECONDS_TIMELINE) {
        out.song_pos_seconds = seconds_of(t.song_pos_seconds);
        out.song_pos_samples = std::llround(*out.song_pos_seconds * config_.sample_rate);
    }
    if (t.flags & clap::TRANSPORT_HAS_TIME_SIGNATURE) {
        out.time_sig_numerator = t.tsig_num;
        out.time_sig_denominator = t.tsig_denom;
    }
}

// The block's transport moved on to `time`, for pieces that start between transport events.
Transport Adapter::transport_at(std::uint32_t time) const noexcept {
    Transport t = block_transport_;
    if (time <= block_transport_time_ || !t.playing) return t;
    const double seconds = static_cast<double>(time - block_transport_time_) / config_.sample_rate;
    if (t.song_pos_seconds) *t.song_pos_seconds += seconds;
    if (t.song_pos_samples) *t.song_pos_samples += time - block_transport_time_;
    if (t.song_pos_beats && t.tempo) *t.song_pos_beats += seconds * *t.tempo / 60.0;
    return t;
}

void Adapter::send_events(const clap::clap_output_events* out, std::span<const Event> events,
                          std::uint32_t offset) const noexcept {
    if (out == nullptr || out->try_push == nullptr) return;
    for (const Event& e : events) {
        const clap::clap_event_header header{0, e.time + offset, clap::CORE_EVENT_SPACE_ID, 0, 0};
        switch (e.kind) {
            case EventKind::NoteOn:
            case EventKind::NoteOff:
            case EventKind::NoteChoke:
            case EventKind::NoteEnd: {
                clap::clap_event_note n{header, e.note_id, e.port, e.channel, e.key, e.value};
                n.header.size = sizeof n;
                n.header.type = static_cast<std::uint16_t>(clap::EVENT_NOTE_ON + static_cast<int>(e.kind) -
                                                           static_cast<int>(EventKind::NoteOn));
                out->try_push(out, &n.header);
                break;
            }
            case EventKind::NoteExpression: {
                clap::clap_event_note_expression n{header,    e.expression, e.note_id, e.port,
                                                   e.channel, e.key,        e.value};
                n.header.size = sizeof n;
                n.header.type = clap::EVENT_NOTE_EXPRESSION;
                out->try_push(out, &n.header);
                break;
            }
            case EventKind::ParamValue: {
                if (e.param_index >= params_.size()) break;
                const ParamEntry& entry = params_[e.param_index];
                clap::clap_event_param_value v{header, param_clap_id(entry.id), nullptr, -1, -1, -1,
                                               -1,     to_host(entry, e.value)};
                v.header.size = sizeof v;
                v.header.type = clap::EVENT_PARAM_VALUE;
                out->try_push(out, &v.header);
                break;
            }
            case EventKind::GestureBegin:
            case EventKind::GestureEnd: {
                if (e.param_index >= params_.size()) break;
                clap::clap_event_param_gesture g{header, param_clap_id(params_[e.param_index].id)};
                g.header.size = sizeof g;
                g.header.type = e.kind == EventKind::GestureBegin ? clap::EVENT_PARAM_GESTURE_BEGIN
                                                                  : clap::EVENT_PARAM_GESTURE_END;
                out->try_push(out, &g.header);
                break;
            }
            case EventKind::Midi: {
                clap::clap_event_midi m{
                    header, static_cast<std::uint16_t>(std::max<std::int16_t>(e.port, 0)), {}};
                std::copy_n(e.midi.begin(), 3, m.data);
                m.header.size = sizeof m;
                m.header.type = clap::EVENT_MIDI;
                out->try_push(out, &m.header);
                break;
            }
            case EventKind::MidiSysex: {
                clap::clap_event_midi_sysex s{header,
                                              static_cast<std::uint16_t>(std::max<std::int16_t>(e.port, 0)),
                                              e.sysex.data(), static_cast<std::uint32_t>(e.sysex.size())};
                s.header.size = sizeof s;
                s.header.type = clap::EVENT_MIDI_SYSEX;
                out->try_push(out, &s.header);
                break;
            }
            case EventKind::ParamMod:
                break;  // the host offers no parameter for modulation
        }
    }
}

void Adapter::drain_gestures(const clap::clap_output_events* out) noexcept {
    Gesture g;
    while (gestures_.pop(g)) {
        Event e{.kind = g.kind, .param_index = g.index, .value = g.normalized};
        send_events(out, {&e, 1}, 0);
    }
}

clap::clap_process_status Adapter::process(const clap::clap_process* process) noexcept {
    if (process == nullptr) return clap::PROCESS_ERROR;
    audio_thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (!active_) return clap::PROCESS_ERROR;
    const InstanceHold::Guard hold = instance_hold_.try_hold();
    if (!hold) {
        // The main thread is loading a state: this block stays silent.
        silence_outputs(process);
        return clap::PROCESS_CONTINUE;
    }
    if (!prepared_) {
        // A state load left the instance unprepared; the host was asked to restart it.
        silence_outputs(process);
        return clap::PROCESS_SLEEP;
    }
    const ScopedFlushToZero ftz;
    const std::uint32_t frames = process->frames_count;
    const AudioPortConfig& layout = configs_[selected_config_];

    // Main buffer in place on the main output; the input copied over when the host split them.
    const bool has_main_in = layout.main_input.channels > 0 && process->audio_inputs_count > 0;
    const bool has_main_out = layout.main_output.channels > 0 && process->audio_outputs_count > 0;
    const std::size_t in_base = has_main_in ? 1 : 0;
    const std::size_t out_base = has_main_out ? 1 : 0;
    std::size_t main_count = 0;
    if (has_main_out) {
        const clap::clap_audio_buffer& out = process->audio_outputs[0];
        if (out.data32 == nullptr) return clap::PROCESS_ERROR;
        main_count = std::min<std::size_t>(out.channel_count, main_channels_.size());
        const clap::clap_audio_buffer* in = has_main_in ? &process->audio_inputs[0] : nullptr;
        for (std::size_t c = 0; c < main_count; ++c) {
            float* dst = out.data32[c];
            if (dst == nullptr) return clap::PROCESS_ERROR;
            const float* src =
                in != nullptr && in->data32 != nullptr && c < in->channel_count ? in->data32[c] : nullptr;
            if (src == nullptr)
                std::fill_n(dst, frames, 0.0f);
            else if (src != dst)
                std::copy_n(src, frames, dst);
        }
    }

    // Input events in the host's order, which CLAP requires sorted by time; an event listed
    // after a later one takes effect at the start of the piece it is met in.
    event_count_ = 0;
    const std::uint32_t event_total =
        process->in_events != nullptr ? process->in_events->size(process->in_events) : 0;
    if (process->transport != nullptr)
        read_transport(*process->transport);
    else
        block_transport_ = Transport{.sample_rate = config_.sample_rate};
    block_transport_time_ = 0;

    std::uint32_t next_clap_event = 0;
    const auto clap_event = [&](std::uint32_t i) { return process->in_events->get(process->in_events, i); };
    std::uint32_t start = 0;
    ProcessStatus status;
    output_->clear();
    drain_gestures(process->out_events);
    const std::uint32_t max_piece = std::max<std::uint32_t>(config_.max_block, 1);
    do {
        // Events at or before `start` take effect now; find where this piece must end.
        std::uint32_t end = std::min(frames, start + max_piece);
        const std::size_t piece_first = event_count_;
        for (; next_clap_event < event_total; ++next_clap_event) {
            const clap::clap_event_header* h = clap_event(next_clap_event);
            if (h == nullptr) continue;
            const std::uint32_t time = std::min(h->time, frames > 0 ? frames - 1 : 0);
            if (time > start) {
                const bool splits =
                    h->space_id == clap::CORE_EVENT_SPACE_ID &&
                    (h->type == clap::EVENT_TRANSPORT ||
                     (options_.sample_accurate_automation && h->type == clap::EVENT_PARAM_VALUE));
                if (splits) {
                    end = std::min(end, time);
                    break;
                }
                if (time >= end) break;
            }
            if (h->space_id == clap::CORE_EVENT_SPACE_ID && h->type == clap::EVENT_TRANSPORT) {
                read_transport(*reinterpret_cast<const clap::clap_event_transport*>(h));
                block_transport_time_ = time;
                continue;
            }
            apply_param_event(h);
            if (event_count_ < events_.size() && convert_event(h, events_[event_count_])) {
                events_[event_count_].time = time > start ? time - start : 0;
                ++event_count_;
            }
        }
        if (frames == 0) break;
        const std::uint32_t length = end - start;
        for (std::size_t c = 0; c < main_count; ++c)
            main_channels_[c] = process->audio_outputs[0].data32[c] + start;
        std::size_t next_channel = 0;
        const auto aux_buffer = [&](const clap::clap_audio_buffer* ports, std::uint32_t port_count,
                                    std::size_t port, std::uint32_t channels, float* stand_in) {
            const std::size_t first = next_channel;
            next_channel += channels;
            if (port >= port_count || ports[port].data32 == nullptr) return Buffer{};
            const std::size_t n = std::min<std::size_t>(channels, ports[port].channel_count);
            for (std::size_t c = 0; c < n; ++c)
                aux_channels_[first + c] =
                    ports[port].data32[c] != nullptr ? ports[port].data32[c] + start : stand_in;
            return Buffer{{aux_channels_.data() + first, n}, length};
        };
        // Cleared again in case a plug-in wrote to an input after all.
        if (!aux_inputs_.empty()) std::fill_n(aux_silence_.data(), length, 0.0f);
        for (std::size_t i = 0; i < aux_inputs_.size(); ++i)
            aux_inputs_[i] = aux_buffer(process->audio_inputs, process->audio_inputs_count, in_base + i,
                                        layout.aux_inputs[i].channels, aux_silence_.data());
        for (std::size_t i = 0; i < aux_outputs_.size(); ++i)
            aux_outputs_[i] = aux_buffer(process->audio_outputs, process->audio_outputs_count, out_base + i,
                                         layout.aux_outputs[i].channels, aux_discard_.data());

        const Transport transport = transport_at(start);
        ProcessContext context{
            transport, std::span<const Event>(events_.data() + piece_first, event_count_ - piece_first),
            *output_, latency_};
        const Buffer main{{main_channels_.data(), main_count}, length};
        status = plugin_->process(main, AuxBuffers{aux_inputs_, aux_outputs_}, context);
        send_events(process->out_events, output_->events(), start);
        output_->clear();
        start = end;
    } while (start < frames);

    if (latency_.take_request()) {
        latency_pending_.store(true);
        if (host_->request_callback != nullptr) host_->request_callback(host_);
    }
    const std::uint32_t tail = status.kind == ProcessStatus::Kind::Tail        ? status.tail
                               : status.kind == ProcessStatus::Kind::KeepAlive ? INFINITE_TAIL
                                                                               : 0;
    if (tail_.exchange(tail) != tail && host_tail_ != nullptr && host_tail_->changed != nullptr)
        host_tail_->changed(host_);
    switch (status.kind) {
        case ProcessStatus::Kind::Normal:
            return clap::PROCESS_CONTINUE_IF_NOT_QUIET;
        case ProcessStatus::Kind::Tail:
            return clap::PROCESS_TAIL;
        case ProcessStatus::Kind::KeepAlive:
            return clap::PROCESS_CONTINUE;
    }
    return clap::PROCESS_CONTINUE;
}

// [SECTION] Extensions: ports

std::uint32_t Adapter::audio_port_count(bool input) const noexcept {
    const AudioPortConfig& c = configs_[selected_config_];
    const AudioPort& main = input ? c.main_input : c.main_output;
    return (main.channels > 0 ? 1u : 0u) +
           static_cast<std::uint32_t>(input ? c.aux_inputs.size() : c.aux_outputs.size());
}

bool Adapter::audio_port_info(std::uint32_t index, bool input, clap::clap_audio_port_info* info) const {
    if (info == nullptr || index >= audio_port_count(input)) return false;
    const AudioPortConfig& c = configs_[selected_config_];
    const AudioPort& main = input ? c.main_input : c.main_output;
    const bool is_main = main.channels > 0 && index == 0;
    const std::size_t aux_index = index - (main.channels > 0 ? 1 : 0);
    const AudioPort& port = is_main ? main : (input ? c.aux_inputs : c.aux_outputs)[aux_index];
    *info = clap::clap_audio_port_info{};
    info->id = index;
    copy_text(port_name(port, input, is_main, aux_index), info->name, clap::NAME_SIZE);
    info->flags = is_main ? clap::AUDIO_PORT_IS_MAIN : 0;
    info->channel_count = port.channels;
    info->port_type = port_type(port.channels);
    const bool pair = is_main && c.main_input.channels == c.main_output.channels;
    info->in_place_pair = pair ? 0 : clap::INVALID_ID;
    return true;
}

bool Adapter::config_info(std::uint32_t index, clap::clap_audio_ports_config* config) const {
    if (config == nullptr || index >= configs_.size()) return false;
    const AudioPortConfig& c = configs_[index];
    *config = clap::clap_audio_ports_config{};
    config->id = index;
    copy_text(
        c.name.empty() ? fmt::format("{} in, {} out", c.main_input.channels, c.main_output.channels) : c.name,
        config->name, clap::NAME_SIZE);
    config->has_main_input = c.main_input.channels > 0;
    config->has_main_output = c.main_output.channels > 0;
    config->input_port_count =
        (config->has_main_input ? 1u : 0u) + static_cast<std::uint32_t>(c.aux_inputs.size());
    config->output_port_count =
        (config->has_main_output ? 1u : 0u) + static_cast<std::uint32_t>(c.aux_outputs.size());
    config->main_input_channel_count = c.main_input.channels;
    config->main_input_port_type = port_type(c.main_input.channels);
    config->main_output_channel_count = c.main_output.channels;
    config->main_output_port_type = port_type(c.main_output.channels);
    return true;
}

bool Adapter::select_config(clap::clap_id id) noexcept {
    if (active_ || id >= configs_.size()) return false;
    selected_config_ = id;
    return true;
}

std::uint32_t Adapter::note_port_count(bool input) const noexcept {
    return (input ? note_ports_.input : note_ports_.output).has_value() ? 1 : 0;
}

bool Adapter::note_port_info(std::uint32_t index, bool input, clap::clap_note_port_info* info) const {
    const std::optional<NotePort>& port = input ? note_ports_.input : note_ports_.output;
    if (info == nullptr || index != 0 || !port) return false;
    const auto dialects = [](std::uint32_t ours) {
        return ((ours & NOTE_DIALECT_CLAP) ? clap::NOTE_DIALECT_CLAP : 0u) |
               ((ours & NOTE_DIALECT_MIDI) ? clap::NOTE_DIALECT_MIDI : 0u);
    };
    *info = clap::clap_note_port_info{};
    info->id = 0;
    info->supported_dialects = dialects(port->dialects);
    info->preferred_dialect = dialects(port->preferred);
    copy_text(port->name, info->name, clap::NAME_SIZE);
    return true;
}

// [SECTION] Extensions: params

bool Adapter::param_info(std::uint32_t index, clap::clap_param_info* info) const {
    if (info == nullptr || index >= params_.size()) return false;
    const ParamEntry& entry = params_[index];
    const Param& p = *entry.param;
    *info = clap::clap_param_info{};
    info->id = param_clap_id(entry.id);
    info->cookie = nullptr;
    clap::clap_param_info_flags flags = 0;
    if (p.kind() != ParamKind::Float) flags |= clap::PARAM_IS_STEPPED;
    if ((p.flags() & PARAM_NOT_AUTOMATABLE) == 0) flags |= clap::PARAM_IS_AUTOMATABLE;
    if (p.flags() & PARAM_HIDDEN) flags |= clap::PARAM_IS_HIDDEN;
    if (p.flags() & PARAM_BYPASS) flags |= clap::PARAM_IS_BYPASS;
    info->flags = flags;
    copy_text(p.name(), info->name, clap::NAME_SIZE);
    copy_text(entry.group, info->module, clap::PATH_SIZE);
    info->min_value = to_host(entry, 0.0);
    info->max_value = to_host(entry, 1.0);
    info->default_value = host_value_of_plain(entry, p.default_plain());
    return true;
}

bool Adapter::param_value(clap::clap_id id, double* value) const noexcept {
    const ParamEntry* entry = entry_of(id);
    if (entry == nullptr || value == nullptr) return false;
    *value = host_value_of_plain(*entry, entry->param->unmodulated_plain());
    return true;
}

bool Adapter::param_value_to_text(clap::clap_id id, double value, char* out, std::uint32_t capacity) const {
    const ParamEntry* entry = entry_of(id);
    if (entry == nullptr || out == nullptr || capacity == 0) return false;
    const std::optional<float> plain = plain_of_host_value(*entry, value);
    if (!plain) return false;
    copy_text(entry->param->plain_to_text(*plain), out, capacity);
    return true;
}

bool Adapter::param_text_to_value(clap::clap_id id, const char* text, double* value) const {
    const ParamEntry* entry = entry_of(id);
    if (entry == nullptr || text == nullptr || value == nullptr) return false;
    const std::optional<float> plain = entry->param->text_to_plain(text);
    if (!plain) return false;
    *value = host_value_of_plain(*entry, *plain);
    return true;
}

void Adapter::flush(const clap::clap_input_events* in, const clap::clap_output_events* out) noexcept {
    if (in != nullptr && in->size != nullptr) {
        const std::uint32_t count = in->size(in);
        for (std::uint32_t i = 0; i < count; ++i)
            if (const clap::clap_event_header* h = in->get(in, i)) apply_param_event(h);
    }
    drain_gestures(out);
}

// [SECTION] Extensions: state, latency, tail, render, remote controls

bool Adapter::save(const clap::clap_ostream* stream) {
    if (stream == nullptr || stream->write == nullptr) return false;
    const std::vector<std::uint8_t> bytes = plugin_->save_state();
    std::size_t done = 0;
    // A stream may take fewer bytes than offered; 0 bytes taken means it cannot take more.
    while (done < bytes.size()) {
        const std::int64_t n = stream->write(stream, bytes.data() + done, bytes.size() - done);
        if (n <= 0 || static_cast<std::uint64_t>(n) > bytes.size() - done) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Adapter::load(const clap::clap_istream* stream) {
    if (stream == nullptr || stream->read == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, STREAM_CHUNK> chunk{};
    // A stream may give fewer bytes than asked: read until it reports the end (0) or an error.
    for (;;) {
        const std::int64_t n = stream->read(stream, chunk.data(), chunk.size());
        if (n == 0) break;
        if (n < 0 || static_cast<std::uint64_t>(n) > chunk.size()) return false;
        if (bytes.size() + static_cast<std::size_t>(n) > MAX_STATE_BYTES) return false;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    {
        const InstanceHold::Guard hold = instance_hold_.hold();
        if (!plugin_->load_state(bytes)) return false;
        if (active_ && prepare()) {
            const ScopedFlushToZero ftz;
            plugin_->reset();
        }
    }
    latency_.take_request();
    tell_latency();
    if (host_params_ != nullptr && host_params_->rescan != nullptr)
        host_params_->rescan(host_, clap::PARAM_RESCAN_VALUES | clap::PARAM_RESCAN_TEXT);
    if (active_ && !prepared_) {
        // The new state is in but cannot run: silent until the host restarts the instance.
        if (host_->request_restart != nullptr) host_->request_restart(host_);
        return false;
    }
    return true;
}

std::uint32_t Adapter::latency() noexcept {
    // While active the host hears the activation's latency until it restarts the instance: a
    // newer value reported now would let it skip the restart that applies it.
    if (active_) return host_latency_value_;
    host_latency_value_ = latency_.load();
    return host_latency_value_;
}

bool Adapter::set_render(clap::clap_plugin_render_mode mode) noexcept {
    if (mode != clap::RENDER_REALTIME && mode != clap::RENDER_OFFLINE) return false;
    const bool offline = mode == clap::RENDER_OFFLINE;
    // Only activation hands the plug-in its process mode: while active, a new mode waits for
    // the restart asked for here, and without a way to ask it is refused rather than left
    // pending behind a reported success.
    const ProcessMode wanted = offline ? ProcessMode::Offline : ProcessMode::Realtime;
    if (active_ && wanted != config_.process_mode) {
        if (host_->request_restart == nullptr) return false;
        host_->request_restart(host_);
    }
    offline_requested_.store(offline);
    return true;
}

// [SECTION] Extensions: gui and timer

bool Adapter::gui_create(const char* api, bool floating) noexcept {
    if (!editor_ || gui_created_ || api == nullptr || std::strcmp(api, clap::WINDOW_API_X11) != 0 || floating)
        return false;
    gui_created_ = true;
    return true;
}

void Adapter::gui_destroy() noexcept {
    if (!gui_created_) return;
    if (timer_id_ && host_timer_ != nullptr && host_timer_->unregister_timer != nullptr)
        host_timer_->unregister_timer(host_, *timer_id_);
    timer_id_.reset();
    if (gui_open_) editor_->close();
    gui_open_ = false;
    gui_created_ = false;
}

bool Adapter::gui_set_parent(const clap::clap_window* window) noexcept {
    if (!gui_created_ || gui_open_ || window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, clap::WINDOW_API_X11) != 0)
        return false;
    if (!editor_->open(window->x11)) return false;
    gui_open_ = true;
    const std::uint32_t period = editor_->timer_period_ms();
    clap::clap_id id = clap::INVALID_ID;
    if (period > 0 && host_timer_ != nullptr && host_timer_->register_timer != nullptr &&
        host_timer_->register_timer(host_, period, &id))
        timer_id_ = id;
    return true;
}

bool Adapter::gui_get_size(std::uint32_t* width, std::uint32_t* height) const noexcept {
    if (!editor_ || width == nullptr || height == nullptr) return false;
    *width = editor_->width();
    *height = editor_->height();
    return true;
}

void Adapter::on_timer(clap::clap_id id) noexcept {
    if (gui_open_ && timer_id_ == id) editor_->on_timer();
}

// [SECTION] Host services for the plug-in and its editor

bool Adapter::is_main_thread() const noexcept {
    if (host_thread_check_ != nullptr && host_thread_check_->is_main_thread != nullptr)
        return host_thread_check_->is_main_thread(host_);
    return std::this_thread::get_id() == main_thread_;
}

bool Adapter::is_audio_thread() const noexcept {
    if (host_thread_check_ != nullptr && host_thread_check_->is_audio_thread != nullptr)
        return host_thread_check_->is_audio_thread(host_);
    return std::this_thread::get_id() == audio_thread_.load(std::memory_order_relaxed);
}

void Adapter::log(LogSeverity severity, std::string_view message) const noexcept {
    if (host_log_ == nullptr || host_log_->log == nullptr) return;
    constexpr std::array SEVERITIES{clap::LOG_DEBUG, clap::LOG_INFO, clap::LOG_WARNING, clap::LOG_ERROR};
    try {
        host_log_->log(host_, SEVERITIES[static_cast<std::size_t>(severity)], std::string(message).c_str());
    } catch (...) {
    }
}

void Adapter::begin_gesture(std::uint32_t index) noexcept {
    if (index >= params_.size()) return;
    gestures_.push({EventKind::GestureBegin, index, 0.0});
    if (host_params_ != nullptr && host_params_->request_flush != nullptr) host_params_->request_flush(host_);
}

void Adapter::set_parameter(std::uint32_t index, float normalized) noexcept {
    if (index >= params_.size()) return;
    Param& p = *params_[index].param;
    p.set_normalized(normalized);
    gestures_.push({EventKind::ParamValue, index, p.plain_to_normalized(p.unmodulated_plain())});
    if (host_params_ != nullptr && host_params_->request_flush != nullptr) host_params_->request_flush(host_);
}

void Adapter::end_gesture(std::uint32_t index) noexcept {
    if (index >= params_.size()) return;
    gestures_.push({EventKind::GestureEnd, index, 0.0});
    if (host_params_ != nullptr && host_params_->request_flush != nullptr) host_params_->request_flush(host_);
}

bool Adapter::request_resize(std::uint32_t width, std::uint32_t height) noexcept {
    return host_gui_ != nullptr && host_gui_->request_resize != nullptr &&
           host_gui_->request_resize(host_, width, height);
}

TaskExecutor& Adapter::tasks() {
    // Started on first use: most instances never need it.
    if (!tasks_) tasks_ = std::make_unique<TaskExecutor>(fmt::format("{}-tasks", clap_.desc->name));
    return *tasks_;
}

// [SECTION] The clap_plugin callbacks

// Runs a main-thread callback; an exception becomes `fallback`.
template <typename F, typename R = std::invoke_result_t<F>>
R guarded(R fallback, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

constexpr clap::clap_plugin_audio_ports AUDIO_PORTS{
    [](const clap::clap_plugin* p, bool input) noexcept { return Adapter::of(p).audio_port_count(input); },
    [](const clap::clap_plugin* p, std::uint32_t i, bool input, clap::clap_audio_port_info* info) noexcept {
        return guarded(false, [&] { return Adapter::of(p).audio_port_info(i, input, info); });
    }};

constexpr clap::clap_plugin_audio_ports_config AUDIO_PORTS_CONFIG{
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).config_count(); },
    [](const clap::clap_plugin* p, std::uint32_t i, clap::clap_audio_ports_config* c) noexcept {
        return guarded(false, [&] { return Adapter::of(p).config_info(i, c); });
    },
    [](const clap::clap_plugin* p, clap::clap_id id) noexcept { return Adapter::of(p).select_config(id); }};

constexpr clap::clap_plugin_note_ports NOTE_PORTS{
    [](const clap::clap_plugin* p, bool input) noexcept { return Adapter::of(p).note_port_count(input); },
    [](const clap::clap_plugin* p, std::uint32_t i, bool input, clap::clap_note_port_info* info) noexcept {
        return guarded(false, [&] { return Adapter::of(p).note_port_info(i, input, info); });
    }};

constexpr clap::clap_plugin_params PARAMS{
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).param_count(); },
    [](const clap::clap_plugin* p, std::uint32_t i, clap::clap_param_info* info) noexcept {
        return guarded(false, [&] { return Adapter::of(p).param_info(i, info); });
    },
    [](const clap::clap_plugin* p, clap::clap_id id, double* v) noexcept {
        return Adapter::of(p).param_value(id, v);
    },
    [](const clap::clap_plugin* p, clap::clap_id id, double v, char* out, std::uint32_t cap) noexcept {
        return guarded(false, [&] { return Adapter::of(p).param_value_to_text(id, v, out, cap); });
    },
    [](const clap::clap_plugin* p, clap::clap_id id, const char* text, double* v) noexcept {
        return guarded(false, [&] { return Adapter::of(p).param_text_to_value(id, text, v); });
    },
    [](const clap::clap_plugin* p, const clap::clap_input_events* in,
       const clap::clap_output_events* out) noexcept { Adapter::of(p).flush(in, out); }};

constexpr clap::clap_plugin_state STATE{[](const clap::clap_plugin* p, const clap::clap_ostream* s) noexcept {
                                            return guarded(false, [&] { return Adapter::of(p).save(s); });
                                        },
                                        [](const clap::clap_plugin* p, const clap::clap_istream* s) noexcept {
                                            return guarded(false, [&] { return Adapter::of(p).load(s); });
                                        }};

constexpr clap::clap_plugin_latency LATENCY{
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).latency(); }};

constexpr clap::clap_plugin_tail TAIL{
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).tail(); }};

constexpr clap::clap_plugin_render RENDER{
    [](const clap::clap_plugin*) noexcept { return false; },
    [](const clap::clap_plugin* p, clap::clap_plugin_render_mode mode) noexcept {
        return Adapter::of(p).set_render(mode);
    }};

constexpr clap::clap_plugin_remote_controls REMOTE_CONTROLS{
    [](const clap::clap_plugin*) noexcept -> std::uint32_t { return 0; },
    [](const clap::clap_plugin*, std::uint32_t, clap::clap_remote_controls_page*) noexcept { return false; }};

constexpr clap::clap_plugin_gui GUI{
    [](const clap::clap_plugin*, const char* api, bool floating) noexcept {
        return api != nullptr && std::strcmp(api, clap::WINDOW_API_X11) == 0 && !floating;
    },
    [](const clap::clap_plugin*, const char** api, bool* floating) noexcept {
        if (api == nullptr || floating == nullptr) return false;
        *api = clap::WINDOW_API_X11;
        *floating = false;
        return true;
    },
    [](const clap::clap_plugin* p, const char* api, bool floating) noexcept {
        return Adapter::of(p).gui_create(api, floating);
    },
    [](const clap::clap_plugin* p) noexcept { Adapter::of(p).gui_destroy(); },
    [](const clap::clap_plugin* p, double scale) noexcept {
        return Adapter::of(p).editor()->set_scale(scale);
    },
    [](const clap::clap_plugin* p, std::uint32_t* w, std::uint32_t* h) noexcept {
        return Adapter::of(p).gui_get_size(w, h);
    },
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).editor()->can_resize(); },
    [](const clap::clap_plugin* p, clap::clap_gui_resize_hints* hints) noexcept {
        const bool resizable = Adapter::of(p).editor()->can_resize();
        if (hints == nullptr || !resizable) return false;
        *hints = clap::clap_gui_resize_hints{true, true, false, 0, 0};
        return true;
    },
    // The editor rounds in set_size: offer the host's size back unchanged.
    [](const clap::clap_plugin* p, std::uint32_t*, std::uint32_t*) noexcept {
        return Adapter::of(p).editor()->can_resize();
    },
    [](const clap::clap_plugin* p, std::uint32_t w, std::uint32_t h) noexcept {
        return Adapter::of(p).editor()->set_size(w, h);
    },
    [](const clap::clap_plugin* p, const clap::clap_window* window) noexcept {
        return Adapter::of(p).gui_set_parent(window);
    },
    [](const clap::clap_plugin*, const clap::clap_window*) noexcept { return false; },
    [](const clap::clap_plugin*, const char*) noexcept {},
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).editor()->show(); },
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).editor()->hide(); }};

constexpr clap::clap_plugin_timer_support TIMER{
    [](const clap::clap_plugin* p, clap::clap_id id) noexcept { Adapter::of(p).on_timer(id); }};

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
    };
    for (const Offer& offer : OFFERS)
        if (offer.id == id) return offer.editor_only && !editor_ ? nullptr : offer.table;
    return nullptr;
}

}  // namespace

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
        return (new Adapter(host, descriptor, std::move(plugin)))->clap();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace fw
