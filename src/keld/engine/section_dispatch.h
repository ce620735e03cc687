#pragma once
// Runs one section on one sample. Sections whose stage does not exist yet pass their input
// through unchanged, in their place in the chain:
//
//   id  section           stage
//    0  cleanup           pass-through
//    1  EQ                pass-through
//    2  dynamics          pass-through
//    3  tune + harmony    pass-through
//    4  tone              pass-through
//    5  FX                pass-through
//    6  rack              pass-through
//    7  doubler           pass-through
//    8  delay             pass-through
//    9  reverb            pass-through
//   10  imager            pass-through
//   12  pitch edit        pass-through
//   13  keld arp          pass-through

#include "keld/engine/chain_engine.h"
#include "keld/engine/sample_record.h"

namespace keld {

// [audio-thread]
void dispatch_section(ChainEngine& engine, SectionId id, SampleRecord& record,
                      const SectionContext& context) noexcept;

}  // namespace keld
