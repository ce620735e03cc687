// The processing component: buses, activation and state.
#pragma once

#include "vst3/abi/plugin_factory.h"
#include "vst3/abi/stream.h"

namespace vst3 {

using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;

enum MediaTypes : MediaType { kAudio = 0, kEvent = 1 };
enum BusDirections : BusDirection { kInput = 0, kOutput = 1 };
enum BusTypes : BusType { kMain = 0, kAux = 1 };
enum IoModes : IoMode { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

struct BusInfo {
    enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;  // audio: channels; event: MIDI channels (16 for a MIDI port)
    String128 name;
    BusType busType;
    uint32 flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;  // -1: all channels
};

class IComponent : public IPluginBase {
  public:
    static constexpr Uid iid = inline_uid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    // The separate edit controller's class; a component that is its own controller fails it.
    // [main-thread]
    virtual tresult getControllerClassId(TUID classId) = 0;
    // [main-thread & before initialize]
    virtual tresult setIoMode(IoMode mode) = 0;
    // [main-thread]
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    // [main-thread]
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    // [main-thread]
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    // [main-thread & !active]
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    // [main-thread]
    virtual tresult setActive(TBool state) = 0;
    // [main-thread]
    virtual tresult setState(IBStream* state) = 0;
    // [main-thread]
    virtual tresult getState(IBStream* state) = 0;
};

}  // namespace vst3
