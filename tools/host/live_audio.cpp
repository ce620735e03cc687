/*
 * Passes samples and events between the main and the audio thread through rings, with block() as
 * the audio thread's step. prepare() makes the input sources, start() sizes the buffers and hands
 * block() to the host's stream, and from then on begin_frame() and end_frame() bracket each editor
 * frame until stop(). block() says by the time it returns when it wants to run again, and stores
 * processed_ last, so a block that counts as done has its output in the rings already. A failure
 * ends the processing for the rest of the run and reaches the main thread through failed_, at the
 * next end_frame() or at stop().
 */
#include "host/live_audio.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "host/wav_file.h"

// Index
// - [SECTION] Preparing
// - [SECTION] Main thread
// - [SECTION] Audio thread

namespace testhost {
namespace {

using Clock = AudioThread::Clock;

constexpr std::size_t SIGNAL_CHANNELS = 2;  // as render makes a signal: a port takes channel min(c, 1)
constexpr auto FULL_WAIT = std::chrono::milliseconds{1};  // a block with no room for its output waits
constexpr double RECORD_SECONDS = 4.0;                    // room for the output between two frames, at least

}  // namespace

// [SECTION] Preparing

std::expected<std::unique_ptr<LiveAudio>, std::string> LiveAudio::prepare(const LiveOptions& options) {
    std::unique_ptr<LiveAudio> live{new LiveAudio(options)};
    if (options.in && !options.signal.empty())
        return std::unexpected("give one of --in and --signal, not both");
    // The rate has to be settled in this step, because the signals, the sidechain's too, are
    // generated at live->rate_.
    if (options.in) {
        auto wav = wav_read(*options.in);
        if (!wav) return std::unexpected(wav.error());
        if (options.rate && *options.rate != wav->rate)
            return std::unexpected(fmt::format("{}: sample rate {} Hz, --rate asks {} Hz (no resampling)",
                                               options.in->string(), wav->rate, *options.rate));
        // block() takes positions modulo the file's length, so a length of zero must not get that
        // far.
        if (wav->frames() == 0)
            return std::unexpected(fmt::format("{}: no audio to loop", options.in->string()));
        live->rate_ = wav->rate;
        live->main_file_ = std::move(*wav);
    } else {
        live->rate_ = options.rate.value_or(48000.0);
        auto signal = SignalSource::make(options.signal.empty() ? "silence" : options.signal, live->rate_);
        if (!signal) return std::unexpected(signal.error());
        live->main_signal_ = std::move(*signal);
    }
    if (!options.sidechain.empty()) {
        auto side = SignalSource::make(options.sidechain, live->rate_);
        if (!side) return std::unexpected("--sidechain: " + side.error());
        live->side_signal_ = std::move(*side);
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused together
    // with 0 and negative values.
    if (options.audio_per_frame && !(*options.audio_per_frame > 0 && *options.audio_per_frame <= 60))
        return std::unexpected("--audio-per-frame: seconds from 0 to 60");
    return live;
}

LiveAudio::~LiveAudio() {
    // host_ is set only between a successful start() and stop(). The stream's callback holds
    // `this`, so it has to end before the members go; the host must therefore still exist here
    // unless stop() was called.
    if (host_ != nullptr) (void)stop();
}

// [SECTION] Main thread

std::expected<void, std::string> LiveAudio::start(PluginHost& host) {
    if (auto a = host.activate(rate_, options_.block); !a) return a;
    host.set_transport(options_.tempo, options_.playing);
    buffers_ = std::make_unique<HostBuffers>(host, options_.block);
    if (buffers_->out_ports.empty()) {
        // host_ is still null, so neither stop() nor the destructor would deactivate; each error
        // path after the activation does it itself.
        host.deactivate();
        return std::unexpected("the plug-in has no audio output port");
    }
    main_in_ = main_port(buffers_->in_ports);
    main_out_ = main_port(buffers_->out_ports);
    // Takes the first input port that is not the main one; has_side_ keeps later ports from
    // replacing it.
    for (std::size_t i = 0; i < buffers_->in_ports.size(); ++i)
        if (i != main_in_ && !has_side_) {
            side_in_ = i;
            has_side_ = true;
        }
    if (side_signal_ && !has_side_) {
        host.deactivate();
        return std::unexpected("--sidechain: the plug-in has no second audio input");
    }
    scratch_.assign(SIGNAL_CHANNELS, std::vector<float>(options_.block, 0.0f));
    // One pop yields at most QUEUE_CAPACITY events, so with this room the push_backs in block()
    // don't allocate on the audio thread. popped_ is resized instead, because pop writes into
    // existing elements.
    block_notes_.reserve(QUEUE_CAPACITY);
    block_midi_.reserve(QUEUE_CAPACITY);
    popped_.resize(QUEUE_CAPACITY);
    const std::size_t out_channels = buffers_->out_ports[main_out_].channel_count;
    interleaved_.resize(out_channels * options_.block);
    if (options_.record) {
        // Room for at least four frames' worth of audio: 2 s per frame gives 8 s, while 0.016 s
        // stays at the minimum of 4 s. In stereo at 48000 Hz with blocks of 256 that minimum is 2
        // * (192000 + 256) = 384512 floats.
        const double seconds = std::max(RECORD_SECONDS, 4.0 * options_.audio_per_frame.value_or(0.0));
        recording_ = std::make_unique<SpscRing<float>>(
            out_channels * (static_cast<std::size_t>(seconds * rate_) + options_.block));
        recorded_ = audio_silence(rate_, out_channels, 0);
    }
    // Set once nothing can fail any more, and before the stream starts, since block() uses host_
    // and started_ from its first call.
    host_ = &host;
    started_ = Clock::now();
    host.start_stream([this] { return block(); });
    return {};
}

void LiveAudio::begin_frame() {
    if (!options_.audio_per_frame) return;
    // The grant is computed from the frame count, not added up, so rounding does not accumulate:
    // 0.016 s at 44100 Hz is 705.6 samples, which grants 705 after one frame and 1411 after two,
    // where adding 705 twice would give 1410.
    ++frames_begun_;
    granted_ =
        static_cast<std::uint64_t>(static_cast<double>(frames_begun_) * *options_.audio_per_frame * rate_);
}

std::expected<void, std::string> LiveAudio::end_frame() {
    // At a fixed amount per frame the frame ends when no whole block of it is left.
    while (options_.audio_per_frame && !failed_ && granted_ - processed_ >= options_.block) {
        // Draining inside the wait matters: block() holds back while the recording has no room, so
        // waiting without collecting could leave both threads waiting for each other. The
        // subtraction in the condition cannot wrap, as block() does not go past granted_.
        collect();
        std::this_thread::sleep_for(FULL_WAIT);
    }
    collect();
    if (failed_) {
        std::lock_guard lock{failure_mutex_};
        return std::unexpected(failure_);
    }
    return {};
}

bool LiveAudio::queue(const LiveEvent& event) {
    // The event keeps its own sample offset; one at or beyond the block size makes process_here
    // refuse the block, which fails the stream.
    return to_audio_.push(event);
}

void LiveAudio::set_playing(bool playing) {
    if (host_ != nullptr) host_->set_transport(options_.tempo, playing);
}

std::expected<void, std::string> LiveAudio::stop() {
    if (host_ == nullptr) return {};
    // The stream ends first, so that no block runs into the deactivation and the last collect()
    // finds everything the audio thread pushed.
    host_->stop_stream();
    host_->deactivate();
    host_ = nullptr;
    collect();
    if (failed_) {
        std::lock_guard lock{failure_mutex_};
        return std::unexpected(failure_);
    }
    return {};
}

void LiveAudio::collect() {
    if (recording_) {
        const std::size_t channels = recorded_.channels.size();
        std::vector<float> chunk(channels * options_.block);
        // Blocks are pushed whole and the chunk holds exactly one, so index 0 belongs to channel 0
        // and i % channels gives the channel.
        while (const std::size_t n = recording_->pop(chunk)) {
            for (std::size_t i = 0; i < n; ++i) recorded_.channels[i % channels].push_back(chunk[i]);
        }
    }
    SentEvent e;
    while (sent_ring_.pop(std::span(&e, 1)) == 1) sent_.push_back(e);
}

// [SECTION] Audio thread

void LiveAudio::fail(std::string what) {
    std::lock_guard lock{failure_mutex_};
    // Keeps the first message. failed_ is set under the same lock, so a thread that sees it and
    // then locks reads a complete text.
    if (!failed_) failure_ = std::move(what);
    failed_ = true;
}

Clock::time_point LiveAudio::block() {
    const std::uint32_t n = options_.block;
    const std::uint64_t done = processed_;
    // The three early returns leave processed_ and the inputs untouched, so after a wait the same
    // block is tried again and no audio is skipped.
    if (failed_) return Clock::now() + FULL_WAIT;
    if (options_.audio_per_frame && done + n > granted_) return Clock::now() + FULL_WAIT;
    if (recording_ && recording_->room() < interleaved_.size()) return Clock::now() + FULL_WAIT;

    // The inputs: the main one from the file or the signal, the sidechain from its signal.
    HostBuffers& b = *buffers_;
    // Fills both scratch channels and copies them to the port. A mono port takes the first, and a
    // port of four channels gets 0, 1, 1, 1.
    const auto feed = [&](SignalSource& source, PortBuffers& port) {
        const std::array<std::span<float>, SIGNAL_CHANNELS> channels{scratch_[0], scratch_[1]};
        source.fill(channels);
        for (std::size_t c = 0; c < port.channels.size(); ++c)
            std::ranges::copy(scratch_[std::min(c, SIGNAL_CHANNELS - 1)], port.channels[c].begin());
    };
    if (!b.in_storage.empty()) {
        PortBuffers& port = b.in_storage[main_in_];
        if (main_signal_) {
            feed(*main_signal_, port);
        } else {
            const std::size_t length = main_file_.frames();
            for (std::size_t c = 0; c < port.channels.size(); ++c) {
                const auto& src = main_file_.channels[std::min(c, main_file_.channels.size() - 1)];
                // The modulo on each sample lets a file shorter than a block repeat within it.
                // With 1000 frames, position 900 and a block of 256 this reads 900 to 999, then 0
                // to 155, and the next block starts at 156.
                for (std::uint32_t i = 0; i < n; ++i)
                    port.channels[c][i] = src[(file_position_ + i) % length];
            }
            file_position_ = (file_position_ + n) % length;
        }
    }
    if (has_side_) {
        PortBuffers& port = b.in_storage[side_in_];
        if (side_signal_)
            feed(*side_signal_, port);
        else
            for (auto& c : port.channels) std::ranges::fill(c, 0.0f);
    }

    // What the main thread queued goes into this block, at its start.
    block_notes_.clear();
    block_midi_.clear();
    const std::size_t queued = to_audio_.pop(popped_);
    for (std::size_t i = 0; i < queued; ++i) {
        if (popped_[i].kind == LiveEvent::Kind::Note)
            block_notes_.push_back(popped_[i].note);
        else
            block_midi_.push_back(popped_[i].midi);
    }

    const auto status = host_->process_here(b.ins, b.outs, n, {}, block_notes_, block_midi_);
    if (!status) {
        fail(status.error());
        return Clock::now();
    }
    if (*status == clap::PROCESS_ERROR) {
        fail(fmt::format("process returned an error in the block at sample {}", done));
        return Clock::now();
    }

    const auto& out = b.out_storage[main_out_].channels;
    for (std::size_t c = 0; c < out.size(); ++c)
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!std::isfinite(out[c][i])) {
                fail(fmt::format("non-finite output at sample {} of channel {}", done + i, c));
                return Clock::now();
            }
            interleaved_[i * out.size() + c] = out[c][i];
        }
    if (recording_ && !recording_->push(interleaved_)) {
        fail("the recording fell behind");  // cannot happen: the room was checked above
        return Clock::now();
    }

