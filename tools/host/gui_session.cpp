/*
 * Runs plug-in editors inside plain X11 windows, plays a script into the last of them and prints
 * or writes what was asked for. run_gui drives it all: it reads the inputs, loads the instances,
 * and only then connects to the X server, opens the editors and closes all but the last instance.
 * Each scripted frame sends its steps, gives the instances 16 ms in run_frame and closes the audio
 * frame before its print steps are read. The audio, when there is any, belongs to the last
 * instance and has to stop before that instance goes. Failures travel up as messages, with wrong
 * input marked apart from a failing run.
 */
#include "host/gui_session.h"

#include <X11/Xlib.h>
#include <fmt/format.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "host/drop_target.h"
#include "host/gui_script.h"
#include "host/plugin_host.h"
#include "host/state_fields.h"
#include "host/wav_file.h"
#include "host/window_png.h"
#include "host/x11_input.h"
#include "platform/atomic_file.h"

// Index
// - [SECTION] Inputs read before any window
// - [SECTION] Instances
// - [SECTION] Frame loop
// - [SECTION] Script steps
// - [SECTION] Prints
// - [SECTION] Session

namespace testhost {

namespace {

using Clock = std::chrono::steady_clock;
// The length of one host frame, used as the deadline in run_frame and to count the frames of an
// idle second.
constexpr auto FRAME = std::chrono::milliseconds{16};
constexpr unsigned long HOST_FILL = 0x303030;  // the host window's own colour
constexpr int DROP_TARGET_GAP = 20;            // right of the editor, in pixels
constexpr unsigned DROP_TARGET_SIZE = 200;

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The second member marks the error as one of the caller's input. Errors built from a message
// alone leave it at its default.
GuiError input_error(std::string message) {
    return {std::move(message), true};
}

// [SECTION] Inputs read before any window

struct Prepared {
    Script script;
    std::optional<std::vector<std::uint8_t>> state;
    std::vector<FieldAssignment> fields;
    std::unique_ptr<LiveAudio> live;  // with `process`
};

// Checks what can be checked without the plug-in or a display, so these errors come before either
// is touched. run_gui reports whatever fails here as an input error.
std::expected<Prepared, std::string> prepare(const GuiOptions& options) {
    Prepared p;
    auto script = script_parse(options.script);
    if (!script) return std::unexpected(script.error());
    p.script = std::move(*script);
    // A script cut short at the last frame would check a state its last commands never made.
    if (p.script.frames.size() > options.frames)
        return std::unexpected(fmt::format("script: its {} frames do not fit in --frames {}",
                                           p.script.frames.size(), options.frames));
    // play_step uses the audio pointer without a test for MIDI, note and transport steps, and this
    // refusal is what makes that hold.
    if (p.script.needs_audio && !options.process)
        return std::unexpected("script: MIDI and transport commands need --process");
    if (options.state) {
        auto text = platform::read_file(*options.state);
        if (!text) return std::unexpected(text.error());
        p.state.emplace(text->begin(), text->end());
    }
    for (const std::string& f : options.fields) {
        auto field = field_assignment_parse(f);
        if (!field) return std::unexpected(field.error());
        p.fields.push_back(std::move(*field));
    }
    if (options.process) {
        LiveOptions live = options.live;
        // Recording is asked for only when there is a file to write it to, whatever the passed
        // live options said.
        live.record = options.out.has_value();
        auto prepared = LiveAudio::prepare(live);
        if (!prepared) return std::unexpected(prepared.error());
        p.live = std::move(*prepared);
    }
    return p;
}

// [SECTION] Instances

struct Instance {
    // Null once close_instance has run; run_frame skips such an instance.
    std::unique_ptr<PluginHost> host;
    const clap::clap_plugin_gui* gui = nullptr;
    Window parent = 0;
    std::uint32_t width = 0, height = 0;
    // Counts descriptors served, not passes of the loop: two ready in one poll add 2, a timer adds
    // nothing.
    std::uint64_t wakeups = 0;  // fd calls served
};

// The state and fields of the options, through the plug-in's own state load.
std::expected<void, GuiError> restore(PluginHost& host, const GuiOptions& options, const Prepared& p) {
    // The state file goes in first, so the fields below are written over what the plug-in made of
    // that file, not over its defaults.
    if (p.state)
        if (auto l = host.load_state(*p.state); !l)
            return std::unexpected(input_error(fmt::format("{}: {}", options.state->string(), l.error())));
    if (p.fields.empty()) return {};
    // The fields are edited into a state the plug-in itself has just saved. A failed save is the
    // plug-in's, so it is not marked as an input error.
    auto bytes = host.save_state();
    if (!bytes) return std::unexpected(GuiError{bytes.error()});
    for (const FieldAssignment& f : p.fields) {
        auto crafted = state_with_field(*bytes, f);
        if (!crafted)
            return std::unexpected(input_error(fmt::format("--field {}: {}", f.key, crafted.error())));
        // Each assignment works on the result of the one before, and the plug-in loads the final
        // bytes once, after the loop.
        bytes = std::move(*crafted);
    }
    if (auto l = host.load_state(*bytes); !l)
        return std::unexpected(
            input_error(fmt::format("the plug-in refused the state --field wrote: {}", l.error())));
    return {};
}

// Creates the plug-in and restores the state: all before any window.
std::expected<Instance, GuiError> load_instance(const std::filesystem::path& plugin,
                                                std::string_view plugin_id, const GuiOptions& options,
                                                const Prepared& prepared) {
    auto host = PluginHost::load(plugin, plugin_id, options.fd_loop);
    if (!host) return std::unexpected(GuiError{host.error()});
    Instance in;
    in.host = std::move(*host);
    if (auto r = restore(*in.host, options, prepared); !r) return std::unexpected(r.error());
    return in;
}

// Opens the editor of a loaded instance in a window of the host's.
std::expected<void, std::string> open_editor(Display* display, const GuiOptions& options, Instance& in) {
    const clap::clap_plugin* p = &in.host->plugin();
    in.gui = static_cast<const clap::clap_plugin_gui*>(p->get_extension(p, clap::EXT_GUI));
    if (in.gui == nullptr) return std::unexpected("the plug-in offers no gui extension");
    // The last argument, false, asks for an embedded editor rather than a floating one; the create
    // call below has to ask for the same.
    if (!in.gui->is_api_supported(p, clap::WINDOW_API_X11, false))
        return std::unexpected("gui.is_api_supported(x11, embedded) is false");
    // A refused scale is reported and the run goes on at whatever size the plug-in gives.
    if (options.scale && !in.gui->set_scale(p, *options.scale))
        std::fprintf(stderr, "gui.set_scale(%g) refused\n", *options.scale);
    if (!in.gui->create(p, clap::WINDOW_API_X11, false)) return std::unexpected("gui.create(x11) refused");
    if (!in.gui->get_size(p, &in.width, &in.height) || in.width == 0 || in.height == 0)
        return std::unexpected("gui.get_size gave no size");

    // The window takes the size just read, which is why get_size comes first and a zero side is
    // refused: X does not accept a window without width or height.
    in.parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, in.width, in.height, 0, 0, HOST_FILL);
    XStoreName(display, in.parent, "zt-host");
    XMapWindow(display, in.parent);
    // Waits until the server has handled the requests, so the window exists before its id goes to
    // the plug-in, which may talk to the server over a connection of its own.
    XSync(display, False);
    clap::clap_window window{};
    window.api = clap::WINDOW_API_X11;
    window.x11 = in.parent;
    if (!in.gui->set_parent(p, &window)) {
        in.gui->destroy(p);
        return std::unexpected("gui.set_parent refused");
    }
    in.gui->show(p);
    return {};
}

// Needs an instance whose editor was opened, as `gui` is used untested. The order matters: the
// editor goes before the window it sits in, and the host last, because `p` and `gui` belong to the
// plug-in it holds.
void close_instance(Display* display, Instance& in) {
    const clap::clap_plugin* p = &in.host->plugin();
    in.gui->hide(p);
    in.gui->destroy(p);
    XDestroyWindow(display, in.parent);
    XSync(display, False);
    in.host.reset();
}

// Takes the first child of the host's window, or 0 when there is none. X lists children from the
// bottom of the stack up, so with several this is the lowest.
Window editor_window(Display* display, Window parent) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) != 0 && count > 0) found = children[0];
    // Xlib allocated the list, so it is freed here, after the id has been copied out.
    if (children != nullptr) XFree(children);
    return found;
}

