// The host context handed to initialize.
#pragma once

#include "vst3/abi/funknown.h"

namespace vst3 {

class IHostApplication : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
    // [main-thread]
    virtual tresult getName(String128 name) = 0;
    // A host object (IMessage, IAttributeList) of class `cid` as `iid`. [main-thread]
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
};

}  // namespace vst3
