/*
 * Loads a plug-in library, takes one instance through the CLAP life cycle and records where the
 * plug-in breaks its thread or state rules. Requests the plug-in makes through the host callbacks
 * set flags, and pump() acts on them later from the main thread, outside the plug-in's own call.
 * stage_ tracks how far the instance has come, while processing_ tells the audio thread whether
 * blocks may run. After load() comes activate(), then either process() for single blocks or
 * start_stream() with a callback that calls process_here(); the destructor undoes whatever was
 * reached.
 */
#include "host/plugin_host.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "framework/param_list.h"
#include "framework/readings_extension.h"
#include "host/memory_streams.h"
#include "host/transport.h"

// Index
// - [SECTION] Host callbacks and extensions
// - [SECTION] Loading and unloading
// - [SECTION] Queries
// - [SECTION] Activation and processing
// - [SECTION] State
// - [SECTION] Requests and records

namespace testhost {
namespace {

// More events than this in one block or flush make the call fail before the plug-in sees any of
// them.
constexpr std::size_t MAX_INPUT_EVENTS = 4096;
constexpr std::size_t OUTPUT_EVENT_BYTES = 256 * 1024;
// A stream that finds the plug-in between stop_processing and start_processing (a restart)
// looks again after this long.
constexpr auto STREAM_IDLE = std::chrono::milliseconds{1};

// Uses the steady clock, so a change of the system's time neither delays nor bunches the timers.
std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// CPU time the calling thread has used, in seconds.
double thread_cpu_seconds() noexcept {
    // Counts the time this thread was running, not time spent preempted or asleep, so a busy
    // machine distorts the figure less than a wall clock would.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A zero-terminated copy of a fixed-size char array the plug-in filled.
template <std::size_t N>
std::string fixed_string(const char (&chars)[N]) {
    // strnlen stops at N when the plug-in left out the terminator; a plain strlen would read past
    // the array.
    return std::string(chars, strnlen(chars, N));
}

std::string_view severity_name(clap::clap_log_severity s) {
    constexpr std::array<std::string_view, 7> NAMES{
        "debug", "info", "warning", "error", "fatal", "host-misbehaving", "plugin-misbehaving"};
    // The severity comes from the plug-in and may be any number: 2 gives "warning", while -1 and 7
    // give "?". The sign is checked before the cast, which would turn a negative value into a huge
    // index.
    return s >= 0 && static_cast<std::size_t>(s) < NAMES.size() ? NAMES[static_cast<std::size_t>(s)] : "?";
}

}  // namespace

// [SECTION] Host callbacks and extensions

PluginHost& PluginHost::self(const clap::clap_host* host) {
    // Valid for callbacks because the constructor stores `this` in host_data; it is how the
    // captureless lambdas below reach their instance.
    return *static_cast<PluginHost*>(host->host_data);
}

// Answers the plug-in's query for a host extension by its id. The tables are static and shared by
// all hosts, so they hold no state of an instance; each callback takes that from the clap_host it
// is given. The checks in them record a misbehaviour but let the call go on. An unknown or null id
// gives null, which CLAP defines as "not supported".
const void* PluginHost::host_get_extension(const clap::clap_host* h_of_extension, const char* id) {
    static const clap::clap_host_thread_check THREAD_CHECK{
        [](const clap::clap_host* h) { return std::this_thread::get_id() == self(h).main_thread_; },
        [](const clap::clap_host* h) { return self(h).audio_thread_.is_current(); },
    };
    // CLAP allows logging from any thread, hence the lock around log_. A null message is kept as
    // an empty line, so the record still shows that the call came.
    static const clap::clap_host_log LOG{
        [](const clap::clap_host* h, clap::clap_log_severity severity, const char* msg) {
            auto& host = self(h);
            const std::string text = msg != nullptr ? msg : "";
            std::fprintf(stderr, "plug-in log [%s]: %s\n", std::string(severity_name(severity)).c_str(),
                         text.c_str());
            std::lock_guard lock{host.record_mutex_};
            host.log_.push_back({severity, text});
        },
    };
    static const clap::clap_host_latency LATENCY{
        [](const clap::clap_host* h) {
            auto& host = self(h);
            host.count(HostCall::LatencyChanged);
            host.expect_main_thread("latency.changed");
            // stage_ is Activating just while activate() is inside the plug-in's own activate, the
            // one moment when a latency change is accepted.
            if (host.stage_ != Stage::Activating)
                host.note_misbehaviour(
                    "latency.changed called outside activate; an active plug-in requests a restart");
        },
    };
    static const clap::clap_host_tail TAIL{
        [](const clap::clap_host* h) {
            self(h).count(HostCall::TailChanged);
            self(h).expect_audio_thread("tail.changed");
        },
    };
    static const clap::clap_host_params PARAMS{
        [](const clap::clap_host* h, clap::clap_param_rescan_flags flags) {
            auto& host = self(h);
            host.count(HostCall::ParamsRescan);
            host.expect_main_thread("params.rescan");
            // A full rescan may add or remove parameters, which CLAP permits only on an inactive
            // plug-in; the other rescan flags pass without this check.
            if ((flags & clap::PARAM_RESCAN_ALL) != 0 && host.active())
                host.note_misbehaviour("params.rescan(ALL) called while active");
        },
        [](const clap::clap_host* h, clap::clap_id, clap::clap_param_clear_flags) {
            self(h).count(HostCall::ParamsClear);
            self(h).expect_main_thread("params.clear");
        },
        [](const clap::clap_host* h) {
            auto& host = self(h);
            host.count(HostCall::ParamsRequestFlush);
            // Only noted here; pump() calls flush later if the plug-in is inactive then.
            host.flush_requested_ = true;
            if (host.audio_thread_.is_current())
                host.note_misbehaviour("params.request_flush called from the audio thread");
        },
    };
    static const clap::clap_host_state STATE{
        [](const clap::clap_host* h) {
            self(h).count(HostCall::StateMarkDirty);
            self(h).expect_main_thread("state.mark_dirty");
        },
    };
    static const clap::clap_host_audio_ports AUDIO_PORTS{
        [](const clap::clap_host*, std::uint32_t) { return true; },
        [](const clap::clap_host* h, std::uint32_t flags) {
            auto& host = self(h);
            host.count(HostCall::AudioPortsRescan);
            host.expect_main_thread("audio_ports.rescan");
            // Masks out the NAMES bit, so a rename alone is accepted while active, and any other
            // flag, alone or beside NAMES, is recorded.
            if ((flags & ~clap::AUDIO_PORTS_RESCAN_NAMES) != 0 && host.active())
                host.note_misbehaviour("audio_ports.rescan with more than NAMES called while active");
        },
    };
    static const clap::clap_host_audio_ports_config AUDIO_PORTS_CONFIG{
        [](const clap::clap_host* h) {
            auto& host = self(h);
            host.count(HostCall::AudioPortsConfigRescan);
            host.expect_main_thread("audio_ports_config.rescan");
            if (host.active()) host.note_misbehaviour("audio_ports_config.rescan called while active");
        },
    };
    static const clap::clap_host_note_ports NOTE_PORTS{
        [](const clap::clap_host*) { return clap::NOTE_DIALECT_CLAP | clap::NOTE_DIALECT_MIDI; },
        [](const clap::clap_host* h, std::uint32_t flags) {
            auto& host = self(h);
            host.count(HostCall::NotePortsRescan);
            host.expect_main_thread("note_ports.rescan");
            if ((flags & clap::NOTE_PORTS_RESCAN_ALL) != 0 && host.active())
                host.note_misbehaviour("note_ports.rescan(ALL) called while active");
        },
    };
    static const clap::clap_host_remote_controls REMOTE_CONTROLS{
        [](const clap::clap_host* h) {
            self(h).count(HostCall::RemoteControlsChanged);
            self(h).expect_main_thread("remote_controls.changed");
        },
        [](const clap::clap_host* h, clap::clap_id) {
            self(h).count(HostCall::RemoteControlsSuggestPage);
            self(h).expect_main_thread("remote_controls.suggest_page");
        },
    };
    static const clap::clap_host_timer_support TIMER_SUPPORT{
        [](const clap::clap_host* h, std::uint32_t period_ms, clap::clap_id* timer_id) {
            auto& host = self(h);
            host.count(HostCall::TimerRegister);
            host.expect_main_thread("timer_support.register_timer");
            if (timer_id == nullptr) return false;
            // A period of 0 counts as 1 ms, so each firing moves the due time forward.
            const std::uint32_t period = std::max<std::uint32_t>(period_ms, 1);
            *timer_id = host.next_timer_id_++;
            host.timers_.push_back({*timer_id, period, now_ms() + period});
            return true;
        },
        [](const clap::clap_host* h, clap::clap_id timer_id) {
            auto& host = self(h);
            host.count(HostCall::TimerUnregister);
            host.expect_main_thread("timer_support.unregister_timer");
            // False when no timer has this id, which tells the plug-in that nothing was removed.
            return std::erase_if(host.timers_, [&](const Timer& t) { return t.id == timer_id; }) > 0;
        },
    };

    // The editor's window requests: resizing is refused (the host's window keeps its size).
    static const clap::clap_host_gui GUI{
        [](const clap::clap_host*) {},
        [](const clap::clap_host*, std::uint32_t, std::uint32_t) { return false; },
        [](const clap::clap_host*) { return false; },
        [](const clap::clap_host*) { return false; },
        [](const clap::clap_host*, bool) {},
    };
    static const clap::clap_host_posix_fd_support POSIX_FD{
        [](const clap::clap_host* h, int fd, clap::clap_posix_fd_flags flags) {
            auto& host = self(h);
            host.expect_main_thread("posix_fd_support.register_fd");
            // Keeps one entry per fd, which modify_fd relies on when it stops at the first match.
            // A second registration is refused, and changing the flags goes through modify_fd.
            if (fd < 0 || std::ranges::any_of(host.fds_, [&](const auto& f) { return f.first == fd; }))
                return false;
            host.fds_.emplace_back(fd, flags);
            return true;
        },
        [](const clap::clap_host* h, int fd, clap::clap_posix_fd_flags flags) {
            auto& host = self(h);
            host.expect_main_thread("posix_fd_support.modify_fd");
            for (auto& f : host.fds_)
                if (f.first == fd) {
                    f.second = flags;
                    return true;
                }
            return false;
        },
        [](const clap::clap_host* h, int fd) {
            auto& host = self(h);
            host.expect_main_thread("posix_fd_support.unregister_fd");
            return std::erase_if(host.fds_, [&](const auto& f) { return f.first == fd; }) > 0;
        },
    };
    // Decided per instance and therefore outside the shared table: with fd_loop_ off the plug-in
    // is told there is no fd support and has to manage with timers.
    if (id != nullptr && std::string_view{id} == clap::EXT_POSIX_FD_SUPPORT)
        return self(h_of_extension).fd_loop_ ? &POSIX_FD : nullptr;

    struct Entry {
        std::string_view id;
        const void* ext;
    };
    // The remote controls stand here under both their current and their compatibility id, with the
    // same callbacks, so a plug-in asking for either is served.
    const std::array extensions{
        Entry{clap::EXT_THREAD_CHECK, &THREAD_CHECK},
        Entry{clap::EXT_LOG, &LOG},
        Entry{clap::EXT_LATENCY, &LATENCY},
        Entry{clap::EXT_TAIL, &TAIL},
        Entry{clap::EXT_PARAMS, &PARAMS},
        Entry{clap::EXT_STATE, &STATE},
        Entry{clap::EXT_AUDIO_PORTS, &AUDIO_PORTS},
        Entry{clap::EXT_AUDIO_PORTS_CONFIG, &AUDIO_PORTS_CONFIG},
        Entry{clap::EXT_NOTE_PORTS, &NOTE_PORTS},
        Entry{clap::EXT_REMOTE_CONTROLS, &REMOTE_CONTROLS},
        Entry{clap::EXT_REMOTE_CONTROLS_COMPAT, &REMOTE_CONTROLS},
        Entry{clap::EXT_TIMER_SUPPORT, &TIMER_SUPPORT},
        Entry{clap::EXT_GUI, &GUI},
    };
    if (id == nullptr) return nullptr;
    for (const auto& e : extensions)
        if (e.id == id) return e.ext;
    return nullptr;
}

// [SECTION] Loading and unloading

PluginHost::PluginHost()
    : main_thread_(std::this_thread::get_id()),
      in_events_(MAX_INPUT_EVENTS),
      out_events_(OUTPUT_EVENT_BYTES) {
    // The plug-in keeps a pointer to host_, so this object must not move; load() makes it on the
    // heap. The constructing thread is taken as the main thread, and the thread checks compare
    // against it.
    host_.clap_version = clap::VERSION;
    host_.host_data = this;
    host_.name = "zt-host";
    host_.vendor = "zt";
    host_.url = "";
    host_.version = "1.0";
    host_.get_extension = &PluginHost::host_get_extension;
    // Requests may come from any thread, even from inside process, so they set a flag and return;
    // restarting here would re-enter the plug-in.
    host_.request_restart = [](const clap::clap_host* h) {
        self(h).count(HostCall::RequestRestart);
        self(h).restart_requested_ = true;
    };
    host_.request_process = [](const clap::clap_host* h) { self(h).count(HostCall::RequestProcess); };
    host_.request_callback = [](const clap::clap_host* h) {
        self(h).count(HostCall::RequestCallback);
        self(h).callback_requested_ = true;
    };
}

// Each error return drops `h`, and its destructor undoes exactly the steps taken so far. The
// members are therefore set as soon as their step succeeds, and no error path needs a cleanup of
// its own.
std::expected<std::unique_ptr<PluginHost>, std::string> PluginHost::load(const std::filesystem::path& file,
                                                                         std::string_view plugin_id,
                                                                         bool fd_loop) {
    std::unique_ptr<PluginHost> h{new PluginHost()};
    h->fd_loop_ = fd_loop;
    // dlopen searches the system's library directories for a name without a slash; an absolute
    // path makes it open the file given. The entry's init gets the same path.
    h->path_ = std::filesystem::absolute(file).string();
    const std::string& path = h->path_;

    // RTLD_NOW makes an unresolved symbol fail here with a message instead of at its first call,
    // and RTLD_LOCAL keeps the library's symbols from serving later loads.
    h->library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h->library_ == nullptr) return std::unexpected(fmt::format("{}: cannot load: {}", path, dlerror()));
    h->entry_ = static_cast<const clap::clap_plugin_entry*>(dlsym(h->library_, clap::ENTRY_SYMBOL));
    if (h->entry_ == nullptr)
        return std::unexpected(fmt::format("{}: no {} symbol", path, clap::ENTRY_SYMBOL));
    const auto& v = h->entry_->clap_version;
    if (!clap::version_is_compatible(v))
        return std::unexpected(
            fmt::format("{}: built for CLAP {}.{}.{}, incompatible", path, v.major, v.minor, v.revision));
    if (h->entry_->init == nullptr || !h->entry_->init(path.c_str()))
        return std::unexpected(fmt::format("{}: clap_entry.init returned false", path));
    // Set only after init succeeded, since the destructor must not call deinit for an entry that
    // refused.
    h->entry_initialised_ = true;