// Reports the first recorded complaint; callers run it before close_instance, which drops the host
// that holds the list.
std::expected<void, std::string> check_host(const Instance& in) {
    const auto wrong = in.host->misbehaviour();
    if (!wrong.empty()) return std::unexpected("plug-in misbehaved: " + wrong.front());
    return {};
}

// [SECTION] Frame loop

// One host frame: serves fds and timers of every live instance until 16 ms have passed.
std::expected<void, std::string> run_frame(std::vector<Instance>& live) {
    const auto deadline = Clock::now() + FRAME;
    while (true) {
        // Rebuilt on each pass, since the calls made below may change which descriptors and timers
        // the plug-in has. `owners` runs parallel to `fds` and tells whose descriptor each entry
        // is.
        std::vector<pollfd> fds;
        std::vector<Instance*> owners;
        // The cast drops fractions: with 0.4 ms left the wait is 0, and the loop polls without
        // sleeping until the deadline.
        std::int64_t wait_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        for (Instance& in : live) {
            if (!in.host) continue;
            for (const int fd : in.host->watched_fds()) {
                fds.push_back({fd, POLLIN, 0});
                owners.push_back(&in);
            }
            // The earliest timer of any instance shortens the sleep: with 12 ms left and a timer
            // due in 5, poll waits at most 5.
            if (const auto t = in.host->next_timer_ms()) wait_ms = std::min(wait_ms, *t);
        }
        // An overdue timer or a passed deadline must not go through as a negative number, which
        // poll takes as waiting without limit.
        poll(fds.data(), fds.size(), static_cast<int>(std::max<std::int64_t>(wait_ms, 0)));
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLERR | POLLHUP)) == 0) continue;
            ++owners[i]->wakeups;
            // Input wins when a descriptor is both readable and hung up; an error is reported only
            // when there is nothing to read.
            owners[i]->host->serve_fd(
                fds[i].fd, (fds[i].revents & POLLIN) != 0 ? clap::POSIX_FD_READ : clap::POSIX_FD_ERROR);
        }
        // Runs on each pass, whether or not a descriptor fired, and a failure ends the frame
        // early.
        for (Instance& in : live)
            if (in.host)
                if (auto pumped = in.host->pump(); !pumped) return pumped;
        // Tested at the end, so even a late frame serves and pumps once.
        if (Clock::now() >= deadline) return {};
    }
}

