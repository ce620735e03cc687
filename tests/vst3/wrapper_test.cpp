// The wrapper in one process: the fixture plug-in (and an editor fixture) behind the factory,
// driven through the VST3 interfaces as a host drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor_fixture.h"
#include "fixture_gain.h"
#include "framework/clap_entry.h"
#include "support/alloc_counter.h"
#include "vst3/class_id.h"
#include "vst3/factory.h"
#include "vst3/host_objects.h"

namespace {

using Fixture = fw::ClapLibrary<fixture::FixtureGain>;
using Editing = fw::ClapLibrary<editorfixture::EditorPlugin<editorfixture::RecordingEditor>>;
const clap::clap_plugin_entry FIXTURE_ENTRY{clap::VERSION, &Fixture::init, &Fixture::deinit,
                                            &Fixture::get_factory};
const clap::clap_plugin_entry EDITOR_ENTRY{clap::VERSION, &Editing::init, &Editing::deinit,
                                           &Editing::get_factory};
constexpr char CLASS_ID[] = "5A544B656C645175696C6C6D6F6F7231";

template <typename T>
T* query(vst3::FUnknown* object) {
    void* found = nullptr;
    if (object->queryInterface(reinterpret_cast<const char*>(T::iid.data()), &found) != vst3::kResultOk)
        return nullptr;
    return static_cast<T*>(found);
}

// One instance with the test host's objects around it; the host context offers the run loop
// unless told not to.
struct Instance {
    explicit Instance(const clap::clap_plugin_entry& entry = FIXTURE_ENTRY, bool context_loop = true)
        : context(context_loop ? &loop : nullptr),
          module(vst3wrap::clap_module_open(&entry, "in-process")),
          factory(*module, *vst3wrap::class_id_from_text(CLASS_ID)) {
        handler.main_thread = std::this_thread::get_id();
        vst3::PClassInfo info{};
        EXPECT_EQ(factory.getClassInfo(0, &info), vst3::kResultOk);
        void* object = nullptr;
        EXPECT_EQ(factory.createInstance(
                      info.cid, reinterpret_cast<const char*>(vst3::IComponent::iid.data()), &object),
                  vst3::kResultOk);
        component = static_cast<vst3::IComponent*>(object);
        EXPECT_EQ(component->initialize(&context), vst3::kResultOk);
        processor = query<vst3::IAudioProcessor>(component);
        controller = query<vst3::IEditController>(component);
        controller->setComponentHandler(&handler);
    }
    ~Instance() {
        controller->release();
        processor->release();
        component->terminate();
        component->release();
    }
    void activate(double rate = 48000, vst3::int32 block = 256) {
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, block, rate};
        ASSERT_EQ(processor->setupProcessing(setup), vst3::kResultOk);
        ASSERT_EQ(component->setActive(1), vst3::kResultOk);
        ASSERT_EQ(processor->setProcessing(1), vst3::kResultOk);
        in.assign(2, std::vector<float>(static_cast<std::size_t>(block), 0.5f));
        out.assign(2, std::vector<float>(static_cast<std::size_t>(block), 0.0f));
        in_ptrs = {in[0].data(), in[1].data()};
        out_ptrs = {out[0].data(), out[1].data()};
    }
    vst3::tresult process(vst3::int32 frames) {
        vst3::AudioBusBuffers ib{2, 0, {}}, ob{2, 0, {}};
        ib.channelBuffers32 = in_ptrs.data();
        ob.channelBuffers32 = out_ptrs.data();
        vst3::ProcessData data{};
        data.symbolicSampleSize = vst3::kSample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &ib;
        data.outputs = &ob;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        data.outputEvents = &out_events;
        return processor->process(data);
    }
    std::vector<std::uint8_t> save() {
        vst3host::MemoryStream s;
        EXPECT_EQ(component->getState(&s), vst3::kResultOk);
        return s.bytes();
    }
    vst3::ParamID id_of(std::string_view title) {
        for (vst3::int32 i = 0; i < controller->getParameterCount(); ++i) {
            vst3::ParameterInfo info{};
            controller->getParameterInfo(i, info);
            std::u16string t(info.title);
            if (std::string(t.begin(), t.end()) == title) return info.id;
        }
        ADD_FAILURE() << "no parameter " << title;
        return 0;
    }

