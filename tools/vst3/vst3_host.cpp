#include "vst3/vst3_host.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vst3host {

namespace {

constexpr double TRANSPORT_TEMPO = 120.0;

std::string utf8_of(const vst3::char16* text, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < max && text[i] != 0; ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

template <std::size_t N>
std::string text_of(const char (&chars)[N]) {
    return std::string(chars, strnlen(chars, N));
}

// The SDK's text form of a class id in COM byte order.
std::string class_id_text(const vst3::TUID cid) {
    constexpr std::array<int, 16> ORDER{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string out;
    for (const int i : ORDER) out += fmt::format("{:02X}", static_cast<std::uint8_t>(cid[i]));
    return out;
}

template <typename T>
T* query(vst3::FUnknown* object) {
    void* found = nullptr;
    if (object == nullptr ||
        object->queryInterface(reinterpret_cast<const char*>(T::iid.data()), &found) != vst3::kResultOk)
        return nullptr;
    return static_cast<T*>(found);
}

}  // namespace

std::filesystem::path Vst3Host::library_of(const std::filesystem::path& bundle) {
    return bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
}

std::expected<std::unique_ptr<Vst3Host>, std::string> Vst3Host::load(const std::filesystem::path& bundle) {
    std::unique_ptr<Vst3Host> host(new Vst3Host());
    host->handler_.main_thread = std::this_thread::get_id();
    const std::filesystem::path library = library_of(bundle);
    host->library_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (host->library_ == nullptr)
        return std::unexpected(fmt::format("{}: cannot load: {}", library.string(), dlerror()));
    using Entry = bool (*)(void*);
    using Exit = bool (*)();
    using GetFactory = vst3::IPluginFactory* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(host->library_, "ModuleEntry"));
    host->module_exit_ = reinterpret_cast<Exit>(dlsym(host->library_, "ModuleExit"));
    const auto get_factory = reinterpret_cast<GetFactory>(dlsym(host->library_, "GetPluginFactory"));
    if (entry == nullptr || host->module_exit_ == nullptr || get_factory == nullptr)
        return std::unexpected(
            fmt::format("{}: ModuleEntry, ModuleExit or GetPluginFactory missing", library.string()));
    if (!entry(host->library_)) {
        host->module_exit_ = nullptr;
        return std::unexpected(fmt::format("{}: ModuleEntry failed", library.string()));
    }
    host->factory_ = get_factory();
    if (host->factory_ == nullptr)
        return std::unexpected(fmt::format("{}: GetPluginFactory gave nothing", library.string()));

    FactoryInfo& fi = host->factory_info_;
    vst3::PFactoryInfo info{};
    if (host->factory_->getFactoryInfo(&info) != vst3::kResultOk)
        return std::unexpected("getFactoryInfo failed");
    fi.vendor = text_of(info.vendor);
    fi.url = text_of(info.url);
    fi.email = text_of(info.email);
    fi.flags = info.flags;
    auto* factory2 = query<vst3::IPluginFactory2>(host->factory_);
    for (vst3::int32 i = 0; i < host->factory_->countClasses(); ++i) {
        ClassInfo c;
        vst3::PClassInfo basic{};
        if (host->factory_->getClassInfo(i, &basic) != vst3::kResultOk)
            return std::unexpected("getClassInfo failed");
        c.class_id = class_id_text(basic.cid);
        for (const char b : basic.cid)
            c.class_id_bytes += fmt::format("{:02X}", static_cast<std::uint8_t>(b));
        c.category = text_of(basic.category);
        c.name = text_of(basic.name);
        c.cardinality = basic.cardinality;
        vst3::PClassInfo2 two{};
        if (factory2 != nullptr && factory2->getClassInfo2(i, &two) == vst3::kResultOk) {
            c.vendor = text_of(two.vendor);
            c.version = text_of(two.version);
            c.subcategories = text_of(two.subCategories);
            c.sdk_version = text_of(two.sdkVersion);
            c.class_flags = two.classFlags;
        }
        fi.classes.push_back(std::move(c));
    }
    if (factory2 != nullptr) factory2->release();
    if (fi.classes.empty())
        return std::unexpected(fmt::format("{}: the factory lists no class", library.string()));

    vst3::PClassInfo first{};
    host->factory_->getClassInfo(0, &first);
    void* object = nullptr;
    if (host->factory_->createInstance(first.cid, reinterpret_cast<const char*>(vst3::IComponent::iid.data()),
                                       &object) != vst3::kResultOk ||
        object == nullptr)
        return std::unexpected("createInstance(IComponent) failed");
    host->component_ = static_cast<vst3::IComponent*>(object);
    if (host->component_->initialize(&host->context_) != vst3::kResultOk)
        return std::unexpected("IComponent::initialize failed");
    host->processor_ = query<vst3::IAudioProcessor>(host->component_);
    if (host->processor_ == nullptr) return std::unexpected("the component is no IAudioProcessor");
    host->controller_ = query<vst3::IEditController>(host->component_);
    if (host->controller_ == nullptr) {
        vst3::TUID cid{};
        void* c = nullptr;
        if (host->component_->getControllerClassId(cid) != vst3::kResultOk ||
            host->factory_->createInstance(cid,
                                           reinterpret_cast<const char*>(vst3::IEditController::iid.data()),
                                           &c) != vst3::kResultOk ||
            c == nullptr)
            return std::unexpected("no edit controller");
        host->controller_ = static_cast<vst3::IEditController*>(c);
        host->separate_controller_ = true;
        if (host->controller_->initialize(&host->context_) != vst3::kResultOk)
            return std::unexpected("IEditController::initialize failed");
    }
    host->controller_->setComponentHandler(&host->handler_);
    return host;
}

Vst3Host::~Vst3Host() {
    if (active_) deactivate();
    if (controller_ != nullptr) {
        controller_->setComponentHandler(nullptr);
        if (separate_controller_) controller_->terminate();
        controller_->release();
    }
    if (processor_ != nullptr) processor_->release();
    if (component_ != nullptr) {
        component_->terminate();
        component_->release();
    }
    if (factory_ != nullptr) factory_->release();
    if (module_exit_ != nullptr) module_exit_();
    if (library_ != nullptr) dlclose(library_);
}

std::vector<ParamInfo> Vst3Host::params() const {
    std::vector<ParamInfo> out;
    for (vst3::int32 i = 0; i < controller_->getParameterCount(); ++i) {
        vst3::ParameterInfo info{};
        if (controller_->getParameterInfo(i, info) != vst3::kResultOk) continue;
        out.push_back({info.id, utf8_of(info.title, 128), utf8_of(info.units, 128), info.stepCount,
                       info.flags, info.defaultNormalizedValue});
    }
    return out;
}

std::optional<ParamInfo> Vst3Host::find_param(std::string_view id_or_title) const {
    const auto all = params();
    vst3::ParamID id = 0;
    const auto* end = id_or_title.data() + id_or_title.size();
    const bool numeric = std::from_chars(id_or_title.data(), end, id).ptr == end;
    for (const ParamInfo& p : all)
        if ((numeric && p.id == id) || p.title == id_or_title) return p;
    return std::nullopt;
}

std::vector<std::int32_t> Vst3Host::bus_channels(vst3::BusDirection dir) const {
    std::vector<std::int32_t> out;
    for (vst3::int32 i = 0; i < component_->getBusCount(vst3::kAudio, dir); ++i) {
        vst3::BusInfo bus{};
        out.push_back(component_->getBusInfo(vst3::kAudio, dir, i, bus) == vst3::kResultOk ? bus.channelCount
                                                                                           : 0);
    }
    return out;
}

std::expected<void, std::string> Vst3Host::activate(double sample_rate, std::uint32_t max_block,
                                                    bool offline) {
    if (active_) return std::unexpected("already active");
    setup_ = vst3::ProcessSetup{offline ? vst3::kOffline : vst3::kRealtime, vst3::kSample32,
                                static_cast<vst3::int32>(max_block), sample_rate};
    if (processor_->setupProcessing(setup_) != vst3::kResultOk)
        return std::unexpected("setupProcessing refused");
    in_channels_ = bus_channels(vst3::kInput);
    out_channels_ = bus_channels(vst3::kOutput);
    const auto size_buses =
        [&](const std::vector<std::int32_t>& channels, std::vector<std::vector<float>>& memory,
            std::vector<std::vector<float*>>& pointers, std::vector<vst3::AudioBusBuffers>& buses) {
            memory.clear();
            pointers.assign(channels.size(), {});
            buses.assign(channels.size(), vst3::AudioBusBuffers{});
            std::size_t total = 0;
            for (const std::int32_t c : channels) total += static_cast<std::size_t>(std::max(c, 0));
            memory.assign(total, std::vector<float>(max_block, 0.0f));
            std::size_t at = 0;
            for (std::size_t b = 0; b < channels.size(); ++b) {
                for (std::int32_t c = 0; c < channels[b]; ++c) pointers[b].push_back(memory[at++].data());
                buses[b].numChannels = channels[b];
                buses[b].channelBuffers32 = pointers[b].data();
            }
        };
    size_buses(in_channels_, in_memory_, in_pointers_, in_buses_);
    size_buses(out_channels_, out_memory_, out_pointers_, out_buses_);
    if (component_->setActive(1) != vst3::kResultOk) return std::unexpected("setActive(true) failed");
    active_ = true;
    return start_processing();
}

std::expected<void, std::string> Vst3Host::start_processing() {
    vst3::tresult r = vst3::kResultOk;
    audio_thread_.run([&] { r = processor_->setProcessing(1); });
    if (r != vst3::kResultOk) return std::unexpected("setProcessing(true) failed");
    return {};
}

void Vst3Host::deactivate() {
    if (!active_) return;
    audio_thread_.run([&] { processor_->setProcessing(0); });
    component_->setActive(0);
    active_ = false;
}

std::expected<void, std::string> Vst3Host::process(std::span<const std::vector<float>> main_in,
                                                   std::span<std::vector<float>> main_out,
                                                   std::uint32_t frames, std::span<const ParamPoint> points,
                                                   std::span<const vst3::Event> events) {
    if (!active_) return std::unexpected("process needs an active plug-in");
    if (frames > max_block()) return std::unexpected("block larger than announced");
    for (auto& channel : in_memory_) std::fill_n(channel.begin(), frames, 0.0f);
    if (!in_pointers_.empty())
        for (std::size_t c = 0; c < in_pointers_[0].size() && c < main_in.size(); ++c)
            std::copy_n(main_in[c].begin(), std::min<std::size_t>(frames, main_in[c].size()),
                        in_pointers_[0][c]);
    changes_.clear();
    for (const ParamPoint& p : points)
        if (!changes_.add(p.id, static_cast<vst3::int32>(p.sample), p.value))
            return std::unexpected("too many parameter points in one block");
    in_events_.clear();
    for (vst3::Event e : events) in_events_.addEvent(e);
    out_events_.clear();

    context_block_ = vst3::ProcessContext{};
    context_block_.state = vst3::ProcessContext::kPlaying | vst3::ProcessContext::kTempoValid |
                           vst3::ProcessContext::kProjectTimeMusicValid |
                           vst3::ProcessContext::kTimeSigValid | vst3::ProcessContext::kContTimeValid;
    context_block_.sampleRate = setup_.sampleRate;
    context_block_.projectTimeSamples = position_;
    context_block_.continousTimeSamples = position_;
    context_block_.tempo = TRANSPORT_TEMPO;
    context_block_.projectTimeMusic =
        static_cast<double>(position_) / setup_.sampleRate * TRANSPORT_TEMPO / 60.0;
    context_block_.timeSigNumerator = 4;
    context_block_.timeSigDenominator = 4;

    vst3::ProcessData data{};
    data.processMode = setup_.processMode;
    data.symbolicSampleSize = vst3::kSample32;
    data.numSamples = static_cast<vst3::int32>(frames);
    data.numInputs = static_cast<vst3::int32>(in_buses_.size());
    data.numOutputs = static_cast<vst3::int32>(out_buses_.size());
    data.inputs = in_buses_.data();
    data.outputs = out_buses_.data();
    data.inputParameterChanges = &changes_;
    data.inputEvents = &in_events_;
    data.outputEvents = &out_events_;
    data.processContext = &context_block_;
    vst3::tresult r = vst3::kResultOk;
    audio_thread_.run([&] { r = processor_->process(data); });
    position_ += frames;
    if (r != vst3::kResultOk) return std::unexpected(fmt::format("process returned {}", r));
    if (!out_pointers_.empty())
        for (std::size_t c = 0; c < out_pointers_[0].size() && c < main_out.size(); ++c)
            main_out[c].assign(out_pointers_[0][c], out_pointers_[0][c] + frames);
    return {};
}

std::expected<std::vector<std::uint8_t>, std::string> Vst3Host::save_state(std::size_t chunk) {
    MemoryStream stream({}, chunk);
    if (component_->getState(&stream) != vst3::kResultOk) return std::unexpected("getState failed");
    return stream.bytes();
}

std::expected<void, std::string> Vst3Host::load_state(std::span<const std::uint8_t> bytes,
                                                      std::size_t chunk) {
    MemoryStream stream({bytes.begin(), bytes.end()}, chunk);
    if (component_->setState(&stream) != vst3::kResultOk)
        return std::unexpected("the plug-in refused the state");
    MemoryStream again({bytes.begin(), bytes.end()}, chunk);
    if (controller_->setComponentState(&again) != vst3::kResultOk)
        return std::unexpected("the controller refused the component state");
    return {};
}

std::expected<void, std::string> Vst3Host::pump() {
    loop_.run_due();
    for (; restarts_served_ < handler_.restarts.size(); ++restarts_served_) {
        const vst3::int32 flags = handler_.restarts[restarts_served_];
        if ((flags & (vst3::kLatencyChanged | vst3::kReloadComponent)) == 0 || !active_) continue;
        // As hosts do: deactivate, then activate with the same settings.
        const double rate = setup_.sampleRate;
        const auto block = static_cast<std::uint32_t>(setup_.maxSamplesPerBlock);
        const bool offline = setup_.processMode == vst3::kOffline;
        deactivate();
        if (auto r = activate(rate, block, offline); !r) return r;
        ++reactivations_;
    }
    return {};
}

std::expected<testhost::Audio, std::string> render(Vst3Host& host, const testhost::Audio& input,
                                                   std::uint64_t frames, std::span<const ParamPoint> points) {
    testhost::Audio out{host.sample_rate(), {}};
    const auto out_channels = host.bus_channels(vst3::kOutput);
    const std::size_t channels = out_channels.empty() ? 0 : static_cast<std::size_t>(out_channels[0]);
    out.channels.assign(channels, std::vector<float>(frames, 0.0f));
    std::vector<std::vector<float>> block_in(input.channels.size());
    std::vector<std::vector<float>> block_out(channels);
    std::vector<ParamPoint> block_points;
    for (std::uint64_t at = 0; at < frames;) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(host.max_block(), frames - at));
        for (std::size_t c = 0; c < input.channels.size(); ++c) {
            block_in[c].assign(n, 0.0f);
            const auto& src = input.channels[c];
            for (std::uint32_t i = 0; i < n && at + i < src.size(); ++i) block_in[c][i] = src[at + i];
        }
        block_points.clear();
        for (const ParamPoint& p : points)
            if (p.sample >= at && p.sample < at + n) block_points.push_back({p.id, p.value, p.sample - at});
        if (auto r = host.process(block_in, block_out, n, block_points); !r)
            return std::unexpected(r.error());
        for (std::size_t c = 0; c < channels; ++c) {
            for (std::uint32_t i = 0; i < n; ++i) {
                if (!std::isfinite(block_out[c][i]))
                    return std::unexpected(fmt::format("non-finite output at sample {}", at + i));
                out.channels[c][at + i] = block_out[c][i];
            }
        }
        if (auto r = host.pump(); !r) return std::unexpected(r.error());
        at += n;
    }
    return out;
}

}  // namespace vst3host
