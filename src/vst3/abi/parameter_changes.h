// Parameter changes of one block: one queue of (sample offset, normalised value) points per
// parameter that changed.
#pragma once

#include "vst3/abi/funknown.h"

namespace vst3 {

using ParamID = uint32;
using ParamValue = double;  // normalised, 0..1
inline constexpr ParamID kNoParamId = 0xFFFFFFFF;

class IParamValueQueue : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    // [audio-thread]
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

class IParameterChanges : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    // [audio-thread]
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    // The queue of `id`, created when missing; null when full.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
};

}  // namespace vst3