    vst3host::RunLoop loop;
    vst3host::HostContext context;
    std::unique_ptr<vst3wrap::ClapModule> module;
    vst3wrap::PluginFactory factory;
    vst3host::ComponentHandler handler;
    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    vst3host::ParameterChanges changes;
    vst3host::EventList events, out_events;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> in_ptrs, out_ptrs;
};

double gain_normalised(double db) {
    return (db + 60.0) / 72.0;  // the fixture's gain is linear -60..12 dB
}

TEST(Vst3Wrapper, FactoryDescribesTheDescriptor) {
    Instance f;
    vst3::PFactoryInfo info{};
    ASSERT_EQ(f.factory.getFactoryInfo(&info), vst3::kResultOk);
    EXPECT_STREQ(info.vendor, "Quillmoor Records");
    EXPECT_EQ(info.flags, vst3::PFactoryInfo::kUnicode);
    ASSERT_EQ(f.factory.countClasses(), 1);
    vst3::PClassInfo2 two{};
    ASSERT_EQ(f.factory.getClassInfo2(0, &two), vst3::kResultOk);
    EXPECT_STREQ(two.category, "Audio Module Class");
    EXPECT_STREQ(two.subCategories, "Fx|Tools");
    EXPECT_STREQ(two.sdkVersion, "VST 3.8.0");
    EXPECT_EQ(two.cardinality, vst3::PClassInfo::kManyInstances);
    EXPECT_EQ(f.factory.getClassInfo2(1, &two), vst3::kInvalidArgument);
    EXPECT_EQ(f.factory.getClassInfo(0, nullptr), vst3::kInvalidArgument);

    // An empty vendor reads "Unspecified Vendor"; another class id creates nothing.
    Instance e{EDITOR_ENTRY};
    vst3::PClassInfoW w{};
    ASSERT_EQ(e.factory.getClassInfoUnicode(0, &w), vst3::kResultOk);
    EXPECT_EQ(std::u16string(w.vendor), u"Unspecified Vendor");
    void* obj = &w;
    const vst3::TUID other{};
    EXPECT_EQ(
        e.factory.createInstance(other, reinterpret_cast<const char*>(vst3::IComponent::iid.data()), &obj),
        vst3::kInvalidArgument);
    EXPECT_EQ(obj, nullptr);
}

TEST(Vst3Wrapper, BusArrangementsFollowThePortConfigurations) {
    Instance f;
    ASSERT_EQ(f.component->getBusCount(vst3::kAudio, vst3::kInput), 1);
    vst3::SpeakerArrangement mono = vst3::kMono, stereo = vst3::kStereo, six = 0x3F;
    // The second configuration takes a mono input.
    EXPECT_EQ(f.processor->setBusArrangements(&mono, 1, &stereo, 1), vst3::kResultTrue);
    vst3::SpeakerArrangement got = 0;
    ASSERT_EQ(f.processor->getBusArrangement(vst3::kInput, 0, got), vst3::kResultOk);
    EXPECT_EQ(got, vst3::kMono);
    // Six channels in: refused; the plug-in keeps a layout the host reads back.
    EXPECT_EQ(f.processor->setBusArrangements(&six, 1, &stereo, 1), vst3::kResultFalse);
    EXPECT_EQ(f.processor->setBusArrangements(nullptr, 1, &stereo, 1), vst3::kResultFalse);
    EXPECT_EQ(f.processor->setBusArrangements(&stereo, 1, &stereo, 1), vst3::kResultTrue);
    EXPECT_EQ(f.processor->getBusArrangement(vst3::kInput, 3, got), vst3::kInvalidArgument);
    vst3::BusInfo bus{};
    EXPECT_EQ(f.component->getBusInfo(vst3::kAudio, vst3::kOutput, 1, bus), vst3::kInvalidArgument);
    ASSERT_EQ(f.component->getBusInfo(vst3::kAudio, vst3::kOutput, 0, bus), vst3::kResultOk);
    EXPECT_EQ(std::u16string(bus.name), u"Output");
    EXPECT_EQ(bus.busType, vst3::kMain);
    f.activate();
    EXPECT_EQ(f.processor->setBusArrangements(&mono, 1, &stereo, 1), vst3::kResultFalse);  // active
    vst3::ProcessSetup doubles{vst3::kRealtime, vst3::kSample64, 256, 48000};
    EXPECT_EQ(f.processor->canProcessSampleSize(vst3::kSample64), vst3::kResultFalse);
    EXPECT_EQ(f.processor->setupProcessing(doubles), vst3::kResultFalse);
}