    const auto* factory = static_cast<const clap::clap_plugin_factory*>(
        h->entry_->get_factory ? h->entry_->get_factory(clap::PLUGIN_FACTORY_ID) : nullptr);
    if (factory == nullptr) return std::unexpected(fmt::format("{}: no plug-in factory", path));
    const std::uint32_t count = factory->get_plugin_count(factory);
    // Entries without a descriptor or an id are skipped, so descriptors_[0] below can be read
    // without further checks.
    for (std::uint32_t i = 0; i < count; ++i)
        if (const auto* d = factory->get_plugin_descriptor(factory, i); d != nullptr && d->id != nullptr)
            h->descriptors_.push_back(d);
    if (h->descriptors_.empty())
        return std::unexpected(fmt::format("{}: the factory lists no plug-in", path));

    // An empty plugin_id picks the first one listed. The copy also gives create_plugin a
    // zero-terminated string, which a string_view does not promise.
    const std::string id{plugin_id.empty() ? std::string_view{h->descriptors_[0]->id} : plugin_id};
    h->plugin_ = factory->create_plugin(factory, &h->host_, id.c_str());
    if (h->plugin_ == nullptr)
        return std::unexpected(fmt::format("{}: cannot create plug-in \"{}\"", path, id));
    if (!h->plugin_->init(h->plugin_))
        return std::unexpected(fmt::format("{}: init of plug-in \"{}\" returned false", path, id));
    h->stage_ = Stage::Initialised;
    return h;
}

PluginHost::~PluginHost() {
    // Strictly the reverse of load(): stop and deactivate, destroy the instance, deinit the entry,
    // then unload the code. Unloading earlier would leave the remaining calls pointing into
    // unmapped memory.
    deactivate();
    if (plugin_ != nullptr) plugin_->destroy(plugin_);  // also after a failed init, as the ABI asks
    if (entry_initialised_) entry_->deinit();
    if (library_ != nullptr) dlclose(library_);
}

// Asks the plug-in for one of its extensions; null when it has none. The cast is unchecked, so T
// must be the struct that belongs to `id`.
template <typename T>
const T* PluginHost::extension(const char* id) const {
    return static_cast<const T*>(plugin_->get_extension(plugin_, id));
}

// [SECTION] Queries

std::vector<ParamInfo> PluginHost::params() const {
    std::vector<ParamInfo> out;
    const auto* ext = extension<clap::clap_plugin_params>(clap::EXT_PARAMS);
    if (ext == nullptr) return out;
    const std::uint32_t n = ext->count(plugin_);
    for (std::uint32_t i = 0; i < n; ++i) {
        clap::clap_param_info info{};
        if (!ext->get_info(plugin_, i, &info)) {
            // The query stays const for its callers, but a misbehaviour is appended to the record,
            // hence the cast. The parameter is left out and the rest are still listed, each with
            // the plug-in's own index i, so the indices can have gaps.
            const_cast<PluginHost*>(this)->note_misbehaviour(
                fmt::format("params.get_info({}) failed below count {}", i, n));
            continue;
        }
        out.push_back({i, info.id, info.flags, info.cookie, fixed_string(info.name),
                       fixed_string(info.module), info.min_value, info.max_value, info.default_value});
    }
    return out;
}

std::optional<double> PluginHost::param_value(clap::clap_id id) const {
    const auto* ext = extension<clap::clap_plugin_params>(clap::EXT_PARAMS);
    double v = 0;
    if (ext == nullptr || !ext->get_value(plugin_, id, &v)) return std::nullopt;
    return v;
}

std::optional<std::string> PluginHost::value_to_text(clap::clap_id id, double value) const {
    const auto* ext = extension<clap::clap_plugin_params>(clap::EXT_PARAMS);
    std::array<char, 256> text{};
    if (ext == nullptr || !ext->value_to_text(plugin_, id, value, text.data(), text.size()))
        return std::nullopt;
    text.back() = '\0';  // a plug-in that fills the whole buffer must not make us read past it
    return std::string(text.data());
}

std::optional<double> PluginHost::text_to_value(clap::clap_id id, std::string_view text) const {
    const auto* ext = extension<clap::clap_plugin_params>(clap::EXT_PARAMS);
    // The plug-in expects a zero-terminated string, and the view may be a slice of a longer text.
    const std::string t{text};
    double v = 0;
    if (ext == nullptr || !ext->text_to_value(plugin_, id, t.c_str(), &v)) return std::nullopt;
    return v;
}

std::vector<AudioPortInfo> PluginHost::audio_ports(bool is_input) const {
    std::vector<AudioPortInfo> out;
    const auto* ext = extension<clap::clap_plugin_audio_ports>(clap::EXT_AUDIO_PORTS);
    if (ext == nullptr) return out;
    const std::uint32_t n = ext->count(plugin_, is_input);
    for (std::uint32_t i = 0; i < n; ++i) {
        clap::clap_audio_port_info info{};
        // A port the plug-in cannot describe is left out, so the result can be shorter than its
        // count. A null port type becomes an empty string below, because constructing a string
        // from null is undefined.
        if (!ext->get(plugin_, i, is_input, &info)) continue;
        out.push_back({info.id, fixed_string(info.name), info.flags, info.channel_count,
                       info.port_type ? info.port_type : "", info.in_place_pair});
    }
    return out;
}

std::vector<PortsConfigInfo> PluginHost::ports_configs() const {
    std::vector<PortsConfigInfo> out;
    const auto* ext = extension<clap::clap_plugin_audio_ports_config>(clap::EXT_AUDIO_PORTS_CONFIG);
    if (ext == nullptr) return out;
    const std::uint32_t n = ext->count(plugin_);
    for (std::uint32_t i = 0; i < n; ++i) {
        clap::clap_audio_ports_config c{};
        if (!ext->get(plugin_, i, &c)) continue;
        out.push_back({c.id, fixed_string(c.name), c.input_port_count, c.output_port_count, c.has_main_input,
                       c.has_main_output, c.main_input_channel_count, c.main_output_channel_count,
                       c.main_input_port_type ? c.main_input_port_type : "",
                       c.main_output_port_type ? c.main_output_port_type : ""});
    }
    return out;
}

std::vector<NotePortInfo> PluginHost::note_ports(bool is_input) const {
    std::vector<NotePortInfo> out;
    const auto* ext = extension<clap::clap_plugin_note_ports>(clap::EXT_NOTE_PORTS);
    if (ext == nullptr) return out;
    const std::uint32_t n = ext->count(plugin_, is_input);
    for (std::uint32_t i = 0; i < n; ++i) {
        clap::clap_note_port_info info{};
        if (!ext->get(plugin_, i, is_input, &info)) continue;
        out.push_back({info.id, fixed_string(info.name), info.supported_dialects, info.preferred_dialect});
    }
    return out;
}

// Empty without the extension and also while inactive, because CLAP defines the latency for an
// active plug-in.
std::optional<std::uint32_t> PluginHost::latency() const {
    const auto* ext = extension<clap::clap_plugin_latency>(clap::EXT_LATENCY);
    if (ext == nullptr || !active()) return std::nullopt;
    return ext->get(plugin_);
}

std::optional<std::uint32_t> PluginHost::tail() const {
    const auto* ext = extension<clap::clap_plugin_tail>(clap::EXT_TAIL);
    if (ext == nullptr || !active()) return std::nullopt;
    return ext->get(plugin_);
}

// Asks through an extension from this project's own framework, so a plug-in built without it gives
// an empty result, as does a name it does not know.
std::optional<double> PluginHost::reading(std::string_view name) const {
    const auto* ext = extension<fw::plugin_readings>(fw::EXT_READINGS);
    const std::string n{name};
    double v = 0;
    if (ext == nullptr || !ext->get(plugin_, n.c_str(), &v)) return std::nullopt;
    return v;
}

// Tries the most exact meaning first: a numeric id, then the name, the module and last the hash of
// a text id. Within each step the first match in the plug-in's order wins, so one of several
// parameters in a module is found by listing order.
std::optional<ParamInfo> PluginHost::find_param(std::string_view id_or_name) const {
    const auto all = params();
    clap::clap_id id = 0;
    const auto* end = id_or_name.data() + id_or_name.size();
    // The whole text has to be a number: "12a" stops before the end and is looked up as a name.
    // "12" also falls through to the names when no parameter has id 12, and so does a number too
    // large for clap_id.
    if (auto [p, ec] = std::from_chars(id_or_name.data(), end, id); ec == std::errc{} && p == end)
        for (const auto& p : all)
            if (p.id == id) return p;
    for (const auto& p : all)
        if (p.name == id_or_name) return p;
    for (const auto& p : all)
        if (p.module == id_or_name) return p;
    // Our plug-ins derive each CLAP id from the parameter's text id.
    const clap::clap_id hashed = fw::param_clap_id(id_or_name);
    for (const auto& p : all)
        if (p.id == hashed) return p;
    return std::nullopt;
}

std::expected<void, std::string> PluginHost::select_config(std::uint32_t index) {
    const auto* ext = extension<clap::clap_plugin_audio_ports_config>(clap::EXT_AUDIO_PORTS_CONFIG);
    if (ext == nullptr) return std::unexpected("the plug-in has no audio port configurations");
    // CLAP allows a change of the port layout only on an inactive plug-in, and buffers made for
    // the old layout would no longer fit, so port lists must be read again after a successful
    // select.
    if (active()) return std::unexpected("cannot select a port configuration while active");
    clap::clap_audio_ports_config c{};
    // The caller gives a position in the list, but select() takes the configuration's id, so it is
    // looked up first.
    if (index >= ext->count(plugin_) || !ext->get(plugin_, index, &c))
        return std::unexpected(fmt::format("no audio port configuration at index {}", index));
    if (!ext->select(plugin_, c.id))
        return std::unexpected(fmt::format("the plug-in refused port configuration {} (id {})", index, c.id));
    return {};
}

bool PluginHost::set_render_offline(bool offline) {
    const auto* ext = extension<clap::clap_plugin_render>(clap::EXT_RENDER);
    // False both when the plug-in has no render extension and when it refuses the mode.
    return ext != nullptr && ext->set(plugin_, offline ? clap::RENDER_OFFLINE : clap::RENDER_REALTIME);
}

// [SECTION] Activation and processing

std::expected<void, std::string> PluginHost::activate(double sample_rate, std::uint32_t max_frames) {
    if (active()) return std::unexpected("already active");
    // The negated comparison also refuses NaN, for which a check for sample_rate <= 0 would be
    // false.
    if (!(sample_rate > 0) || max_frames == 0)
        return std::unexpected(
            fmt::format("cannot activate at {} Hz with blocks of {}", sample_rate, max_frames));
    // Lets the plug-in report its latency during the call below without being recorded as
    // misbehaving; the failure path goes back to Initialised.
    stage_ = Stage::Activating;
    if (!plugin_->activate(plugin_, sample_rate, 1, max_frames)) {
        stage_ = Stage::Initialised;
        return std::unexpected(
            fmt::format("activate({} Hz, 1..{} frames) returned false", sample_rate, max_frames));
    }
    stage_ = Stage::Active;
    sample_rate_ = sample_rate;
    max_frames_ = max_frames;
    // Each activation starts counting anew, so after a restart through pump() the steady time and
    // the song position are 0 again.
    steady_time_ = 0;
    song_position_ = 0;
    process_cpu_seconds_ = 0.0;
    bool started = false;
    // CLAP requires start_processing on the audio thread. `started` is a local captured by
    // reference and read right after, so run() has to finish the work before it returns.
    audio_thread_.run([&] { started = processing_ = plugin_->start_processing(plugin_); });
    if (!started) {
        // The plug-in was activated but will not process, so the activation is taken back and the
        // caller finds it inactive, as after any other failure here.
        stage_ = Stage::Initialised;
        plugin_->deactivate(plugin_);
        return std::unexpected("start_processing returned false");
    }
    return {};
}

void PluginHost::deactivate() {
    // Makes a repeated call harmless, such as the destructor's after an explicit deactivate().
    if (!active()) return;
    audio_thread_.run([&] {
        // Cleared on the audio thread, where a stream checks it before each block. A running
        // stream thus idles through a restart and resumes once activate() sets it again.
        processing_ = false;
        plugin_->stop_processing(plugin_);
    });
    stage_ = Stage::Initialised;
    // Comes after stop_processing has finished on the audio thread; CLAP forbids deactivating a
    // plug-in that is still processing.
    plugin_->deactivate(plugin_);
}

std::expected<clap::clap_process_status, std::string> PluginHost::process(
    std::span<clap::clap_audio_buffer> inputs, std::span<clap::clap_audio_buffer> outputs,
    std::uint32_t frames, std::span<const ParamChange> changes, std::span<const NoteChange> notes,
    std::span<const MidiChange> midi) {
    if (!active()) return std::unexpected("process needs an active plug-in");
    std::expected<clap::clap_process_status, std::string> result;
    // Runs the block on the audio thread and waits for it, which is why the spans and `result` can
    // be captured by reference.
    audio_thread_.run([&] { result = process_here(inputs, outputs, frames, changes, notes, midi); });
    return result;
}

// Runs one block on the calling thread, which must be the audio thread: process() gets there
// through run(), a stream's callback is there already. Bad input is refused before the plug-in is
// called, leaving the time counters unchanged. A status of PROCESS_ERROR is no error here but is
// returned as the plug-in gave it, for the caller to judge.
std::expected<clap::clap_process_status, std::string> PluginHost::process_here(
    std::span<clap::clap_audio_buffer> inputs, std::span<clap::clap_audio_buffer> outputs,
    std::uint32_t frames, std::span<const ParamChange> changes, std::span<const NoteChange> notes,
    std::span<const MidiChange> midi) {
    if (!processing_) return std::unexpected("process needs a processing plug-in");
    if (frames == 0 || frames > max_frames_)
        return std::unexpected(fmt::format("block of {} frames outside 1..{}", frames, max_frames_));
    // An event time counts from the block's start, so a block of 256 takes 0 to 255.
    for (const auto& c : changes)
        if (c.sample >= frames)
            return std::unexpected(fmt::format("change at {} outside the block", c.sample));
    for (const auto& n : notes)
        if (n.sample >= frames) return std::unexpected(fmt::format("note at {} outside the block", n.sample));
    for (const auto& m : midi)
        if (m.sample >= frames) return std::unexpected(fmt::format("MIDI at {} outside the block", m.sample));

    // The three lists merged in time order; at one time notes come first, then changes, then MIDI.
    in_events_.clear();
    out_events_.clear();
    std::size_t c = 0, n = 0, m = 0;
    // Each list must already be sorted by sample, as only its front is looked at. With notes at 0
    // and 64, a change at 64 and MIDI at 10, the order is note 0, MIDI 10, note 64, change 64.
    while (c < changes.size() || n < notes.size() || m < midi.size()) {
        // An exhausted list counts as infinitely late, so it loses to any list that still has
        // events; the loop condition ensures there is one.
        constexpr std::uint64_t NONE = ~std::uint64_t{0};
        const std::uint64_t tc = c < changes.size() ? changes[c].sample : NONE;
        const std::uint64_t tn = n < notes.size() ? notes[n].sample : NONE;
        const std::uint64_t tm = m < midi.size() ? midi[m].sample : NONE;
        bool added = false;
        if (tn <= tc && tn <= tm) {
            const NoteChange& e = notes[n++];
            added = in_events_.add_note(e.on, e.channel, e.key, e.velocity, e.sample);
        } else if (tc <= tm) {
            const ParamChange& e = changes[c++];
            added = in_events_.add_param_value(e.id, nullptr, e.value, static_cast<std::uint32_t>(e.sample));
        } else {
            const MidiChange& e = midi[m++];
            added = in_events_.add_midi(e.bytes, e.sample);
        }
        if (!added) return std::unexpected("too many events in one block");
    }

    // Read once, so that the transport the plug-in sees and the advance of the song position below
    // agree even if set_transport() is called during the block.
    const bool playing = playing_;
    const clap::clap_event_transport transport =
        transport_event({.tempo = tempo_, .playing = playing, .position = song_position_}, sample_rate_);

    const clap::clap_process p{steady_time_,
                               frames,
                               &transport,
                               inputs.data(),
                               outputs.data(),
                               static_cast<std::uint32_t>(inputs.size()),
                               static_cast<std::uint32_t>(outputs.size()),
                               in_events_.list(),
                               out_events_.list()};
    // Measured tightly around the call, so merging the events does not count towards the plug-in's
    // CPU time.
    const double cpu_before = thread_cpu_seconds();
    const clap::clap_process_status status = plugin_->process(plugin_, &p);
    process_cpu_seconds_ += thread_cpu_seconds() - cpu_before;
    // The steady time runs on while the transport is stopped; the song position does not. After
    // two blocks of 256 playing and two stopped they stand at 1024 and 512.
    steady_time_ += frames;
    if (playing) song_position_ += frames;
    return status;
}

void PluginHost::start_stream(std::function<AudioThread::Clock::time_point()> block) {
    audio_thread_.start_stream([this, block = std::move(block)] {
        // Asked again before each block, on the thread that changes processing_, so `block` does
        // not run between stop_processing and start_processing. While idle the stream comes back
        // every millisecond.
        return processing_ ? block() : AudioThread::Clock::now() + STREAM_IDLE;
    });
}

// Delivers parameter changes without a block of audio, all at time 0. It reuses the event lists of
// process_here, so the output events of the last block are gone afterwards.
std::expected<void, std::string> PluginHost::flush(std::span<const ParamChange> changes) {
    const auto* ext = extension<clap::clap_plugin_params>(clap::EXT_PARAMS);
    if (ext == nullptr) return std::unexpected("the plug-in has no parameters");
    in_events_.clear();
    out_events_.clear();
    for (const auto& c : changes)
        if (!in_events_.add_param_value(c.id, nullptr, c.value, 0))
            return std::unexpected("too many parameter changes in one flush");
    // CLAP wants flush on the audio thread while the plug-in is active and on the main thread
    // otherwise.
    if (active())
        audio_thread_.run([&] { ext->flush(plugin_, in_events_.list(), out_events_.list()); });
    else
        ext->flush(plugin_, in_events_.list(), out_events_.list());
    return {};
}

// [SECTION] State

std::expected<std::vector<std::uint8_t>, std::string> PluginHost::save_state(std::size_t chunk) {
    const auto* ext = extension<clap::clap_plugin_state>(clap::EXT_STATE);
    if (ext == nullptr) return std::unexpected("the plug-in has no state extension");
    // A chunk above 0 makes the plug-in save in pieces of at most that many bytes; the collected
    // bytes should be the same as without a limit.
    MemoryOutStream out{chunk};
    if (!ext->save(plugin_, out.stream())) return std::unexpected("state save returned false");
    return out.bytes();
}

std::expected<void, std::string> PluginHost::load_state(std::span<const std::uint8_t> bytes,
                                                        std::size_t chunk) {
    const auto* ext = extension<clap::clap_plugin_state>(clap::EXT_STATE);
    if (ext == nullptr) return std::unexpected("the plug-in has no state extension");
    // The stream only borrows `bytes`, which is enough because it does not outlive this call.
    MemoryInStream in{bytes, chunk};
    if (!ext->load(plugin_, in.stream()))
        return std::unexpected(fmt::format("state load of {} bytes returned false", bytes.size()));
    return {};
}

// [SECTION] Requests and records

std::expected<void, std::string> PluginHost::pump() {
    // exchange clears the flag before the request is served, so one raised again during
    // on_main_thread is kept for the next pump() instead of being wiped afterwards.
    if (callback_requested_.exchange(false)) plugin_->on_main_thread(plugin_);
    // An active plug-in's request is cleared without a call here, because its changes come out
    // through process.
    if (flush_requested_.exchange(false) && !active()) {
        // An inactive plug-in only sees its parameter changes through flush.
        if (auto f = flush({}); !f) return f;
    }
    // Reactivates with the same rate and block size; a request from an inactive plug-in is
    // dropped, as its next activation serves the purpose. If activate() refuses, the plug-in stays
    // inactive and the caller gets the error.
    if (restart_requested_.exchange(false) && active()) {
        const double rate = sample_rate_;
        const std::uint32_t frames = max_frames_;
        deactivate();
        if (auto a = activate(rate, frames); !a) return std::unexpected("restart: " + a.error());
    }
    if (const auto* ext = extension<clap::clap_plugin_timer_support>(clap::EXT_TIMER_SUPPORT);
        ext != nullptr) {
        // Taken once for the whole pass. A timer registered from within on_timer is due at least 1
        // ms after it, so it waits for a later pump().
        const std::int64_t now = now_ms();
        for (std::size_t i = 0; i < timers_.size(); ++i) {  // on_timer may unregister: index, no iterator
            if (timers_[i].due_ms > now) continue;
            // Moved on before the call, because on_timer may remove the entry. Counting from now
            // drops missed periods: a timer of 16 ms due at 100 and reached at 150 fires once and
            // is next due at 166, rather than catching up on 116, 132 and 148.
            timers_[i].due_ms = now + timers_[i].period_ms;
            ext->on_timer(plugin_, timers_[i].id);
        }
    }
    return {};
}

std::vector<LogLine> PluginHost::log() const {
    // The plug-in may log from another thread meanwhile, so the caller gets a copy made under the
    // lock.
    std::lock_guard lock{record_mutex_};
    return log_;
}

std::vector<std::string> PluginHost::misbehaviour() const {
    std::lock_guard lock{record_mutex_};
    return misbehaviour_;
}

void PluginHost::note_misbehaviour(std::string what) {
    std::fprintf(stderr, "plug-in misbehaviour: %s\n", what.c_str());
    // Callbacks on the wrong thread are just what ends up here, so the record has to accept
    // entries from any thread.
    std::lock_guard lock{record_mutex_};
    misbehaviour_.push_back(std::move(what));
}

void PluginHost::expect_main_thread(std::string_view call) {
    // Records the breach and returns; the callback that asked still does its work, so one wrong
    // call does not hide those after it.
    if (std::this_thread::get_id() != main_thread_)
        note_misbehaviour(fmt::format("{} called from a thread other than the main thread", call));
}

void PluginHost::expect_audio_thread(std::string_view call) {
    if (!audio_thread_.is_current())
        note_misbehaviour(fmt::format("{} called from outside the audio thread", call));
}

// [SECTION] Fd loop

std::vector<int> PluginHost::watched_fds() const {
    // A copy, so the caller can loop over it while on_fd registers or removes fds.
    std::vector<int> out;
    for (const auto& f : fds_) out.push_back(f.first);
    return out;
}

void PluginHost::serve_fd(int fd, clap::clap_posix_fd_flags flags) {
    const auto* ext = extension<clap::clap_plugin_posix_fd_support>(clap::EXT_POSIX_FD_SUPPORT);
    if (ext == nullptr) {
        // The plug-in used the host's side of the extension but has no on_fd to receive events, so
        // nothing can be delivered.
        note_misbehaviour("registered an fd but offers no posix-fd-support");
        return;
    }
    ext->on_fd(plugin_, fd, flags);
}

// How long a loop may sleep before pump() has a timer to fire; empty means no timer limits it.
// With timers due at 110 and 120 the result is 5 at time 105, and 0 at 130, since an overdue timer
// must not give a negative wait.
std::optional<std::int64_t> PluginHost::next_timer_ms() const {
    if (timers_.empty()) return std::nullopt;
    std::int64_t due = timers_.front().due_ms;
    for (const Timer& t : timers_) due = std::min(due, t.due_ms);
    return std::max<std::int64_t>(due - now_ms(), 0);
}

}  // namespace testhost
