#pragma once
// The ZT KELD plug-in object: one per instance a host loads. It holds the instance's parameter
// set and shared state by reference count (the editor and the section copies hold them too) and
// answers the framework's lifecycle calls.
//
// Until the engine is built at activation the instance passes audio through untouched: its
// activation accepts any layout and its process call leaves the host's buffers as they are.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "framework/plugin.h"
#include "keld/params/keld_params.h"
#include "keld/plugin/descriptor.h"
#include "keld/plugin/shared_state.h"

namespace keld {

// The parameter set's builder recurses deeply: it runs on a thread with this stack.
inline constexpr std::size_t PARAMS_THREAD_STACK = std::size_t{64} << 20;  // 64 MiB
inline constexpr std::size_t MACRO_COUNT = 8;

// Controller takeover state of one MIDI map slot.
struct MidiPickup {
    float last = NAN;
    bool caught = false;
};

class KeldPlugin final : public fw::Plugin {
  public:
    static fw::PluginDescriptor descriptor() { return keld_descriptor(); }

    // Builds the parameter set on the "ztkeld-params" thread (on this thread when that thread
    // cannot run), the pitch histories, the take recorder and the shared state. [main-thread]
    KeldPlugin();
    // Releases the instance's link-registry slot; the parameter set and the shared state go
    // with their last holder. [main-thread]
    ~KeldPlugin() override;

    std::span<const fw::AudioPortConfig> audio_port_configs() const noexcept override {
        return keld_audio_port_configs();
    }
    fw::NotePorts note_ports() const override { return keld_note_ports(); }
    fw::ParamList param_list() override { return param_list_; }
    std::vector<fw::PersistedField*> persisted_fields() override;
    // Prepares the shared state for an editor ("ui-scale", MIDI map, takeover state, macro
    // values, chain order, time-sync slots). The editor itself does not exist yet: none.
    std::unique_ptr<fw::Editor> create_editor(fw::EditorHost& host) override;

    // Accepts every layout; nothing is prepared yet, so process leaves the audio untouched.
    bool initialize(const fw::AudioLayout& layout, const fw::BufferConfig& config,
                    fw::InitContext& init) override;
    fw::ProcessStatus process(const fw::Buffer& main, const fw::AuxBuffers& aux,
                              fw::ProcessContext& context) noexcept override;

    // No state record exists yet: the saved state is empty, and only an empty state loads.
    std::vector<std::uint8_t> save_state() override { return {}; }
    bool load_state(std::span<const std::uint8_t> bytes) override { return bytes.empty(); }

    // For tests and benchmarks. [main-thread]
    [[nodiscard]] KeldParams& params() noexcept { return *params_; }
    [[nodiscard]] const std::shared_ptr<SharedState>& shared() const noexcept { return shared_; }
    [[nodiscard]] const std::array<MidiPickup, MIDI_SLOT_COUNT>& midi_pickup() const noexcept {
        return midi_pickup_;
    }
    [[nodiscard]] const std::array<float, MACRO_COUNT>& macro_last() const noexcept { return macro_last_; }
    // The instance's slot in the link registry; the block entry claims one.
    void set_link_slot(std::optional<std::size_t> slot) noexcept { link_slot_ = slot; }

  private:
    std::optional<std::size_t> link_slot_;
    std::array<MidiPickup, MIDI_SLOT_COUNT> midi_pickup_{};
    std::array<float, MACRO_COUNT> macro_last_{};  // "mac1".."mac8" when the editor was made
    // Every parameter in map order; positions in it are the parameter indices used throughout.
    fw::ParamList param_list_;
    std::shared_ptr<KeldParams> params_;
    std::shared_ptr<SharedState> shared_;
};

// A new instance, as the framework makes it. [main-thread]
std::unique_ptr<KeldPlugin> keld_plugin_default();

}  // namespace keld
