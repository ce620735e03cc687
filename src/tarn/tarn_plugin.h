#pragma once
// The ZT TARN plug-in object: one per instance. It holds the parameter set and the two cells the
// editor reads (preamp, transport playing) by reference count, the correction filter, and the
// instance's update check.
//
// The filter is fitted inside the block in which the model, amount or tilt changed; the fit
// works in the filter's own fixed arrays, so no block allocates. The first activation starts
// the update check on its own thread, once per instance. The editor comes from a factory the
// entry passes in, so that this library draws nothing.

#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "framework/plugin.h"
#include "tarn/correction_filter.h"
#include "tarn/descriptor.h"
#include "tarn/tarn_params.h"
#include "tarn/tarn_state.h"
#include "update/update_check.h"

namespace tarn {

class TarnPlugin : public fw::Plugin {
  public:
    static fw::PluginDescriptor descriptor() { return tarn_descriptor(); }

    // The editor of an instance over its parameters and the two cells.
    using EditorFactory = std::unique_ptr<fw::Editor> (*)(fw::EditorHost&, std::shared_ptr<TarnParams>,
                                                          std::shared_ptr<const std::atomic<float>> preamp,
                                                          std::shared_ptr<const std::atomic<bool>> playing);

    // Parameters, cells and a filter with no design at 48000 Hz; no editor without a factory.
    // [main-thread]
    explicit TarnPlugin(EditorFactory make_editor = nullptr);
    // Cancels an update check under way and waits for its thread. [main-thread]
    ~TarnPlugin() override;

    std::span<const fw::AudioPortConfig> audio_port_configs() const noexcept override {
        return tarn_audio_port_configs();
    }
    fw::ParamList param_list() override { return tarn_param_map(*params_); }
    std::vector<fw::PersistedField*> persisted_fields() override { return {&params_->editor_state}; }
    std::unique_ptr<fw::Editor> create_editor(fw::EditorHost& host) override;

    // Takes the host rate, clears the filter so the next block designs afresh, and starts the
    // update check the first time. Always true. [main-thread]
    bool initialize(const fw::AudioLayout& layout, const fw::BufferConfig& config,
                    fw::InitContext& init) override;
    // One block: the fit when the controls changed, the cascade, the output ramp. [audio-thread]
    fw::ProcessStatus process(const fw::Buffer& main, const fw::AuxBuffers& aux,
                              fw::ProcessContext& context) noexcept override;

    std::vector<std::uint8_t> save_state() override { return tarn_state_save(*params_); }
    bool load_state(std::span<const std::uint8_t> bytes) override { return tarn_state_load(*params_, bytes); }

    // Where the update check asks and how; set before the first activation. [main-thread; tests]
    void set_update_context(update::CheckContext context) { update_context_ = std::move(context); }

    // For tests and the editor. [thread-safe]
    [[nodiscard]] TarnParams& params() noexcept { return *params_; }
    [[nodiscard]] const std::shared_ptr<std::atomic<float>>& preamp_cell() const noexcept {
        return preamp_cell_;
    }
    [[nodiscard]] const std::shared_ptr<std::atomic<bool>>& playing_cell() const noexcept {
        return playing_cell_;
    }
    // [audio-thread or tests between blocks]
    [[nodiscard]] const CorrectionFilter& filter() const noexcept { return filter_; }
    [[nodiscard]] float out_gain() const noexcept { return out_gain_; }

  private:
    EditorFactory make_editor_;
    std::shared_ptr<TarnParams> params_;
    std::shared_ptr<std::atomic<float>> preamp_cell_;
    std::shared_ptr<std::atomic<bool>> playing_cell_;
    CorrectionFilter filter_;
    float sample_rate_ = 48000.0f;
    float out_gain_ = 1.0f;  // linear, where the last block's ramp ended
    update::CheckContext update_context_;
    std::unique_ptr<update::BackgroundCheck> update_check_;
};

}  // namespace tarn
