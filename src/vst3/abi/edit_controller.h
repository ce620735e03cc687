// The edit controller, the host's component handler and MIDI controller mapping.
#pragma once

#include "vst3/abi/parameter_changes.h"
#include "vst3/abi/plugin_factory.h"
#include "vst3/abi/stream.h"

namespace vst3 {

class IPlugView;

using UnitID = int32;
using CtrlNumber = int16;
inline constexpr UnitID kRootUnitId = 0;

struct ParameterInfo {
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;  // 0: continuous; n: n + 1 discrete values
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

// Plug-in to host: edits and restarts. [main-thread]
class IComponentHandler : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;
};

enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
    kParamIDMappingChanged = 1 << 11,
};

// The parameters as the host sees them, and the editor. [main-thread]
class IEditController : public IPluginBase {
  public:
    static constexpr Uid iid = inline_uid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    // Display only: the host sends the change to the processor as well.
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // A new view ("editor"), or null; the host releases it.
    virtual IPlugView* createView(FIDString name) = 0;
};

// MIDI controller numbers as IMidiMapping and LegacyMIDICCOutEvent use them: 0..127 are the
// MIDI controllers.
enum ControllerNumbers : int16 {
    kCtrlModWheel = 1,
    kAfterTouch = 128,  // channel pressure
    kPitchBend = 129,
    kCountCtrlNumber = 130,
    kCtrlProgramChange = 130,  // output events only
    kCtrlPolyPressure = 131,
    kCtrlQuarterFrame = 132,
};

// Which parameter a MIDI controller drives; the host turns controllers into parameter changes.
class IMidiMapping : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
    // kResultTrue and the parameter, or kResultFalse. [main-thread]
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                CtrlNumber midiControllerNumber, ParamID& id) = 0;
};

}  // namespace vst3