TEST(Vst3Wrapper, AutomationPointReachesThePlugInAtItsSample) {
    Instance f;
    const vst3::ParamID gain = f.id_of("Gain");
    f.activate();
    ASSERT_TRUE(f.changes.add(gain, 100, gain_normalised(-6.0)));
    ASSERT_TRUE(f.changes.add(12345, 0, 1.0));  // an unknown id is ignored
    ASSERT_EQ(f.process(256), vst3::kResultOk);
    const float quieter = 0.5f * std::pow(10.0f, -6.0f / 20.0f);
    for (std::size_t i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(f.out[0][i], i < 100 ? 0.5f : quieter, 1e-6f);
    }
    EXPECT_NEAR(f.controller->getParamNormalized(gain), gain_normalised(-6.0), 1e-6);
}

TEST(Vst3Wrapper, ParametersCrossAsNormalisedValuesBothWays) {
    Instance f;
    const vst3::ParamID gain = f.id_of("Gain"), chan = f.id_of("Channels"), byp = f.id_of("Bypass");
    vst3::ParameterInfo info{};
    ASSERT_EQ(f.controller->getParameterInfo(1, info), vst3::kResultOk);
    EXPECT_EQ(info.id, chan);
    EXPECT_EQ(info.stepCount, 3);
    ASSERT_EQ(f.controller->getParameterInfo(2, info), vst3::kResultOk);
    EXPECT_NE(info.flags & vst3::ParameterInfo::kIsBypass, 0);
    EXPECT_EQ(info.id, byp);

    // Inactive, setParamNormalized reaches the plug-in at once.
    ASSERT_EQ(f.controller->setParamNormalized(gain, 0.25), vst3::kResultOk);
    EXPECT_NEAR(f.controller->getParamNormalized(gain), 0.25, 1e-6);
    vst3::String128 text{};
    ASSERT_EQ(f.controller->getParamStringByValue(chan, 1.0, text), vst3::kResultOk);
    EXPECT_EQ(std::u16string(text), u"Swap");
    vst3::ParamValue back = 0;
    ASSERT_EQ(f.controller->getParamValueByString(chan, text, back), vst3::kResultOk);
    EXPECT_DOUBLE_EQ(back, 1.0);
    EXPECT_DOUBLE_EQ(f.controller->normalizedParamToPlain(chan, 2.0 / 3.0), 2.0);

    EXPECT_EQ(f.controller->setParamNormalized(12345, 0.5), vst3::kInvalidArgument);
    EXPECT_EQ(f.controller->setParamNormalized(gain, std::nan("")), vst3::kInvalidArgument);
    EXPECT_EQ(f.controller->getParamStringByValue(12345, 0.5, text), vst3::kInvalidArgument);
    EXPECT_EQ(f.controller->getParamStringByValue(gain, 0.5, nullptr), vst3::kInvalidArgument);
    EXPECT_EQ(f.controller->getParamNormalized(12345), 0.0);
    EXPECT_EQ(f.controller->getParameterInfo(-1, info), vst3::kInvalidArgument);

    // Active, it takes effect at the next block.
    f.activate();
    ASSERT_EQ(f.controller->setParamNormalized(gain, gain_normalised(0.0)), vst3::kResultOk);
    ASSERT_EQ(f.process(64), vst3::kResultOk);
    EXPECT_NEAR(f.out[0][63], 0.5f, 1e-6f);
}

