#pragma once
// The text a parameter shows at a plain value, which the params tests check row by row.

#include <string>

#include "framework/param.h"

namespace keld::test_params {

inline std::string text_at(const fw::Param& p, float plain) {
    return p.normalized_to_text(p.plain_to_normalized(plain));
}

}  // namespace keld::test_params
