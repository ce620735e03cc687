// One ZT KELD instance at 48 kHz in 512-sample blocks with default parameters, processed once
// by calling its CLAP process directly and once through the VST3 wrapper (IAudioProcessor::process
// with one automation point per block in both). Each reports its real-time factor (seconds of
// audio per CPU second); the wrapper should cost a few percent at most.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "clap/ext/audio_ports.h"
#include "clap/ext/params.h"
#include "framework/clap_entry.h"
#include "keld/plugin/keld_plugin.h"
#include "vst3/abi/vst3.h"
#include "vst3/class_id.h"
#include "vst3/factory.h"

namespace {

constexpr double RATE = 48000.0;
constexpr std::uint32_t BLOCK = 512;
constexpr char CLASS_ID[] = "5A544B656C645175696C6C6D6F6F7231";
constexpr char AUTOMATED[] = "Mix";  // the parameter both paths automate
constexpr std::u16string_view AUTOMATED_UTF16 = u"Mix";

using Keld = fw::ClapLibrary<keld::KeldPlugin>;
const clap::clap_plugin_entry KELD_ENTRY{clap::VERSION, &Keld::init, &Keld::deinit, &Keld::get_factory};

// Half-scale noise, a fresh block each call so that the engine never falls asleep.
struct Source {
    Source() : samples(BLOCK * 64) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (float& x : samples) x = noise(rng);
    }
    void fill(std::array<std::vector<float>, 2>& channels) {
        const float* in = samples.data() + (next++ % 64) * BLOCK;
        for (auto& c : channels) std::copy_n(in, BLOCK, c.begin());
    }
    std::vector<float> samples;
    std::size_t next = 0;
};

void report(benchmark::State& state) {
    // kIsRate divides by CPU time: audio seconds per CPU second.
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations() * BLOCK) / RATE, benchmark::Counter::kIsRate);
}

// [SECTION] CLAP, called directly

// A host with no extensions: the plug-in runs on its own defaults.
const clap::clap_host BARE_HOST{
    clap::VERSION,
    nullptr,
    "bench",
    "",
    "",
    "",
    [](const clap::clap_host*, const char*) noexcept -> const void* { return nullptr; },
    [](const clap::clap_host*) noexcept {},
    [](const clap::clap_host*) noexcept {},
    [](const clap::clap_host*) noexcept {}};

// The main ports get the block's channels; every other port scratch, as the wrapper gives them.
struct ClapPorts {
    ClapPorts(const clap::clap_plugin* plugin, bool input, std::array<std::vector<float>, 2>& main) {
        const auto* ports = static_cast<const clap::clap_plugin_audio_ports*>(
            plugin->get_extension(plugin, clap::EXT_AUDIO_PORTS));
        const std::uint32_t count = ports->count(plugin, input);
        channels.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            clap::clap_audio_port_info info{};
            ports->get(plugin, i, input, &info);
            for (std::uint32_t c = 0; c < info.channel_count; ++c) {
                if (i == 0 && c < 2) {
                    channels[i].push_back(main[c].data());
                } else {
                    scratch.emplace_back(BLOCK, 0.0f);
                    channels[i].push_back(scratch.back().data());
                }
            }
        }
        for (auto& c : channels)
            buffers.push_back({c.data(), nullptr, static_cast<std::uint32_t>(c.size()), 0, 0});
    }
    std::vector<std::vector<float*>> channels;
    std::vector<std::vector<float>> scratch;
    std::vector<clap::clap_audio_buffer> buffers;
};

void BM_ClapDirect(benchmark::State& state) {
    const auto module = vst3wrap::clap_module_open(&KELD_ENTRY, "bench");
    const clap::clap_plugin* plugin =
        module->factory->create_plugin(module->factory, &BARE_HOST, module->descriptors[0]->id);
    plugin->init(plugin);
    const auto* params =
        static_cast<const clap::clap_plugin_params*>(plugin->get_extension(plugin, clap::EXT_PARAMS));
    clap::clap_param_info mix{};
    for (std::uint32_t i = 0; i < params->count(plugin); ++i)
        if (params->get_info(plugin, i, &mix) && std::strcmp(mix.name, AUTOMATED) == 0) break;
    plugin->activate(plugin, RATE, 1, BLOCK);
    plugin->start_processing(plugin);

    std::array<std::vector<float>, 2> main{std::vector<float>(BLOCK), std::vector<float>(BLOCK)};
    ClapPorts ins(plugin, true, main), outs(plugin, false, main);
    clap::clap_event_param_value point{
        {sizeof point, 100, clap::CORE_EVENT_SPACE_ID, clap::EVENT_PARAM_VALUE, 0},
        mix.id,
        mix.cookie,
        -1,
        -1,
        -1,
        -1,
        mix.default_value};
    const clap::clap_input_events in_events{
        &point, [](const clap::clap_input_events*) noexcept -> std::uint32_t { return 1; },
        [](const clap::clap_input_events* l, std::uint32_t) noexcept {
            return static_cast<const clap::clap_event_header*>(l->ctx);
        }};
    const clap::clap_output_events out_events{
        nullptr,
        [](const clap::clap_output_events*, const clap::clap_event_header*) noexcept { return true; }};
    clap::clap_process p{};
    p.steady_time = -1;
    p.frames_count = BLOCK;
    p.audio_inputs = ins.buffers.data();
    p.audio_inputs_count = static_cast<std::uint32_t>(ins.buffers.size());
    p.audio_outputs = outs.buffers.data();
    p.audio_outputs_count = static_cast<std::uint32_t>(outs.buffers.size());
    p.in_events = &in_events;
    p.out_events = &out_events;

    Source source;
    for (auto _ : state) {
        source.fill(main);
        benchmark::DoNotOptimize(plugin->process(plugin, &p));
    }
    report(state);
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}
BENCHMARK(BM_ClapDirect)->Unit(benchmark::kMicrosecond);

