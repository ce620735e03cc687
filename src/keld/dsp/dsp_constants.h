#pragma once
// Angle constants shared by the filter designers, written in f32 as the designs expect.

namespace keld {

inline constexpr float PI_F = 3.1415927f;
inline constexpr float TWO_PI_F = 6.2831855f;
inline constexpr float SQRT2_F = 1.4142135f;
inline constexpr float SQRT1_2_F = 0.70710677f;  // 1 / sqrt(2)

}  // namespace keld