// [SECTION] Script steps

// What the steps reach: the editor's window (none when the editor made none), the audio.
struct StepTargets {
    Display* display;
    const Instance& instance;
    X11Input* input;
    // Null without --process.
    LiveAudio* live;
};

std::expected<void, std::string> play_step(const StepTargets& t, const ScriptStep& step) {
    using Kind = ScriptStep::Kind;
    switch (step.kind) {
        case Kind::Pointer:
        case Kind::Button:
        case Kind::Key:
            // Reported only when a step needs the window, so a script without pointer or key steps
            // still runs on an editor that made none.
            if (t.input == nullptr) return std::unexpected("the editor made no window inside the host's");
            return t.input->send(step);
        case Kind::Midi:
        case Kind::Note: {
            LiveEvent e;
            if (step.kind == Kind::Midi) {
                e.kind = LiveEvent::Kind::Midi;
                e.midi.bytes = step.midi;
            } else {
                // The script's three bytes are channel, key and velocity: {0, 60, 64} becomes a
                // note-on of key 60 on channel 0 at 64 / 127, about 0.504.
                e.note = NoteChange{.on = step.midi[2] > 0,
                                    .key = step.midi[1],
                                    .velocity = step.midi[2] / 127.0,
                                    .channel = step.midi[0]};
            }
            // The queue refuses an event it has no room for, and the run ends there rather than go
            // on with part of the script's MIDI.
            if (!t.live->queue(e)) return std::unexpected("script: more MIDI than a block takes");
            return {};
        }
        case Kind::Play:
        case Kind::Stop:
            t.live->set_playing(step.kind == Kind::Play);
            return {};
        case Kind::Png:
            // Taken while the steps are being played, before this frame's run_frame, so it shows
            // what earlier frames drew.
            if (auto w =
                    window_png(t.display, t.instance.parent, t.instance.width, t.instance.height, step.file);
                !w)
                return w;
            std::printf("png: %s\n", step.file.c_str());
            return {};
        case Kind::Print:  // read once its frame has run (print_at_steps)
            return {};
    }
    return {};
}

// [SECTION] Prints

std::string_view sent_kind(std::uint16_t type) {
    switch (type) {
        case clap::EVENT_NOTE_ON:
            return "note-on";
        case clap::EVENT_NOTE_OFF:
            return "note-off";
        case clap::EVENT_NOTE_CHOKE:
            return "note-choke";
        case clap::EVENT_NOTE_END:
            return "note-end";
        default:
            return "midi";
    }
}

