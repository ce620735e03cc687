#include "framework/flush_to_zero.h"

#include <xmmintrin.h>

namespace fw {

ScopedFlushToZero::ScopedFlushToZero() noexcept {
    if (_MM_GET_FLUSH_ZERO_MODE() == _MM_FLUSH_ZERO_OFF) {
        _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
        set_here_ = true;
    }
}

ScopedFlushToZero::~ScopedFlushToZero() {
    if (set_here_) _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_OFF);
}

}  // namespace fw
