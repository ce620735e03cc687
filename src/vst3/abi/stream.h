// The byte stream a host hands to state save and load.
#pragma once

#include "vst3/abi/funknown.h"

namespace vst3 {

class IBStream : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    // Reads up to numBytes; *numBytesRead (may be null) says how many came, 0 at the end.
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    // Writes up to numBytes; *numBytesWritten (may be null) says how many were taken.
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;
};

}  // namespace vst3