TEST(Vst3Wrapper, StateTravelsAsTheClapBytesAndAFailedLoadChangesNothing) {
    Instance f;
    ASSERT_EQ(f.controller->setParamNormalized(f.id_of("Gain"), 0.125), vst3::kResultOk);
    const auto saved = f.save();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.front(), '{');

    Instance g;
    const auto fresh = g.save();
    for (const std::size_t fail_after : {std::size_t{0}, std::size_t{10}, saved.size() - 1}) {
        SCOPED_TRACE(fail_after);
        vst3host::MemoryStream failing(saved, 3);
        failing.fail_after = fail_after;
        EXPECT_EQ(g.component->setState(&failing), vst3::kResultFalse);
        EXPECT_EQ(g.save(), fresh);
    }
    vst3host::MemoryStream garbage(std::vector<std::uint8_t>{'x', 'y'});
    EXPECT_EQ(g.component->setState(&garbage), vst3::kResultFalse);
    EXPECT_EQ(g.component->setState(nullptr), vst3::kResultFalse);
    EXPECT_EQ(g.component->getState(nullptr), vst3::kInvalidArgument);
    EXPECT_EQ(g.save(), fresh);

    vst3host::MemoryStream one_byte_at_a_time(saved, 1);
    ASSERT_EQ(g.component->setState(&one_byte_at_a_time), vst3::kResultOk);
    EXPECT_EQ(g.save(), saved);
    vst3host::MemoryStream full_disk;
    full_disk.fail_after = 5;
    EXPECT_EQ(g.component->getState(&full_disk), vst3::kResultFalse);
}

TEST(Vst3Wrapper, ControllersNotesAndMidiCrossTheEventBusAndMapping) {
    Instance f;
    auto* mapping = query<vst3::IMidiMapping>(f.component);
    ASSERT_NE(mapping, nullptr);
    vst3::ParamID cc7 = 0, bend = 0;
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 3, 7, cc7), vst3::kResultTrue);
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, vst3::kPitchBend, bend), vst3::kResultTrue);
    EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, 7, cc7 = 0), vst3::kResultFalse);
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 3, 7, cc7), vst3::kResultTrue);
    mapping->release();

    f.activate();
    ASSERT_TRUE(f.changes.add(cc7, 10, 1.0));
    ASSERT_TRUE(f.changes.add(bend, 20, 0.5));
    vst3::Event on{};
    on.sampleOffset = 5;
    on.type = vst3::Event::kNoteOnEvent;
    on.noteOn = vst3::NoteOnEvent{2, 60, 0, 0.5f, 0, 7};
    f.events.addEvent(on);
    ASSERT_EQ(f.process(64), vst3::kResultOk);

    // The fixture sends every note and MIDI event straight back out.
    const auto out = f.out_events.events();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, vst3::Event::kNoteOnEvent);
    EXPECT_EQ(out[0].sampleOffset, 5);
    EXPECT_EQ(out[0].noteOn.pitch, 60);
    EXPECT_EQ(out[0].noteOn.noteId, 7);
    EXPECT_EQ(out[1].type, vst3::Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(out[1].sampleOffset, 10);
    EXPECT_EQ(out[1].midiCCOut.channel, 3);
    EXPECT_EQ(out[1].midiCCOut.controlNumber, 7);
    EXPECT_EQ(out[1].midiCCOut.value, 127);
    EXPECT_EQ(out[2].midiCCOut.controlNumber, vst3::kPitchBend);
    EXPECT_EQ(out[2].midiCCOut.value | out[2].midiCCOut.value2 << 7, 8192);  // the centre of 14 bits
}

