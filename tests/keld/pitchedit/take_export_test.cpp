// The exported files: the WAV and MIDI bytes against hand-written images, the same files read back
// by independent readers (python3-soundfile, python3-mido), the numbered names in a temporary
// folder, and the take folder from the user's documents folder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "keld/pitchedit/take_export.h"
#include "platform/folders.h"
#include "support/temp_user_folders.h"

namespace keld {
namespace {

// Checks the export from both ends: the exact bytes the writers return, and the text an outside
// reader prints for a file on disk. Wanted bytes are given as integers, so zero bytes survive in
// the string. The melody tests fill a recorder's cells and follow them through note detection,
// pitch and velocity to a MIDI file. The naming tests depend on the files already in the folder,
// so their steps must keep their order.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

// Collects what a shell command prints. The exit status is dropped and a pipe that fails to open
// gives an empty string, so either failure shows up as a text mismatch in the caller.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// The path is quoted for the shell because export names contain spaces. Error output is merged in,
// so a reader's complaint appears in the failed comparison.
std::string read_back(const std::filesystem::path& file) {
    // Debian's interpreter: the readers are its packages, whatever python3 the PATH finds first.
    return run(fmt::format("/usr/bin/python3 '{}' '{}' 2>&1", ZT_READ_EXPORT, file.string()));
}

// The temporary stream closes at the end of the statement, so the file is on disk on return. An
// existing file is cut down to the single "x".
void touch(const std::filesystem::path& file) {
    std::ofstream{file} << "x";
}

TEST(TakeExport, EmptyWavIsTheBareHeader) {
    // Numbers are little-endian: 0x80 0xbb is 48,000, and the byte rate 0x05dc00 is 384,000, or
    // 48,000 frames of 8 bytes. The RIFF size of 50 is the 58-byte header less its first 8 bytes.
    const std::string wav = write_wav_f32({}, 48000.0f);
    // clang-format off
    const std::string want = "RIFF" + bytes({50, 0, 0, 0}) + "WAVEfmt " + bytes({18, 0, 0, 0, 3, 0, 2, 0}) +
                             bytes({0x80, 0xbb, 0, 0, 0x00, 0xdc, 0x05, 0, 8, 0, 32, 0, 0, 0}) + "fact" +
                             bytes({4, 0, 0, 0, 0, 0, 0, 0}) + "data" + bytes({0, 0, 0, 0});
    // clang-format on
    EXPECT_EQ(wav.size(), WAV_HEADER_BYTES);
    EXPECT_EQ(wav, want);
}

TEST(TakeExport, WavRateRoundsToTheNearestHertz) {
    struct Case {
        float rate;
        std::uint32_t want;
    };
    // NaN and negative rates must be caught before the conversion, since casting them to an
    // unsigned integer is undefined in C++.
    for (const Case c : {Case{44100.4f, 44100}, Case{44100.5f, 44101}, Case{NAN, 0}, Case{-5.0f, 0}}) {
        SCOPED_TRACE(c.rate);
        const std::string wav = write_wav_f32({}, c.rate);
        std::uint32_t rate = 0;
        // The rate sits at byte 24: 12 bytes of RIFF header, 8 of chunk head, then 2 each for
        // format and channel count.
        std::memcpy(&rate, wav.data() + 24, 4);
        EXPECT_EQ(rate, c.want);
    }
}

TEST(TakeExport, WavReadsBackAsFloatStereo) {
    test::TempUserFolders folders("take_export_wav");
    // Six interleaved values make three stereo frames, 24 bytes. All are exact in binary, so the
    // reader prints them without rounding digits.
    const std::vector<float> samples = {0.5f, -0.25f, 0.125f, 1.0f, -1.0f, 0.0f};
    const std::string wav = write_wav_f32(samples, 44100.0f);
    ASSERT_EQ(wav.size(), WAV_HEADER_BYTES + 24);
    const auto path = write_take_wav(folders.root(), 0, wav);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(read_back(*path), "wav 44100 2 FLOAT 3\n0.5 -0.25\n0.125 1.0\n-1.0 0.0\n");
}

TEST(TakeExport, MidiBytesForOneNote) {
    // The last step is inclusive, so equal first and last steps make a note one step long, 30
    // ticks.
    const std::vector<MelodyNote> notes = {{.first = 2, .last = 2, .note = 60, .velocity = 90}};
    const std::string midi = write_midi_file(notes, 120.0, MELODY_TRACK_NAME);
    // clang-format off
    const std::string track = bytes({0, 0xff, 0x03, 0x0e}) + "ZT KELD melody" +
                              bytes({0, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20,  // 500,000 us
                                     60, 0x90, 60, 90,                       // on at 2 x 30
                                     30, 0x80, 60, 0,                        // off 30 ticks later
                                     0, 0xff, 0x2f, 0});
    // The division 0x01e0 is 480 ticks a beat, 16 steps of 30. The track is 37 bytes long, so its
    // length fits in the lowest byte.
    const std::string want = "MThd" + bytes({0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0}) + "MTrk" +
                             bytes({0, 0, 0, static_cast<int>(track.size())}) + track;
    // clang-format on
    EXPECT_EQ(midi, want);
}

TEST(TakeExport, MidiTempoAndLongDeltas) {
    struct Case {
        double bpm;
        std::uint32_t micros;
    };
    // Tempo is held to a range: 10 BPM is written as 3,000,000 microseconds a beat, which is 20
    // BPM, and 500 as 150,000, which is 400 BPM.
    for (const Case c : {Case{10.0, 3'000'000}, Case{500.0, 150'000}, Case{120.0, 500'000}}) {
        SCOPED_TRACE(c.bpm);
        const std::string midi = write_midi_file({}, c.bpm, MELODY_TRACK_NAME);
        const std::size_t at = midi.find(bytes({0xff, 0x51, 0x03}));
        ASSERT_NE(at, std::string::npos);
        // The cast to unsigned matters: a plain char may be negative, and its sign would spread
        // through the shifts.
        const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(midi[at + 3 + k]); };
        EXPECT_EQ((b(0) << 16) | (b(1) << 8) | b(2), c.micros);
    }
    // A note at step 1000 starts 30,000 ticks in: a three-byte quantity.
    const std::vector<MelodyNote> late = {{.first = 1000, .last = 1000, .note = 64, .velocity = 100}};
    const std::string midi = write_midi_file(late, 120.0, MELODY_TRACK_NAME);
    // 30,000 = 1 x 16,384 + 106 x 128 + 48. The first two groups carry the continuation bit,
    // giving 0x81, 0xea, 0x30.
    EXPECT_NE(midi.find(bytes({0x81, 0xea, 0x30, 0x90, 64, 100})), std::string::npos);
}

TEST(TakeExport, MidiReadsBackWithTouchingNotesOffFirst) {
    test::TempUserFolders folders("take_export_midi");
    // The first note ends after step 3, at tick 120, exactly where the second begins. Its off
    // event must come first, with the on event at delta 0.
    const std::vector<MelodyNote> notes = {{.first = 0, .last = 3, .note = 60, .velocity = 100},
                                           {.first = 4, .last = 4, .note = 62, .velocity = 127}};
    const std::string midi = write_midi_file(notes, 90.0, MELODY_TRACK_NAME);
    const auto path = folders.root() / "melody.mid";
    std::ofstream{path, std::ios::binary} << midi;
    EXPECT_EQ(read_back(path),
              "midi 0 480 1\n"
              "0 track_name ZT KELD melody\n"
              "0 set_tempo 666667\n"
              "0 note_on 0 60 100\n"
              "120 note_off 0 60 0\n"
              "0 note_on 0 62 127\n"
              "30 note_off 0 62 0\n"
              "0 end_of_track\n");
}

TEST(TakeExport, MelodyNoteFromEditAndGain) {
    auto take = take_recorder_new();
    PitchEditBuffers& cells = take->cells;
    struct Case {
        const char* name;
        float mean, edit, gain;
        int note, velocity;  // note -1: dropped
    };
    // Pitch is mean plus edit, rounded: 60.25 + 0.25 = 60.5 gives 61. Velocity starts at 100 and
    // is held within 1 to 127, because MIDI reads a note-on with velocity 0 as a note-off. A pitch
    // of 126 + 3 = 129 has no MIDI note, so it is dropped.
    const Case cases[] = {
        {"plain", 60.3f, NAN, NAN, 60, 100},
        {"edited up", 60.3f, 1.7f, NAN, 62, 100},
        {"half rounds away", 60.25f, 0.25f, NAN, 61, 100},
        {"+12 dB", 60.0f, NAN, 12.0f, 60, 127},
        {"-80 dB", 60.0f, NAN, -80.0f, 60, 1},
        {"-6 dB", 60.0f, NAN, -6.0f, 60, 70},
        {"muted", 60.0f, NAN, -100.0f, -1, 0},
        {"above 127", 126.0f, 3.0f, NAN, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the second of the note's four steps is set. The full 1.7 still counts, so steps
        // without an edit are not averaged in as zero. The cells are shared by all cases, and
        // storing NaN wipes the previous case's value.
        cells.edit[11].store(c.edit);
        cells.gain[11].store(c.gain);
        const auto n = melody_note({.first = 10, .last = 13, .mean = c.mean}, cells);
        if (c.note < 0) {
            EXPECT_FALSE(n);
            continue;
        }
        ASSERT_TRUE(n);
        EXPECT_EQ(n->note, c.note);
        EXPECT_EQ(n->velocity, c.velocity);
        EXPECT_EQ(n->first, 10u);
        EXPECT_EQ(n->last, 13u);
    }
}

TEST(TakeExport, MelodyOfATakeWithEditsAndMutes) {
    test::TempUserFolders folders("take_export_melody");
    auto take = take_recorder_new();
    const auto dir = folders.root() / "melody";
    // The folder does not exist yet; the export makes it when it has something to write.
    auto none = export_melody_midi(*take, dir);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "");  // no take: nothing to say

    TakeStore& store = take->store;
    store.sample_rate = 48000.0f;
    store.tempo = 120.0f;
    store.start = 0;
    store.end = 96000;  // 2 s: 4 beats, 64 steps
    // There is audio now but no captured pitch, which gives a message instead of the empty error.
    none = export_melody_midi(*take, dir);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "No sung notes in this take yet (capture a take with singing first).");

