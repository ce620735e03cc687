#pragma once
// The persisted fields that the settings snapshot, the copy tables and the arpeggiator settings
// read, as handles into the parameter struct. Each is taken with one try of its read lock on the
// audio thread; a null handle reads as the field's initial value.

#include <cstdint>
#include <vector>

#include "framework/persisted.h"
#include "keld/records/chain_side.h"
#include "keld/records/pad_config.h"
#include "keld/records/stage_settings.h"

namespace keld {

using SectionOptList = std::vector<SectionOpt>;          // "section-opts"
using SectionCopyList = std::vector<SectionCopy>;        // "section-copies"
using SectionCopyAtList = std::vector<SectionCopyAt>;    // "section-copies-at"
using SectionCopyOptList = std::vector<SectionCopyOpt>;  // "section-copies-opts"
using PadConfigList = std::vector<PadConfig>;            // "pad-cfg"
using ArpGrid = std::vector<ArpStep>;                    // "arp-grid"

struct SnapshotFields {
    const fw::Persisted<SectionOptList>* section_opts = nullptr;
    const fw::Persisted<std::uint32_t>* place_off = nullptr;
    const fw::Persisted<PadConfigList>* pad_cfg = nullptr;
    const fw::Persisted<ArpGrid>* arp_grid = nullptr;
    const fw::Persisted<std::uint8_t>* pe_capture_at = nullptr;
    const fw::Persisted<SectionCopyList>* section_copies = nullptr;
    const fw::Persisted<SectionCopyAtList>* section_copies_at = nullptr;
    const fw::Persisted<SectionCopyOptList>* section_copies_opts = nullptr;
};

}  // namespace keld
