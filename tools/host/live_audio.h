#pragma once
// Audio that runs beside the editor, as a host's playback does: the plug-in is activated and
// the host's audio thread processes block after block while the main thread runs the editor's
// frames. The input is a generated signal or a WAV file, looped; the sidechain input gets a
// signal of its own. The main thread queues MIDI for the next block and switches the
// transport; the audio thread hands back every block's main output (recorded for a WAV) and the
// plug-in's output note and MIDI events.
//
// Pacing: at real time (each block waits for its time on the clock; a late block runs at once,
// so nothing is dropped), or a fixed amount of audio per editor frame, which the end of each
// frame waits for.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/plugin_host.h"
#include "host/port_buffers.h"
#include "host/signal.h"
#include "host/spsc_ring.h"

namespace testhost {

struct LiveOptions {
    std::string signal;                       // a signal spec (host/signal.h); empty with `in`
    std::optional<std::filesystem::path> in;  // a WAV file, looped
    std::string sidechain;                    // a signal spec for the first non-main input; empty: silence
    std::optional<double> rate;               // Hz; the WAV's when it is given, else 48000
    std::uint32_t block = 256;
    std::optional<double> audio_per_frame;  // seconds of audio per editor frame; none: real time
    bool record = false;                    // keep the main output for `recorded()`
    double tempo = 120.0;
    bool playing = true;
};

// What the main thread queues for the next block.
struct LiveEvent {
    enum class Kind : std::uint8_t { Note, Midi };
    Kind kind = Kind::Note;
    NoteChange note;
    MidiChange midi;
};

// A note or MIDI event the plug-in sent, at `sample` counted from the first processed block.
struct SentEvent {
    std::uint64_t sample = 0;
    std::uint16_t type = 0;  // clap::EVENT_NOTE_ON, EVENT_NOTE_OFF, EVENT_MIDI, ...
    std::int16_t channel = -1, key = -1;
    double velocity = 0.0;
    std::array<std::uint8_t, 3> midi{};
};

class LiveAudio {
  public:
    static constexpr std::size_t QUEUE_CAPACITY = 256;   // events waiting for the next block
    static constexpr std::size_t SENT_CAPACITY = 16384;  // sent events waiting for the main thread

    // Reads the input file and makes the signals: everything that can fail on a file or a spec
    // fails here, before a window opens. Allocates. [main-thread]
    static std::expected<std::unique_ptr<LiveAudio>, std::string> prepare(const LiveOptions& options);
    ~LiveAudio();
    LiveAudio(const LiveAudio&) = delete;
    LiveAudio& operator=(const LiveAudio&) = delete;

    // Activates `host` at the rate and block size and starts the stream. [main-thread]
    std::expected<void, std::string> start(PluginHost& host);
    // Around each editor frame: `begin_frame` hands the frame's audio over, `end_frame` waits
    // for it (at a fixed amount per frame), collects what the audio thread handed back and says
    // whether the stream failed. [main-thread]
    void begin_frame();
    std::expected<void, std::string> end_frame();
    // Queues an event for the next block; false when the queue is full. [main-thread]
    bool queue(const LiveEvent& event);
    void set_playing(bool playing);
    // Stops the stream, collects the rest and deactivates. [main-thread]
    std::expected<void, std::string> stop();

    [[nodiscard]] double rate() const noexcept { return rate_; }
    // The main output of every processed block, when recording. [main-thread]
    [[nodiscard]] const Audio& recorded() const noexcept { return recorded_; }
    // Note and MIDI events the plug-in sent, in order; `sent_count` also counts those the
    // hand-over had no room for. [main-thread]
    [[nodiscard]] const std::vector<SentEvent>& sent() const noexcept { return sent_; }
    [[nodiscard]] std::uint64_t sent_count() const noexcept { return sent_count_.load(); }

  private:
    explicit LiveAudio(const LiveOptions& options) : options_(options) {}
    AudioThread::Clock::time_point block();  // [audio-thread]
    void fail(std::string what);             // [audio-thread]
    void collect();                          // [main-thread]

    LiveOptions options_;
    double rate_ = 48000.0;
    std::optional<SignalSource> main_signal_, side_signal_;
    Audio main_file_;  // with `in`
    std::uint64_t file_position_ = 0;

    PluginHost* host_ = nullptr;
    std::unique_ptr<HostBuffers> buffers_;
    std::size_t main_in_ = 0, main_out_ = 0, side_in_ = 0;
    bool has_side_ = false;
    std::vector<std::vector<float>> scratch_;  // a signal's channels for one block
    std::vector<NoteChange> block_notes_;      // this block's queued events, sized once
    std::vector<MidiChange> block_midi_;
    std::vector<LiveEvent> popped_;

    SpscRing<LiveEvent> to_audio_{QUEUE_CAPACITY};
    std::unique_ptr<SpscRing<float>> recording_;  // interleaved main output, when recording
    SpscRing<SentEvent> sent_ring_{SENT_CAPACITY};
    std::vector<float> interleaved_;  // one block, audio thread

    std::atomic<std::uint64_t> processed_{0};  // samples, written by the audio thread
    std::atomic<std::uint64_t> granted_{0};    // samples, at a fixed amount per frame
    std::uint64_t frames_begun_ = 0;
    AudioThread::Clock::time_point started_{};
    std::atomic<bool> failed_{false};
    std::mutex failure_mutex_;
    std::string failure_;

    Audio recorded_;
    std::vector<SentEvent> sent_;
    std::atomic<std::uint64_t> sent_count_{0};
};

}  // namespace testhost
