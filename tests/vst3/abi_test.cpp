// Pins our VST3 declarations to the published ABI on x86-64 Linux (LP64, System V, Itanium C++
// ABI): every interface identifier, every vtable slot and every struct's size, alignment and
// field offsets. Every number below is the published layout's, worked out from the documented
// field types and member order; none is computed from our own declarations.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "vst3/abi/vst3.h"

namespace {

using namespace vst3;

// [SECTION] Identifiers

TEST(Vst3Abi, IdentifiersAreTheWordsBigEndianOnLinux) {
    constexpr Uid FUNKNOWN_BYTES{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(FUnknown::iid, FUNKNOWN_BYTES);
    constexpr Uid COMPONENT_BYTES{0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                  0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    EXPECT_EQ(IComponent::iid, COMPONENT_BYTES);
}

TEST(Vst3Abi, InterfaceIdentifiers) {
    struct Row {
        std::string_view name;
        Uid actual;
        std::array<std::uint32_t, 4> published;
    };
    const std::array rows{
        Row{"FUnknown", FUnknown::iid, {0x00000000, 0x00000000, 0xC0000000, 0x00000046}},
        Row{"IPluginBase", IPluginBase::iid, {0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625}},
        Row{"IPluginFactory", IPluginFactory::iid, {0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F}},
        Row{"IPluginFactory2", IPluginFactory2::iid, {0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB}},
        Row{"IPluginFactory3", IPluginFactory3::iid, {0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931}},
        Row{"IBStream", IBStream::iid, {0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B}},
        Row{"IComponent", IComponent::iid, {0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802}},
        Row{"IAudioProcessor", IAudioProcessor::iid, {0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D}},
        Row{"IProcessContextRequirements",
            IProcessContextRequirements::iid,
            {0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0}},
        Row{"IEditController", IEditController::iid, {0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E}},
        Row{"IComponentHandler", IComponentHandler::iid, {0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6}},
        Row{"IMidiMapping", IMidiMapping::iid, {0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5}},
        Row{"IParameterChanges", IParameterChanges::iid, {0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D}},
        Row{"IParamValueQueue", IParamValueQueue::iid, {0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA}},
        Row{"IEventList", IEventList::iid, {0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44}},
        Row{"IConnectionPoint", IConnectionPoint::iid, {0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1}},
        Row{"IMessage", IMessage::iid, {0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613}},
        Row{"IAttributeList", IAttributeList::iid, {0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4}},
        Row{"IHostApplication", IHostApplication::iid, {0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5}},
        Row{"IPlugView", IPlugView::iid, {0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29}},
        Row{"IPlugFrame", IPlugFrame::iid, {0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3}},
        Row{"IPlugViewContentScaleSupport",
            IPlugViewContentScaleSupport::iid,
            {0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F}},
        Row{"Linux::IEventHandler",
            Linux::IEventHandler::iid,
            {0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983}},
        Row{"Linux::ITimerHandler",
            Linux::ITimerHandler::iid,
            {0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9}},
        Row{"Linux::IRunLoop", Linux::IRunLoop::iid, {0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Uid want{};
        for (std::size_t w = 0; w < 4; ++w)
            for (std::size_t b = 0; b < 4; ++b)
                want[w * 4 + b] = static_cast<std::uint8_t>(r.published[w] >> (24 - 8 * b));
        EXPECT_EQ(r.actual, want);
    }
}

// [SECTION] Vtables

// The vtable slot of a virtual member function: in the Itanium C++ ABI a pointer to a virtual
// member function holds 1 + the slot's byte offset in the vtable.
template <typename F>
std::ptrdiff_t slot(F f) {
    struct Repr {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } r{};
    static_assert(sizeof(F) == sizeof(Repr));
    std::memcpy(&r, &f, sizeof r);
    EXPECT_EQ(r.ptr % sizeof(void*), 1u) << "not a virtual function";
    return static_cast<std::ptrdiff_t>((r.ptr - 1) / sizeof(void*));
}

struct Slot {
    std::string_view name;
    std::ptrdiff_t actual, expected;
};
#define ZT_SLOT(I, f, n)           \
    Slot {                         \
#I "::" #f, slot(&I::f), n \
    }

TEST(Vst3Abi, VtableOrder) {
    const std::array slots{
        ZT_SLOT(FUnknown, queryInterface, 0),
        ZT_SLOT(FUnknown, addRef, 1),
        ZT_SLOT(FUnknown, release, 2),
        ZT_SLOT(IPluginBase, initialize, 3),
        ZT_SLOT(IPluginBase, terminate, 4),
        ZT_SLOT(IPluginFactory, getFactoryInfo, 3),
        ZT_SLOT(IPluginFactory, countClasses, 4),
        ZT_SLOT(IPluginFactory, getClassInfo, 5),
        ZT_SLOT(IPluginFactory, createInstance, 6),
        ZT_SLOT(IPluginFactory2, getClassInfo2, 7),
        ZT_SLOT(IPluginFactory3, getClassInfoUnicode, 8),
        ZT_SLOT(IPluginFactory3, setHostContext, 9),
        ZT_SLOT(IBStream, read, 3),
        ZT_SLOT(IBStream, write, 4),
        ZT_SLOT(IBStream, seek, 5),
        ZT_SLOT(IBStream, tell, 6),
        ZT_SLOT(IComponent, getControllerClassId, 5),
        ZT_SLOT(IComponent, setIoMode, 6),
        ZT_SLOT(IComponent, getBusCount, 7),
        ZT_SLOT(IComponent, getBusInfo, 8),
        ZT_SLOT(IComponent, getRoutingInfo, 9),
        ZT_SLOT(IComponent, activateBus, 10),
        ZT_SLOT(IComponent, setActive, 11),
        ZT_SLOT(IComponent, setState, 12),
        ZT_SLOT(IComponent, getState, 13),
        ZT_SLOT(IAudioProcessor, setBusArrangements, 3),
        ZT_SLOT(IAudioProcessor, getBusArrangement, 4),
        ZT_SLOT(IAudioProcessor, canProcessSampleSize, 5),
        ZT_SLOT(IAudioProcessor, getLatencySamples, 6),
        ZT_SLOT(IAudioProcessor, setupProcessing, 7),
        ZT_SLOT(IAudioProcessor, setProcessing, 8),
        ZT_SLOT(IAudioProcessor, process, 9),
        ZT_SLOT(IAudioProcessor, getTailSamples, 10),
        ZT_SLOT(IProcessContextRequirements, getProcessContextRequirements, 3),
        ZT_SLOT(IParamValueQueue, getParameterId, 3),
        ZT_SLOT(IParamValueQueue, getPointCount, 4),
        ZT_SLOT(IParamValueQueue, getPoint, 5),
        ZT_SLOT(IParamValueQueue, addPoint, 6),
        ZT_SLOT(IParameterChanges, getParameterCount, 3),
        ZT_SLOT(IParameterChanges, getParameterData, 4),
        ZT_SLOT(IParameterChanges, addParameterData, 5),
        ZT_SLOT(IEventList, getEventCount, 3),
        ZT_SLOT(IEventList, getEvent, 4),
        ZT_SLOT(IEventList, addEvent, 5),
        ZT_SLOT(IEditController, setComponentState, 5),
        ZT_SLOT(IEditController, setState, 6),
        ZT_SLOT(IEditController, getState, 7),
        ZT_SLOT(IEditController, getParameterCount, 8),
        ZT_SLOT(IEditController, getParameterInfo, 9),
        ZT_SLOT(IEditController, getParamStringByValue, 10),
        ZT_SLOT(IEditController, getParamValueByString, 11),
        ZT_SLOT(IEditController, normalizedParamToPlain, 12),
        ZT_SLOT(IEditController, plainParamToNormalized, 13),
        ZT_SLOT(IEditController, getParamNormalized, 14),
        ZT_SLOT(IEditController, setParamNormalized, 15),
        ZT_SLOT(IEditController, setComponentHandler, 16),
        ZT_SLOT(IEditController, createView, 17),
        ZT_SLOT(IComponentHandler, beginEdit, 3),
        ZT_SLOT(IComponentHandler, performEdit, 4),
        ZT_SLOT(IComponentHandler, endEdit, 5),
        ZT_SLOT(IComponentHandler, restartComponent, 6),
        ZT_SLOT(IMidiMapping, getMidiControllerAssignment, 3),
        ZT_SLOT(IAttributeList, setInt, 3),
        ZT_SLOT(IAttributeList, getInt, 4),
        ZT_SLOT(IAttributeList, setFloat, 5),
        ZT_SLOT(IAttributeList, getFloat, 6),
        ZT_SLOT(IAttributeList, setString, 7),
        ZT_SLOT(IAttributeList, getString, 8),
        ZT_SLOT(IAttributeList, setBinary, 9),
        ZT_SLOT(IAttributeList, getBinary, 10),
        ZT_SLOT(IMessage, getMessageID, 3),
        ZT_SLOT(IMessage, setMessageID, 4),
        ZT_SLOT(IMessage, getAttributes, 5),
        ZT_SLOT(IConnectionPoint, connect, 3),
        ZT_SLOT(IConnectionPoint, disconnect, 4),
        ZT_SLOT(IConnectionPoint, notify, 5),
        ZT_SLOT(IHostApplication, getName, 3),
        ZT_SLOT(IHostApplication, createInstance, 4),
        ZT_SLOT(IPlugView, isPlatformTypeSupported, 3),
        ZT_SLOT(IPlugView, attached, 4),
        ZT_SLOT(IPlugView, removed, 5),
        ZT_SLOT(IPlugView, onWheel, 6),
        ZT_SLOT(IPlugView, onKeyDown, 7),
        ZT_SLOT(IPlugView, onKeyUp, 8),
        ZT_SLOT(IPlugView, getSize, 9),
        ZT_SLOT(IPlugView, onSize, 10),
        ZT_SLOT(IPlugView, onFocus, 11),
        ZT_SLOT(IPlugView, setFrame, 12),
        ZT_SLOT(IPlugView, canResize, 13),
        ZT_SLOT(IPlugView, checkSizeConstraint, 14),
        ZT_SLOT(IPlugFrame, resizeView, 3),
        ZT_SLOT(IPlugViewContentScaleSupport, setContentScaleFactor, 3),
        ZT_SLOT(Linux::IEventHandler, onFDIsSet, 3),
        ZT_SLOT(Linux::ITimerHandler, onTimer, 3),
        ZT_SLOT(Linux::IRunLoop, registerEventHandler, 3),
        ZT_SLOT(Linux::IRunLoop, unregisterEventHandler, 4),
        ZT_SLOT(Linux::IRunLoop, registerTimer, 5),
        ZT_SLOT(Linux::IRunLoop, unregisterTimer, 6),
    };
    for (const Slot& s : slots) EXPECT_EQ(s.actual, s.expected) << s.name;
}

// [SECTION] Structs

struct Field {
    std::string_view name;
    std::size_t actual, expected;
};
#define ZT_FIELD(T, f, off)             \
    Field {                             \
#T "::" #f, offsetof(T, f), off \
    }

template <typename T>
void expect_layout(std::string_view name, std::size_t size, std::size_t align) {
    SCOPED_TRACE(name);
    EXPECT_EQ(sizeof(T), size);
    EXPECT_EQ(alignof(T), align);
    EXPECT_TRUE(std::is_standard_layout_v<T>);
    EXPECT_TRUE(std::is_trivially_copyable_v<T>);
}

TEST(Vst3Abi, StructSizesAndAlignments) {
#define ZT_CHECK(T, size, align) expect_layout<T>(#T, size, align)
    ZT_CHECK(PFactoryInfo, 452, 4);
    ZT_CHECK(PClassInfo, 116, 4);
    ZT_CHECK(PClassInfo2, 440, 4);
    ZT_CHECK(PClassInfoW, 696, 4);
    ZT_CHECK(BusInfo, 276, 4);
    ZT_CHECK(RoutingInfo, 12, 4);
    ZT_CHECK(ProcessSetup, 24, 8);
    ZT_CHECK(AudioBusBuffers, 24, 8);
    ZT_CHECK(ProcessData, 80, 8);
    ZT_CHECK(Chord, 4, 2);
    ZT_CHECK(FrameRate, 8, 4);
    ZT_CHECK(ProcessContext, 112, 8);
    ZT_CHECK(NoteOnEvent, 20, 4);
    ZT_CHECK(NoteOffEvent, 16, 4);
    ZT_CHECK(DataEvent, 16, 8);
    ZT_CHECK(PolyPressureEvent, 12, 4);
    ZT_CHECK(NoteExpressionValueEvent, 16, 8);
    ZT_CHECK(NoteExpressionTextEvent, 24, 8);
    ZT_CHECK(ChordEvent, 16, 8);
    ZT_CHECK(ScaleEvent, 16, 8);
    ZT_CHECK(LegacyMIDICCOutEvent, 4, 1);
    ZT_CHECK(Event, 48, 8);
    ZT_CHECK(ParameterInfo, 792, 8);
    ZT_CHECK(ViewRect, 16, 4);
#undef ZT_CHECK
    EXPECT_EQ(sizeof(TUID), 16u);
    EXPECT_EQ(sizeof(String128), 256u);
}

TEST(Vst3Abi, FieldOffsets) {
    const std::array fields{
        ZT_FIELD(PFactoryInfo, vendor, 0),
        ZT_FIELD(PFactoryInfo, url, 64),
        ZT_FIELD(PFactoryInfo, email, 320),
        ZT_FIELD(PFactoryInfo, flags, 448),
        ZT_FIELD(PClassInfo, cid, 0),
        ZT_FIELD(PClassInfo, cardinality, 16),
        ZT_FIELD(PClassInfo, category, 20),
        ZT_FIELD(PClassInfo, name, 52),
        ZT_FIELD(PClassInfo2, classFlags, 116),
        ZT_FIELD(PClassInfo2, subCategories, 120),
        ZT_FIELD(PClassInfo2, vendor, 248),
        ZT_FIELD(PClassInfo2, version, 312),
        ZT_FIELD(PClassInfo2, sdkVersion, 376),
        ZT_FIELD(PClassInfoW, name, 52),
        ZT_FIELD(PClassInfoW, classFlags, 180),
        ZT_FIELD(PClassInfoW, subCategories, 184),
        ZT_FIELD(PClassInfoW, vendor, 312),
        ZT_FIELD(PClassInfoW, version, 440),
        ZT_FIELD(PClassInfoW, sdkVersion, 568),
        ZT_FIELD(BusInfo, mediaType, 0),
        ZT_FIELD(BusInfo, direction, 4),
        ZT_FIELD(BusInfo, channelCount, 8),
        ZT_FIELD(BusInfo, name, 12),
        ZT_FIELD(BusInfo, busType, 268),
        ZT_FIELD(BusInfo, flags, 272),
        ZT_FIELD(RoutingInfo, busIndex, 4),
        ZT_FIELD(RoutingInfo, channel, 8),
        ZT_FIELD(ProcessSetup, processMode, 0),
        ZT_FIELD(ProcessSetup, symbolicSampleSize, 4),
        ZT_FIELD(ProcessSetup, maxSamplesPerBlock, 8),
        ZT_FIELD(ProcessSetup, sampleRate, 16),
        ZT_FIELD(AudioBusBuffers, numChannels, 0),
        ZT_FIELD(AudioBusBuffers, silenceFlags, 8),
        ZT_FIELD(AudioBusBuffers, channelBuffers32, 16),
        ZT_FIELD(ProcessData, processMode, 0),
        ZT_FIELD(ProcessData, symbolicSampleSize, 4),
        ZT_FIELD(ProcessData, numSamples, 8),
        ZT_FIELD(ProcessData, numInputs, 12),
        ZT_FIELD(ProcessData, numOutputs, 16),
        ZT_FIELD(ProcessData, inputs, 24),
        ZT_FIELD(ProcessData, outputs, 32),
        ZT_FIELD(ProcessData, inputParameterChanges, 40),
        ZT_FIELD(ProcessData, outputParameterChanges, 48),
        ZT_FIELD(ProcessData, inputEvents, 56),
        ZT_FIELD(ProcessData, outputEvents, 64),
        ZT_FIELD(ProcessData, processContext, 72),
        ZT_FIELD(ProcessContext, state, 0),
        ZT_FIELD(ProcessContext, sampleRate, 8),
        ZT_FIELD(ProcessContext, projectTimeSamples, 16),
        ZT_FIELD(ProcessContext, systemTime, 24),
        ZT_FIELD(ProcessContext, continousTimeSamples, 32),
        ZT_FIELD(ProcessContext, projectTimeMusic, 40),
        ZT_FIELD(ProcessContext, barPositionMusic, 48),
        ZT_FIELD(ProcessContext, cycleStartMusic, 56),
        ZT_FIELD(ProcessContext, cycleEndMusic, 64),
        ZT_FIELD(ProcessContext, tempo, 72),
        ZT_FIELD(ProcessContext, timeSigNumerator, 80),
        ZT_FIELD(ProcessContext, timeSigDenominator, 84),
        ZT_FIELD(ProcessContext, chord, 88),
        ZT_FIELD(ProcessContext, smpteOffsetSubframes, 92),
        ZT_FIELD(ProcessContext, frameRate, 96),
        ZT_FIELD(ProcessContext, samplesToNextClock, 104),
        ZT_FIELD(NoteOnEvent, tuning, 4),
        ZT_FIELD(NoteOnEvent, velocity, 8),
        ZT_FIELD(NoteOnEvent, length, 12),
        ZT_FIELD(NoteOnEvent, noteId, 16),
        ZT_FIELD(NoteOffEvent, velocity, 4),
        ZT_FIELD(NoteOffEvent, noteId, 8),
        ZT_FIELD(NoteOffEvent, tuning, 12),
        ZT_FIELD(DataEvent, bytes, 8),
        ZT_FIELD(PolyPressureEvent, noteId, 8),
        ZT_FIELD(NoteExpressionTextEvent, text, 16),
        ZT_FIELD(ChordEvent, text, 8),
        ZT_FIELD(ScaleEvent, text, 8),
        ZT_FIELD(Event, busIndex, 0),
        ZT_FIELD(Event, sampleOffset, 4),
        ZT_FIELD(Event, ppqPosition, 8),
        ZT_FIELD(Event, flags, 16),
        ZT_FIELD(Event, type, 18),
        ZT_FIELD(Event, noteOn, 24),
        ZT_FIELD(Event, midiCCOut, 24),
        ZT_FIELD(ParameterInfo, id, 0),
        ZT_FIELD(ParameterInfo, title, 4),
        ZT_FIELD(ParameterInfo, shortTitle, 260),
        ZT_FIELD(ParameterInfo, units, 516),
        ZT_FIELD(ParameterInfo, stepCount, 772),
        ZT_FIELD(ParameterInfo, defaultNormalizedValue, 776),
        ZT_FIELD(ParameterInfo, unitId, 784),
        ZT_FIELD(ParameterInfo, flags, 788),
        ZT_FIELD(ViewRect, right, 8),
    };
    for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
}

TEST(Vst3Abi, PublishedConstants) {
    EXPECT_EQ(kResultOk, 0);
    EXPECT_EQ(kResultFalse, 1);
    EXPECT_EQ(kNoInterface, -1);
    EXPECT_EQ(kInvalidArgument, 2);
    EXPECT_EQ(kNotImplemented, 3);
    EXPECT_EQ(PFactoryInfo::kUnicode, 16);
    EXPECT_EQ(PClassInfo::kManyInstances, 0x7FFFFFFF);
    EXPECT_EQ(kStereo, 3u);
    EXPECT_EQ(kMono, 1u << 19);
    EXPECT_EQ(kLatencyChanged, 8);
    EXPECT_EQ(kParamValuesChanged, 4);
    EXPECT_EQ(ParameterInfo::kIsBypass, 1 << 16);
    EXPECT_EQ(Event::kLegacyMIDICCOutEvent, 65535);
    EXPECT_EQ(kPitchBend, 129);
    EXPECT_STREQ(kPlatformTypeX11EmbedWindowID, "X11EmbedWindowID");
}

}  // namespace
