#include "tarn/tarn_params.h"

#include <fmt/format.h>

#include "tarn/headphone_models.h"

namespace tarn {

TarnParams::TarnParams()
    : on({.name = "Correction On", .default_value = true}),
      hp({.name = "Headphones",
          .default_value = 0,
          .range = {0, MAX_HEADPHONE_SLOT},
          .to_text = [](std::int32_t v) { return headphone_name(v); }}),
      amount({.name = "Amount",
              .default_value = 100.0f,
              .range = fw::FloatRange::linear(0.0f, 100.0f),
              .step = 1.0f,
              .unit = " %"}),
      tilt({.name = "Tilt",
            .default_value = 0.0f,
            .range = fw::FloatRange::linear(-1.5f, 1.5f),
            .step = 0.1f,
            .unit = " dB/oct"}),
      out({.name = "Output",
           .default_value = 0.0f,
           .range = fw::FloatRange::linear(-12.0f, 12.0f),
           .step = 0.1f,
           .unit = " dB"}) {}

fw::ParamList tarn_param_map(TarnParams& params) {
    return {{"on", &params.on, ""},
            {"hp", &params.hp, ""},
            {"amount", &params.amount, ""},
            {"tilt", &params.tilt, ""},
            {"out", &params.out, ""}};
}

std::string headphone_name(std::int32_t value) {
    if (value < 1) return "none";
    if (value > static_cast<std::int32_t>(HEADPHONE_COUNT)) return fmt::format("slot {} (empty)", value);
    const HeadphoneModel& row = HEADPHONE_MODELS[static_cast<std::size_t>(value - 1)];
    return fmt::format("{} {}", row.brand, row.model);
}

}  // namespace tarn
