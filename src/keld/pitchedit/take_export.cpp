/*
 * Builds complete WAV and MIDI images in memory as byte strings, then saves each under a name that
 * nothing on disk holds yet. Both exports end in write_unclaimed_file, which walks a prepared list
 * of names and keeps the first one it can create. The melody path turns the take's sample range
 * into steps, finds the sung segments, maps each to a MelodyNote and serialises the notes as timed
 * events. The byte layout rests on the small put_ helpers, so the order of the appends is the file
 * format.
 */
#include "keld/pitchedit/take_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "keld/pitchedit/pitch_edit_data.h"
#include "platform/atomic_file.h"
#include "platform/env.h"
#include "platform/folders.h"

namespace keld {
namespace {

constexpr unsigned MAX_NUMBER = 9999;
constexpr std::uint32_t TICKS_PER_QUARTER = 480;
// 480 / 16 = 30 ticks for one editor step.
constexpr double TICKS_PER_STEP = TICKS_PER_QUARTER / 16.0;
constexpr double MIN_MIDI_BPM = 20.0;
constexpr double MAX_MIDI_BPM = 400.0;
constexpr std::uint32_t MAX_TICK = std::numeric_limits<std::uint32_t>::max();

// Low byte first, as RIFF wants: 18 in 4 bytes becomes 12 00 00 00 in hex. Bits above the
// requested width are dropped.
void put_le(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// High byte first, as MIDI wants: 480 in 2 bytes becomes 01 e0 in hex.
void put_be(std::string& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Groups of 7 bits, most significant first, every byte but the last with bit 7 set.
void put_vlq(std::string& out, std::uint32_t v) {
    // Five groups of 7 bits make 35, enough for any 32-bit value.
    std::uint8_t groups[5];
    int n = 0;
    // The body runs before the test, so 0 still yields one byte. 480 splits into the groups 0x60
    // and 0x03 and is written in reverse as 83 60.
    do {
        groups[n++] = static_cast<std::uint8_t>(v & 0x7f);
        v >>= 7;
    } while (v != 0);
    while (n > 1) out.push_back(static_cast<char>(groups[--n] | 0x80));
    out.push_back(static_cast<char>(groups[0]));
}

// Step 3 gives tick 90. The negated comparison also sends NaN to 0, and the upper limit is applied
// before the cast because converting an out-of-range double is undefined.
std::uint32_t tick_of(double steps) {
    const double t = std::round(steps * TICKS_PER_STEP);
    if (!(t >= 0.0)) return 0;
    return t >= static_cast<double>(MAX_TICK) ? MAX_TICK : static_cast<std::uint32_t>(t);
}

// One channel event at an absolute tick; write_midi_file turns ticks into deltas after sorting.
struct MidiEvent {
    std::uint32_t tick = 0;
    std::uint8_t kind = 0;  // 1 note on, 0 note off: offs first at one tick
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
};

// Lists the candidates in the order they are tried, with the unnumbered name last as a fallback if
// one is given. The width 3 is a minimum: 7 becomes 007, while 1000 keeps its four digits.
std::vector<std::string> numbered_names(std::string_view pattern_head, std::string_view ext,
                                        std::string_view unnumbered) {
    std::vector<std::string> names;
    names.reserve(MAX_NUMBER + 1);
    for (unsigned n = 1; n <= MAX_NUMBER; ++n)
        names.push_back(fmt::format("{}{:03}{}", pattern_head, n, ext));
    if (!unnumbered.empty()) names.emplace_back(unnumbered);
    return names;
}

}  // namespace

// [SECTION] Folder and names

std::filesystem::path take_folder() {
    const auto docs = platform::documents_folder();
    if (!docs) return platform::temp_folder();
    const std::filesystem::path folder = platform::join(*docs, {"ZT KELD", "Pitch Edit"});
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Both conditions matter: the first reads the error of the creation before the second call
    // reuses ec.
    if (ec || !std::filesystem::is_directory(folder, ec)) return platform::temp_folder();
    return folder;
}

std::string_view take_output_word(std::uint64_t mode) noexcept {
    return mode == 0 ? "Vocal" : mode == 1 ? "Full Chain" : "Custom";
}

std::string take_wav_name(std::uint64_t mode, unsigned n) {
    if (n == 0) return fmt::format("ZT KELD Pitch Edit - {}.wav", take_output_word(mode));
    return fmt::format("ZT KELD Pitch Edit - {} {:03}.wav", take_output_word(mode), n);
}

std::expected<std::filesystem::path, std::string> write_unclaimed_file(const std::filesystem::path& folder,
                                                                       std::span<const std::string> names,
                                                                       std::string_view bytes) {
    for (const std::string& name : names) {
        const std::filesystem::path path = folder / name;
        // O_EXCL makes the test for an existing name and its creation one step, so another process
        // cannot slip in between them.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Only a taken name is worth moving on from. Any other error, such as a missing
            // permission, ends the search at once with its cause.
            if (errno == EEXIST) continue;
            return std::unexpected(fmt::format("Couldn't save {}: {}", path.string(), std::strerror(errno)));
        }
        ::close(fd);
        // The empty claim keeps the name ours while the bytes go through a temporary file.
        if (auto written = platform::write_file_atomic(path, bytes, false); !written) {
            ::unlink(path.c_str());
            // The claim has been unlinked by now, so a failed save leaves no empty file and the
            // name is free again.
            return std::unexpected(fmt::format("Couldn't save the file. {}", written.error()));
        }
        return path;
    }
    return std::unexpected(
        fmt::format("Couldn't save the file: every name in {} is already taken.", folder.string()));
}

std::expected<std::filesystem::path, std::string> write_take_wav(const std::filesystem::path& folder,
                                                                 std::uint64_t mode, std::string_view bytes) {
    const std::string head = fmt::format("ZT KELD Pitch Edit - {} ", take_output_word(mode));
    const auto names = numbered_names(head, ".wav", take_wav_name(mode, 0));
    return write_unclaimed_file(folder, names, bytes);
}

// [SECTION] WAV

std::string write_wav_f32(std::span<const float> samples, float rate) {
    // Two values make a frame, so integer division drops an odd last value: 7 samples give 3
    // frames of 8 bytes each.
    const std::uint64_t frames = samples.size() / 2;
    const auto data = static_cast<std::uint32_t>(frames * 8);
    const double hz = std::round(static_cast<double>(rate));
    // Written so that NaN falls into the first branch and gives 0; the cap keeps the cast within
    // 32 bits.
    const std::uint32_t sample_rate = !(hz > 0.0)          ? 0
                                      : hz >= 4294967295.0 ? 0xffffffffu
                                                           : static_cast<std::uint32_t>(hz);
    std::string out;
    out.reserve(WAV_HEADER_BYTES + frames * 8);
    out += "RIFF";
    // The RIFF size counts what follows its own 8 bytes: the 58-byte header less 8 is 50, plus the
    // sample data.
    put_le(out, static_cast<std::uint32_t>(data + 50u), 4);
    out += "WAVEfmt ";
    put_le(out, 18, 4);
    put_le(out, 3, 2);  // IEEE float
    put_le(out, 2, 2);
    put_le(out, sample_rate, 4);
    // Bytes per second: 48000 Hz at 8 bytes a frame is 384000.
    put_le(out, static_cast<std::uint32_t>(sample_rate * 8u), 4);
    put_le(out, 8, 2);
    put_le(out, 32, 2);
    // Size of the format extension, here none. This field is what makes the format chunk 18 bytes
    // rather than 16.
    put_le(out, 0, 2);
    out += "fact";
    put_le(out, 4, 4);
    put_le(out, static_cast<std::uint32_t>(frames), 4);
    out += "data";
    put_le(out, data, 4);
    const std::size_t start = out.size();
    out.resize(start + frames * 8);
    // Little-endian host: the floats' bytes are the file's. An empty take's span may hold no
    // pointer at all, which memcpy must not be given.
    if (frames > 0) std::memcpy(out.data() + start, samples.data(), frames * 8);
    return out;
}

// [SECTION] MIDI

std::optional<MelodyNote> melody_note(const NoteSegment& sung, const PitchEditBuffers& cells) {
    // Rounds down: steps 10 to 13 take their edit and gain from step 11. A middle beyond the cell
    // arrays leaves the defaults, no edit and velocity 100.
    const std::uint64_t mid = (sung.first + sung.last) / 2;
    float edit = 0.0f;
    float gain = NAN;
    if (mid < PITCH_EDIT_STEPS) {
        edit = cells.edit[mid].load(std::memory_order_relaxed);
        if (!std::isfinite(edit)) edit = 0.0f;
        gain = cells.gain[mid].load(std::memory_order_relaxed);
    }
    std::uint8_t velocity = 100;
    if (std::isfinite(gain)) {
        if (gain <= MUTED_GAIN_DB) return std::nullopt;
        // Half the decibels go into velocity: +4 dB gives 125.9, stored as 125, and large boosts
        // stop at 127.
        const double v = std::clamp(100.0 * std::pow(10.0, gain / 40.0), 1.0, 127.0);
        velocity = static_cast<std::uint8_t>(v);
    }
    const double note = std::round(static_cast<double>(sung.mean) + edit);
    // A NaN pitch fails the negated range test too, so it cannot reach the cast. A mean of 60.4
    // with an edit of 2 becomes note 62.
    if (!(note >= 0.0 && note <= 127.0)) return std::nullopt;
    return MelodyNote{.first = sung.first,
                      .last = sung.last,
                      .note = static_cast<std::uint8_t>(note),
                      .velocity = velocity};
}

std::string write_midi_file(std::span<const MelodyNote> notes, double tempo, std::string_view name) {
    std::vector<MidiEvent> events;
    events.reserve(2 * notes.size());
    for (const MelodyNote& n : notes) {
        const std::uint32_t on = tick_of(static_cast<double>(n.first));
        // The last step is inclusive, hence the + 1.0: steps 4 to 7 sound from tick 120 to 240.
        // The off tick is at least one past the on tick, except at MAX_TICK, where adding one
        // would wrap to 0.
        const std::uint32_t off =
            std::max(on == MAX_TICK ? MAX_TICK : on + 1, tick_of(static_cast<double>(n.last) + 1.0));
        // Velocity 0 in a note-on means note-off in MIDI, so 1 is the floor.
        events.push_back({on, 1, n.note, std::max<std::uint8_t>(n.velocity, 1)});
        events.push_back({off, 0, n.note, 0});
    }
    // Time order keeps the unsigned deltas below from wrapping. With offs first, two touching
    // notes of one pitch stay separate: the first ends at tick 120 before the second starts there.
    std::ranges::stable_sort(events, [](const MidiEvent& a, const MidiEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.kind < b.kind;
    });

    std::string track;
    // The explicit length is needed because the text starts with a zero byte, which would end a
    // plain C string. It holds delta 0 and the track-name meta event.
    track += std::string_view("\x00\xff\x03", 3);
    put_vlq(track, static_cast<std::uint32_t>(name.size()));
    track += name;
    const double bpm = std::clamp(std::isfinite(tempo) ? tempo : MIN_MIDI_BPM, MIN_MIDI_BPM, MAX_MIDI_BPM);
    track += std::string_view("\x00\xff\x51\x03", 4);
    // Microseconds per quarter note: 120 BPM gives 500000. The lower tempo limit gives 3000000,
    // which still fits the three bytes.
    put_be(track, static_cast<std::uint32_t>(std::round(60'000'000.0 / bpm)), 3);
    std::uint32_t previous = 0;
    for (const MidiEvent& e : events) {
        put_vlq(track, e.tick - previous);
        previous = e.tick;
        track.push_back(static_cast<char>(e.kind == 1 ? 0x90 : 0x80));  // channel 1
        track.push_back(static_cast<char>(e.note & 0x7f));
        track.push_back(static_cast<char>(e.velocity & 0x7f));
    }
    track += std::string_view("\x00\xff\x2f\x00", 4);

    std::string out = "MThd";
    put_be(out, 6, 4);
    put_be(out, 0, 2);  // format 0
    put_be(out, 1, 2);
    put_be(out, TICKS_PER_QUARTER, 2);
    out += "MTrk";
    // The chunk length must precede the track, which is why the track is built in a string of its
    // own first.
    put_be(out, track.size(), 4);
    out += track;
    return out;
}

std::expected<std::filesystem::path, std::string> export_melody_midi(const TakeRecorder& take,
                                                                     const std::filesystem::path& folder) {
    const TakeStore& store = take.store;
    const std::uint64_t start = store.start.load(std::memory_order_relaxed);
    const std::uint64_t end = store.end.load(std::memory_order_relaxed);
    // An empty message tells the caller there is nothing to show.
    if (start >= end) return std::unexpected(std::string());
    const float rate = store.sample_rate.load(std::memory_order_relaxed);
    const float tempo = store.tempo.load(std::memory_order_relaxed);
    const std::uint64_t first = take_sample_step(start, rate, tempo);
    // Capped at the last step so that the segment search stays inside the per-step arrays.
    const std::uint64_t last =
        std::min<std::uint64_t>(take_sample_step(end, rate, tempo), PITCH_EDIT_STEPS - 1);
    std::vector<MelodyNote> notes;
    for (const NoteSegment& sung : find_note_segments(take.cells.captured, take.cells.cut, first, last)) {
        if (auto n = melody_note(sung, take.cells)) notes.push_back(*n);
    }
    if (notes.empty())
        return std::unexpected(
            std::string("No sung notes in this take yet (capture a take with singing first)."));
    const std::string bytes =
        write_midi_file(notes, std::max(static_cast<double>(tempo), 1.0), MELODY_TRACK_NAME);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows as the write's error
    // No unnumbered fallback is passed, so the export fails once all 9999 numbers are taken.
    return write_unclaimed_file(folder, numbered_names("ZT KELD Melody ", ".mid", {}), bytes);
}

}  // namespace keld