TEST(Vst3Wrapper, ProcessAllocatesNothing) {
    Instance f;
    const vst3::ParamID gain = f.id_of("Gain");
    vst3::ParamID cc1 = 0;
    auto* mapping = query<vst3::IMidiMapping>(f.component);
    mapping->getMidiControllerAssignment(0, 0, 1, cc1);
    mapping->release();
    f.activate();
    f.process(256);  // the first block starts the processing run
    vst3::Event on{};
    on.type = vst3::Event::kNoteOnEvent;
    on.noteOn = vst3::NoteOnEvent{0, 64, 0, 1.0f, 0, -1};
    for (int block = 0; block < 4; ++block) {
        f.changes.clear();
        f.events.clear();
        f.out_events.clear();
        f.changes.add(gain, 17, 0.3 + 0.1 * block);
        f.changes.add(cc1, 3, 0.5);
        f.events.addEvent(on);
        const test::AllocationCounter counter;
        ASSERT_EQ(f.process(256), vst3::kResultOk);
        EXPECT_EQ(counter.count(), 0u) << "block " << block;
    }
}

TEST(Vst3Wrapper, LatencyChangeReachesTheHostAsARestart) {
    Instance f;
    f.activate();
    EXPECT_EQ(f.processor->getLatencySamples(), 0u);
    ASSERT_TRUE(f.changes.add(f.id_of("Latency"), 0, 12.0 / fixture::MAX_LATENCY));
    ASSERT_EQ(f.process(64), vst3::kResultOk);
    // The run loop's timer serves the plug-in's main-thread requests.
    for (int i = 0; i < 100 && f.handler.restarts.empty(); ++i) {
        f.loop.run_due();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(f.handler.restarts.empty());
    EXPECT_EQ(f.handler.restarts.back(), vst3::kLatencyChanged);
    EXPECT_FALSE(f.handler.wrong_thread);
    f.processor->setProcessing(0);
    f.component->setActive(0);
    f.component->setActive(1);
    EXPECT_EQ(f.processor->getLatencySamples(), 12u);
    // The tail is what the last block reported.
    ASSERT_EQ(f.process(64), vst3::kResultOk);
    EXPECT_EQ(f.processor->getTailSamples(), 12u);
}

TEST(Vst3Wrapper, OfflineProcessingReachesThePlugInAtActivation) {
    auto& log = editorfixture::editor_log();
    log = {};
    Instance f{EDITOR_ENTRY};
    for (const vst3::int32 mode : {vst3::kOffline, vst3::kRealtime, vst3::kPrefetch}) {
        SCOPED_TRACE(mode);
        vst3::ProcessSetup setup{mode, vst3::kSample32, 256, 48000};
        ASSERT_EQ(f.processor->setupProcessing(setup), vst3::kResultOk);
        ASSERT_EQ(f.component->setActive(1), vst3::kResultOk);
        EXPECT_EQ(log.activated_mode,
                  mode == vst3::kOffline ? fw::ProcessMode::Offline : fw::ProcessMode::Realtime);
        ASSERT_EQ(f.component->setActive(0), vst3::kResultOk);
    }
}

TEST(Vst3Wrapper, NotInitialisedOrNullArgumentsGetErrorResults) {
    Instance f;
    void* obj = nullptr;
    EXPECT_EQ(f.component->queryInterface(reinterpret_cast<const char*>(vst3::IPlugView::iid.data()), &obj),
              vst3::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(
        f.component->queryInterface(reinterpret_cast<const char*>(vst3::IComponent::iid.data()), nullptr),
        vst3::kInvalidArgument);
    vst3::ProcessData data{};
    data.symbolicSampleSize = vst3::kSample32;
    EXPECT_EQ(f.processor->process(data), vst3::kNotInitialized);  // not active
    f.activate(48000, 64);
    // A block beyond the announced size is refused and leaves silence, not the host's buffers.
    for (auto& c : f.in) c.resize(65, 0.5f);
    for (auto& c : f.out) c.assign(65, 1.0f);
    f.in_ptrs = {f.in[0].data(), f.in[1].data()};
    f.out_ptrs = {f.out[0].data(), f.out[1].data()};
    EXPECT_EQ(f.process(65), vst3::kInvalidArgument);
    for (const auto& c : f.out) EXPECT_EQ(std::ranges::count(c, 0.0f), 65);
    data.numSamples = 32;  // no buffers at all: scratch stands in
    EXPECT_EQ(f.processor->process(data), vst3::kResultOk);
    EXPECT_EQ(f.controller->createView("no-such-view"), nullptr);
    EXPECT_EQ(f.controller->createView("editor"), nullptr);  // the fixture has no editor
}

TEST(Vst3Wrapper, ViewDrivesTheClapEditorFromTheHostRunLoop) {
    auto& log = editorfixture::editor_log();
    log = {};
    Instance f{EDITOR_ENTRY, false};
    vst3::IPlugView* view = f.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(f.controller->createView("editor"), nullptr);  // one at a time
    EXPECT_EQ(view->isPlatformTypeSupported(vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), vst3::kResultFalse);
    vst3::ViewRect size{};
    ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
    EXPECT_EQ(size.right, static_cast<vst3::int32>(editorfixture::EDITOR_WIDTH));
    EXPECT_EQ(size.bottom, static_cast<vst3::int32>(editorfixture::EDITOR_HEIGHT));

    vst3host::RunLoop frame_loop;
    vst3host::PlugFrame frame{frame_loop};
    // This host offers no run loop in its context: the frame's drives the editor.
    f.controller->setComponentHandler(&f.handler);
    ASSERT_EQ(view->setFrame(&frame), vst3::kResultOk);
    EXPECT_EQ(view->attached(nullptr, vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultFalse);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(0x1234), vst3::kPlatformTypeX11EmbedWindowID),
              vst3::kResultOk);
    EXPECT_EQ(log.opens, 1);
    EXPECT_EQ(log.parent, 0x1234u);
    EXPECT_GE(log.shows, 1);
    const auto timers = [&] { return f.loop.timer_count() + frame_loop.timer_count(); };
    EXPECT_GE(timers(), 1u);
    for (int i = 0; i < 20 && log.timers == 0; ++i) {
        f.loop.run_due();
        frame_loop.run_due();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(log.timers, 0);

    // The editor asks to grow; the frame resizes the view, which tells the editor.
    ASSERT_TRUE(log.host->request_resize(400, 300));
    ASSERT_EQ(frame.resizes.size(), 1u);
    ASSERT_FALSE(log.sizes.empty());
    EXPECT_EQ(log.sizes.back(), std::make_pair(400u, 300u));

    // An edit in the editor reaches the host as begin, perform, end on the main thread.
    log.host->begin_gesture(0);
    log.host->set_parameter(0, 0.75f);
    log.host->end_gesture(0);
    for (int i = 0; i < 20 && f.handler.edits.size() < 3; ++i) {
        f.loop.run_due();
        frame_loop.run_due();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(f.handler.edits.size(), 3u);
    EXPECT_EQ(f.handler.edits[0].kind, vst3host::Edit::Kind::Begin);
    EXPECT_EQ(f.handler.edits[1].kind, vst3host::Edit::Kind::Perform);
    EXPECT_NEAR(f.handler.edits[1].value, 0.75, 1e-6);
    EXPECT_EQ(f.handler.edits[2].kind, vst3host::Edit::Kind::End);
    EXPECT_FALSE(f.handler.wrong_thread);

    ASSERT_EQ(view->removed(), vst3::kResultOk);
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(timers(), 0u);  // the editor's timer and the service timer left with the frame
    view->setFrame(nullptr);
    view->release();
    vst3::IPlugView* again = f.controller->createView("editor");
    ASSERT_NE(again, nullptr);
    again->release();
}

}  // namespace
