#pragma once
// The keld arp section inside the dispatch: the arpeggiator's state, its share of the engine
// latency and the song position it reads, and what it shows the plug-in core after each block.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "keld/engine/lanes.h"
#include "keld/engine/sample_record.h"
#include "keld/engine/stem_delay.h"
#include "keld/stages/arp/arpeggiator.h"

namespace keld {

struct ChainEngine;

// The arpeggiator's wet pair of one chunk: as the section gives it while the chunk runs, aligned
// with the main output once arp_stems_finish() has run.
struct ArpStemLanes {
    Lane<float> left{}, right{};
};

struct ArpSection {
    bool built = false;  // the main engine only; copies never run the arpeggiator
    ArpState state;
    std::uint64_t ahead = 0;  // samples of latency ahead of the section, per block
    // The stem, delayed from the section to the main output while the host takes stems.
    std::array<StemDelay, 2> stem_rings;
    std::unique_ptr<ArpStemLanes> stem;
    std::uint64_t stem_delay = 0;       // per block
    std::array<bool, 2> stem_silent{};  // the last chunk's stem channels came out all +0
};

// What the arpeggiator plays, for the note output and the editor.
struct ArpReadout {
    std::uint8_t count = 0;                 // voices of the current step
    std::array<float, ARP_VOICES> notes{};  // their glided MIDI notes
    float gate = 0.0f;                      // the loudest voice envelope, 0 .. 1
    std::int64_t step = -1;                 // grid index of the current step, -1 while silent
    bool sung = false;                      // the vocal reaching the arpeggiator has a pitch
    float input_level = 0.0f;               // that vocal's level, linear
};

// Built for the main engine only, with stem rings as long as the largest latency `max_latency`.
// Allocates about 3 MB at 48 kHz. [main-thread]
ArpSection arp_section_new(float rate, std::uint64_t quality_mode, bool main_engine, std::size_t max_latency);

// Silence in place. [audio-thread]
void arp_section_reset(ArpSection& a) noexcept;

// Once per block, before the positions: the latency key (the arpeggiator's tuner latency while it
// is on and compensates, else 0), reported through `arp_latency`; turning the section on or off
// starts it afresh. Also the latency ahead of the section for its song position.
// [the engine's thread]
void arp_block(ChainEngine& e, const Settings& s) noexcept;

// The latency key as the first block with the section `on` or off sets it, without starting the
// section afresh: a new engine then reports that block's latency at activation. [main-thread]
void arp_prime(ChainEngine& e, bool on) noexcept;

// [audio-thread]
void run_arp(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept;

// Whether run_arp leaves every record as it is this block: no arpeggiator, or one switched off.
// [audio-thread]
bool arp_passes(const ChainEngine& e, const Settings& s) noexcept;

// The arpeggiator's notes after the last block; empty while it is off. [the engine's thread]
ArpReadout arp_readout(const ChainEngine& e) noexcept;

// Channel c (0 left, 1 right) of the arpeggiator's stem for the first n samples of the engine's
// last chunk (n at most MAX_CHUNK), aligned with the main output; empty in an engine without the
// arpeggiator. [the engine's thread]
std::span<const float> arp_stem(const ChainEngine& e, std::size_t c, std::size_t n) noexcept;

// Whether channel c of that stem is all +0: the host may take it as constant. [the engine's thread]
bool arp_stem_silent(const ChainEngine& e, std::size_t c) noexcept;

// After a chunk of n samples with the stems taken: the wet pair (silence while the section is
// `on` no more) through the stem delays. [audio-thread]
void arp_stems_finish(ArpSection& a, bool on, std::size_t n) noexcept;

// A chunk the engine sleeps through: both channels read silent, their lanes unread. [audio-thread]
void arp_stems_sleep(ArpSection& a) noexcept;

}  // namespace keld