void print_sent(const LiveAudio& live) {
    std::printf("sent: %llu note and MIDI event(s)\n", static_cast<unsigned long long>(live.sent_count()));
    for (const SentEvent& e : live.sent()) {
        if (e.type == clap::EVENT_MIDI) {
            std::printf("sent %llu midi %02x %02x %02x\n", static_cast<unsigned long long>(e.sample),
                        e.midi[0], e.midi[1], e.midi[2]);
            continue;
        }
        // A negative channel is CLAP's wildcard and prints as "*". Others print from 1, as the
        // script writes them: channel 0 shows as 1.
        const std::string channel = e.channel < 0 ? "*" : std::to_string(e.channel + 1);
        std::printf("sent %llu %s ch %s key %d vel %.3f\n", static_cast<unsigned long long>(e.sample),
                    std::string(sent_kind(e.type)).c_str(), channel.c_str(), e.key, e.velocity);
    }
}

// The --print, --print-shared and --print-field lines, each after `prefix`.
std::expected<void, std::string> print_readings(PluginHost& host, const GuiOptions& options,
                                                const std::string& prefix = {}) {
    const char* at = prefix.c_str();
    for (const std::string& id : options.print_params) {
        // An unknown name leaves `info` empty and so `value` too, which makes both failures one
        // message. Lines printed before a failure stay printed.
        const auto info = host.find_param(id);
        const auto value = info ? host.param_value(info->id) : std::nullopt;
        if (!value) return std::unexpected(fmt::format("no value of parameter \"{}\"", id));
        std::printf("%sparam %s: %g\n", at, id.c_str(), *value);
    }
    for (const std::string& name : options.print_shared) {
        const auto value = host.reading(name);
        if (!value) return std::unexpected(fmt::format("the plug-in publishes no reading \"{}\"", name));
        std::printf("%sshared %s: %g\n", at, name.c_str(), *value);
    }
    if (options.print_fields.empty()) return {};
    // One save serves all the fields, so they describe the same moment; the return above spares
    // the plug-in a save when no field is asked for.
    auto bytes = host.save_state();
    if (!bytes) return std::unexpected(bytes.error());
    for (const std::string& key : options.print_fields) {
        auto text = state_field(*bytes, key);
        if (!text) return std::unexpected(text.error());
        std::printf("%sfield %s: %s\n", at, key.c_str(), text->c_str());
    }
    return {};
}

// The script's print steps of a frame that has run, the audio still playing.
std::expected<void, std::string> print_at_steps(PluginHost& host, const GuiOptions& options,
                                                const ScriptFrame& frame) {
    for (const ScriptStep& step : frame)
        if (step.kind == ScriptStep::Kind::Print)
            if (auto p = print_readings(host, options, fmt::format("at {}: ", step.label)); !p) return p;
    return {};
}

}  // namespace

// [SECTION] Session