    // Three touching notes of 16 steps, told apart by pitch alone. The second is edited to 64 + 2
    // = 66 and the third is muted, so two notes of 16 x 30 = 480 ticks reach the file.
    for (std::size_t s = 0; s < 48; ++s)
        take->cells.captured[s].store(s < 16 ? 60.0f : s < 32 ? 64.0f : 67.0f);
    for (std::size_t s = 16; s < 32; ++s) take->cells.edit[s].store(2.0f);
    for (std::size_t s = 32; s < 48; ++s) take->cells.gain[s].store(-100.0f);
    const auto path = export_melody_midi(*take, dir);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(path->filename(), "ZT KELD Melody 001.mid");
    EXPECT_EQ(read_back(*path),
              "midi 0 480 1\n"
              "0 track_name ZT KELD melody\n"
              "0 set_tempo 500000\n"
              "0 note_on 0 60 100\n"
              "480 note_off 0 60 0\n"
              "0 note_on 0 66 100\n"
              "480 note_off 0 66 0\n"
              "0 end_of_track\n");
    // An unchanged take still gets a new file under the next number.
    const auto second = export_melody_midi(*take, dir);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->filename(), "ZT KELD Melody 002.mid");
}

TEST(TakeExport, NumberedNamesTakeTheFirstFreeAndNeverReplace) {
    test::TempUserFolders folders("take_export_names");
    const auto dir = folders.root() / "out";
    std::filesystem::create_directories(dir);
    touch(dir / "ZT KELD Pitch Edit - Vocal 001.wav");
    touch(dir / "ZT KELD Pitch Edit - Vocal 002.wav");
    // Numbers are counted separately for each choice, so this file does not block Vocal 003.
    touch(dir / "ZT KELD Pitch Edit - Full Chain 003.wav");
    auto p = write_take_wav(dir, 0, "a");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->filename(), "ZT KELD Pitch Edit - Vocal 003.wav");
    // Opens a gap below 002 and 003: the next name is the lowest free number, not the highest plus
    // one.
    std::filesystem::remove(dir / "ZT KELD Pitch Edit - Vocal 001.wav");
    p = write_take_wav(dir, 0, "b");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->filename(), "ZT KELD Pitch Edit - Vocal 001.wav");
    p = write_take_wav(dir, 2, "c");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->filename(), "ZT KELD Pitch Edit - Custom 001.wav");

    // Every numbered name taken: the unnumbered one, once; then nothing is replaced.
    for (unsigned n = 1; n <= 9999; ++n) touch(dir / take_wav_name(1, n));
    p = write_take_wav(dir, 1, "d");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->filename(), "ZT KELD Pitch Edit - Full Chain.wav");
    p = write_take_wav(dir, 1, "e");
    ASSERT_FALSE(p);
    EXPECT_NE(p.error().find(dir.string()), std::string::npos);
    std::ifstream kept(dir / "ZT KELD Pitch Edit - Full Chain.wav");
    // Still "d", so the refused write of "e" left the file alone.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "d");

    // A folder that cannot take files: the error names the file and the cause, no claim is left.
    const auto missing = folders.root() / "no such folder";
    // Unlike the melody export, this call does not create its folder.
    p = write_take_wav(missing, 0, "f");
    ASSERT_FALSE(p);
    EXPECT_NE(p.error().find("No such file"), std::string::npos);
}

TEST(TakeExport, TakeFolderFollowsTheDocumentsFolder) {
    test::TempUserFolders folders("take_export_folder");
    // Without this variable the settings are looked up in .config under the home folder, which the
    // test controls.
    folders.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(take_folder(), folders.home() / "Documents" / "ZT KELD" / "Pitch Edit");
    EXPECT_TRUE(std::filesystem::is_directory(take_folder()));

    std::filesystem::create_directories(folders.home() / ".config");
    // The file is read again on each call, so the new folder applies at once. Comments and other
    // keys are skipped, and $HOME is expanded.
    std::ofstream(folders.home() / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(take_folder(), folders.home() / "Dokumente" / "ZT KELD" / "Pitch Edit");

    // HOME a plain file: the folder cannot be made.
    touch(folders.root() / "file");
    folders.set("HOME", folders.root() / "file");
    // Falls back to the temporary folder when the take folder cannot be created.
    EXPECT_EQ(take_folder(), platform::temp_folder());
}

}  // namespace
}  // namespace keld