// [SECTION] Through the VST3 wrapper

// One parameter change with one point, as a host's automation hands it over.
class OnePoint final : public vst3::IParamValueQueue {
  public:
    vst3::tresult queryInterface(const vst3::TUID, void** obj) override {
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::ParamID getParameterId() override { return id; }
    vst3::int32 getPointCount() override { return 1; }
    vst3::tresult getPoint(vst3::int32, vst3::int32& offset, vst3::ParamValue& v) override {
        offset = 100;
        v = value;
        return vst3::kResultOk;
    }
    vst3::tresult addPoint(vst3::int32, vst3::ParamValue, vst3::int32&) override {
        return vst3::kResultFalse;
    }
    vst3::ParamID id = 0;
    double value = 0;
};

class OneChange final : public vst3::IParameterChanges {
  public:
    vst3::tresult queryInterface(const vst3::TUID, void** obj) override {
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::int32 getParameterCount() override { return 1; }
    vst3::IParamValueQueue* getParameterData(vst3::int32) override { return &queue; }
    vst3::IParamValueQueue* addParameterData(const vst3::ParamID&, vst3::int32&) override { return nullptr; }
    OnePoint queue;
};

template <typename T>
T* query(vst3::FUnknown* object) {
    void* found = nullptr;
    object->queryInterface(reinterpret_cast<const char*>(T::iid.data()), &found);
    return static_cast<T*>(found);
}

void BM_ThroughVst3(benchmark::State& state) {
    const auto module = vst3wrap::clap_module_open(&KELD_ENTRY, "bench");
    vst3wrap::PluginFactory factory(*module, *vst3wrap::class_id_from_text(CLASS_ID));
    vst3::PClassInfo info{};
    factory.getClassInfo(0, &info);
    void* object = nullptr;
    factory.createInstance(info.cid, reinterpret_cast<const char*>(vst3::IComponent::iid.data()), &object);
    auto* component = static_cast<vst3::IComponent*>(object);
    component->initialize(nullptr);
    auto* processor = query<vst3::IAudioProcessor>(component);
    auto* controller = query<vst3::IEditController>(component);

    OneChange changes;
    for (vst3::int32 i = 0; i < controller->getParameterCount(); ++i) {
        vst3::ParameterInfo p{};
        controller->getParameterInfo(i, p);
        if (std::u16string_view(p.title) == AUTOMATED_UTF16) {
            changes.queue.id = p.id;
            changes.queue.value = p.defaultNormalizedValue;
            break;
        }
    }
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, BLOCK, RATE};
    processor->setupProcessing(setup);
    component->setActive(1);
    processor->setProcessing(1);

    std::array<std::vector<float>, 2> main{std::vector<float>(BLOCK), std::vector<float>(BLOCK)};
    std::array<float*, 2> channels{main[0].data(), main[1].data()};
    vst3::AudioBusBuffers in{2, 0, {}}, out{2, 0, {}};
    in.channelBuffers32 = out.channelBuffers32 = channels.data();
    vst3::ProcessData data{};
    data.symbolicSampleSize = vst3::kSample32;
    data.numSamples = BLOCK;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = &changes;

    Source source;
    for (auto _ : state) {
        source.fill(main);
        benchmark::DoNotOptimize(processor->process(data));
    }
    report(state);
    processor->setProcessing(0);
    component->setActive(0);
    controller->release();
    processor->release();
    component->terminate();
    component->release();
}
BENCHMARK(BM_ThroughVst3)->Unit(benchmark::kMicrosecond);

}  // namespace