    const OutputEvents& events = host_->output_events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const clap::clap_event_header& h = events.at(i);
        // Type numbers have their CLAP meaning only in the core space; another space may reuse
        // them for other structs.
        if (h.space_id != clap::CORE_EVENT_SPACE_ID) continue;
        SentEvent e{.sample = done + h.time, .type = h.type};
        // The note types on, off, choke and end are the lowest core numbers and share
        // clap_event_note, which makes the cast valid.
        if (h.type <= clap::EVENT_NOTE_END) {
            const auto& note = reinterpret_cast<const clap::clap_event_note&>(h);
            e.channel = note.channel;
            e.key = note.key;
            e.velocity = note.velocity;
        } else if (h.type == clap::EVENT_MIDI) {
            std::ranges::copy(reinterpret_cast<const clap::clap_event_midi&>(h).data, e.midi.begin());
        } else {
            continue;
        }
        ++sent_count_;
        (void)sent_ring_.push(e);  // beyond the ring's room only counted
    }

    // Stored after the pushes: end_frame() stops waiting on this value and then expects to collect
    // the block's output.
    processed_ = done + n;
    if (options_.audio_per_frame) return Clock::now();
    // The due time counts from started_, not from now, so a late block does not shift the later
    // ones. At 48000 Hz the second block of 256 is due 5.33 ms after the start; a time already
    // past means running at once.
    const auto due = std::chrono::duration<double>(static_cast<double>(done + n) / rate_);
    return started_ + std::chrono::duration_cast<Clock::duration>(due);
}

}  // namespace testhost