std::expected<void, GuiError> run_gui(const std::filesystem::path& plugin, std::string_view plugin_id,
                                      const GuiOptions& options) {
    auto prepared = prepare(options);
    if (!prepared) return std::unexpected(input_error(prepared.error()));
    // `prepared` keeps ownership. It is declared before the instances and so outlives them.
    LiveAudio* live = prepared->live.get();
    const auto fail = [](std::string message) { return std::unexpected(GuiError{std::move(message)}); };

    DisplayPtr display;  // outlives the instances: their editors' windows are children of its windows
    std::vector<Instance> instances;
    // On every way out the audio stops before its instance goes.
    struct StopLive {
        LiveAudio* live;
        // Runs on early returns before start was reached, and again after the run's own stop, so
        // LiveAudio::stop has to accept both. The result is dropped because a destructor cannot
        // return it.
        ~StopLive() {
            if (live != nullptr) (void)live->stop();
        }
    } const stop_live{live};
    // Zero instances are taken as one, since the code below relies on there being a last one.
    const std::uint32_t count = std::max<std::uint32_t>(options.instances, 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto in = load_instance(plugin, plugin_id, options, *prepared);
        if (!in) {
            // Copied whole and only the message extended, so the mark of an input error survives.
            GuiError e = in.error();
            e.message = fmt::format("instance {}: {}", i + 1, e.message);
            return std::unexpected(e);
        }
        instances.push_back(std::move(*in));
    }

    display.reset(XOpenDisplay(nullptr));
    if (!display) return fail("cannot connect to the X server ($DISPLAY)");
    Display* d = display.get();
    for (std::uint32_t i = 0; i < count; ++i) {
        Instance& in = instances[i];
        // The last instance plays: activated before its window opens, as a host's project is.
        if (live != nullptr && i + 1 == count)
            if (auto s = live->start(*in.host); !s) return fail(s.error());
        if (auto o = open_editor(d, options, in); !o)
            return fail(fmt::format("instance {}: {}", i + 1, o.error()));
        // Lets the new editor start while those opened before it go on being served, because
        // run_frame covers the whole list.
        if (auto f = run_frame(instances); !f) return fail(f.error());
    }
    // The others draw a few frames beside the last, then close.
    constexpr int SHARED_FRAMES = 5;
    for (int i = 0; i < SHARED_FRAMES && instances.size() > 1; ++i)
        if (auto f = run_frame(instances); !f) return fail(f.error());
    while (instances.size() > 1) {
        // Asked before closing, as the complaints go with the host.
        if (auto c = check_host(instances.front()); !c) return fail(c.error());
        close_instance(d, instances.front());
        instances.erase(instances.begin());
    }
    // Taken only now: each erase above moves the remaining instances down, which would leave an
    // earlier reference pointing at the wrong place.
    Instance& last = instances.back();
    std::printf("gui: %u x %u pixels\n", last.width, last.height);

    const Window target = editor_window(d, last.parent);
    // The window the editor made, beside the size it reported: a scale fault shows as the two
    // differing.
    XWindowAttributes made{};
    if (target != 0 && XGetWindowAttributes(d, target, &made) != 0)
        std::printf("editor window: %d x %d pixels\n", made.width, made.height);
    // Stays empty when the editor made no window; play_step then sees a null pointer.
    std::optional<X11Input> input;
    if (target != 0) input.emplace(d, target);
    std::unique_ptr<DropTarget> drop;
    if (options.drop_target)
        drop = DropTarget::open(d, static_cast<int>(last.width) + DROP_TARGET_GAP, 0, DROP_TARGET_SIZE,
                                DROP_TARGET_SIZE);
    const StepTargets targets{d, last, input ? &*input : nullptr, live};
    const auto& frames = prepared->script.frames;
    // The order within a frame counts: begin_frame comes before the steps that queue MIDI,
    // end_frame after the editor has run, and print steps last. Frames beyond the script's end run
    // with no steps.
    for (std::uint32_t frame = 0; frame < options.frames; ++frame) {
        if (live != nullptr) live->begin_frame();
        if (frame < frames.size())
            for (const ScriptStep& step : frames[frame])
                if (auto r = play_step(targets, step); !r) return fail(r.error());
        // Xlib may still hold the steps' requests in its buffer, and run_frame polls the plug-in's
        // descriptors, not this connection, so they are pushed out here.
        XFlush(d);
        if (auto f = run_frame(instances); !f) return fail(f.error());
        if (drop) drop->pump();
        if (live != nullptr)
            if (auto r = live->end_frame(); !r) return fail(r.error());
        if (frame < frames.size())
            if (auto p = print_at_steps(*last.host, options, frames[frame]); !p) return fail(p.error());
    }
    if (options.png) {
        if (auto w = window_png(d, last.parent, last.width, last.height, *options.png); !w)
            return fail(w.error());
        std::printf("png: %s\n", options.png->string().c_str());
    }
    // Stopped here so that an error can be returned, and before close_instance below destroys the
    // plug-in. The final readings and the recording are taken after it, unlike the print steps,
    // which read while the audio plays.
    if (live != nullptr)
        if (auto s = live->stop(); !s) return fail(s.error());
    if (auto p = print_readings(*last.host, options); !p) return fail(p.error());
    if (live != nullptr && options.print_notes) print_sent(*live);
    if (live != nullptr && options.out) {
        if (auto w = wav_write(*options.out, live->recorded()); !w) return fail(w.error());
        std::printf("out: %zu samples into %s\n", live->recorded().frames(), options.out->string().c_str());
    }
    for (std::uint32_t s = 0; s < options.idle_seconds; ++s) {
        const std::uint64_t before = last.wakeups;
        // 1000 / 16 gives 62 frames, or 992 ms, so an idle second is slightly short of a real one.
        for (int f = 0; f < 1000 / FRAME.count(); ++f)
            if (auto r = run_frame(instances); !r) return fail(r.error());
        std::printf("idle second %u: %llu wake-ups\n", s + 1,
                    static_cast<unsigned long long>(last.wakeups - before));
    }
    // Checked after the idle time, so misbehaviour during it fails the run too.
    if (auto c = check_host(last); !c) return fail(c.error());
    close_instance(d, last);
    return {};
}

}  // namespace testhost
