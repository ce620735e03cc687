#include "tarn/tarn_plugin.h"

#include <cmath>

namespace tarn {

TarnPlugin::TarnPlugin(EditorFactory make_editor)
    : make_editor_(make_editor),
      params_(std::make_shared<TarnParams>()),
      preamp_cell_(std::make_shared<std::atomic<float>>(0.0f)),
      playing_cell_(std::make_shared<std::atomic<bool>>(false)),
      update_context_(update::default_check_context(update::default_update_settings())) {
    correction_filter_reset(filter_, sample_rate_);
}

TarnPlugin::~TarnPlugin() = default;

std::unique_ptr<fw::Editor> TarnPlugin::create_editor(fw::EditorHost& host) {
    if (!make_editor_) return nullptr;
    return make_editor_(host, params_, preamp_cell_, playing_cell_);
}

bool TarnPlugin::initialize(const fw::AudioLayout&, const fw::BufferConfig& config, fw::InitContext&) {
    sample_rate_ = config.sample_rate;
    correction_filter_reset(filter_, sample_rate_);
    if (!update_check_)
        update_check_ = std::make_unique<update::BackgroundCheck>(tarn_product(), update_context_);
    return true;
}

fw::ProcessStatus TarnPlugin::process(const fw::Buffer& main, const fw::AuxBuffers&,
                                      fw::ProcessContext& context) noexcept {
    playing_cell_->store(context.transport.playing, std::memory_order_relaxed);
    const bool on = params_->on.value();
    const std::int32_t hp = params_->hp.value();
    fit_correction(filter_, static_cast<std::uint64_t>(std::max(hp, 0)), params_->amount.value() / 100.0f,
                   params_->tilt.value());
    preamp_cell_->store(filter_.preamp_db, std::memory_order_relaxed);

    const bool active = on && filter_.band_count > 0;
    const float target =
        std::pow(10.0f, (params_->out.value() + (active ? filter_.preamp_db : 0.0f)) / 20.0f);
    const std::size_t frames = main.frames;
    if (frames > 0) {
        // The gain moves linearly across the block and reaches the target on its last sample.
        const float step = (target - out_gain_) / static_cast<float>(frames);
        const std::size_t channels = main.channel_count();
        if (active && channels > 0) {
            // The first two channels run side by side; any further ones share the second's states.
            const auto first = std::span(filter_.sections_first).first(filter_.band_count);
            const auto rest = std::span(filter_.sections_rest).first(filter_.band_count);
            correction_pair(first, rest, main.channel(0), channels > 1 ? main.channel(1) : std::span<float>{},
                            out_gain_, step);
            for (std::size_t c = 2; c < channels; ++c)
                correction_channel(rest, main.channel(c), out_gain_, step);
        } else {
            for (std::size_t c = 0; c < channels; ++c) gain_channel(main.channel(c), out_gain_, step);
        }
    }
    out_gain_ = target;
    return fw::ProcessStatus::normal();
}

}  // namespace tarn
