#pragma once
// A parameter set at its defaults (no user files read), its snapshot source and setters by id.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "keld/params/keld_params.h"
#include "keld/plugin/snapshot_source.h"

namespace keld::test_snapshot {

class SnapshotFixture : public ::testing::Test {
  protected:
    SnapshotFixture() : params_(std::make_unique<KeldParams>(KeldParamsInit{})), map_(param_map(*params_)) {
        auto src = snapshot_source_of(*params_);
        if (!src) ADD_FAILURE() << src.error();
        src_ = std::make_unique<SnapshotSource>(std::move(*src));
    }

    // Sets a parameter's unmodulated value to a plain value (snapped and clamped by its range).
    void set(std::string_view id, float plain) {
        for (const fw::ParamEntry& e : map_) {
            if (e.id == id) {
                e.param->set_normalized(e.param->plain_to_normalized(plain));
                return;
            }
        }
        ADD_FAILURE() << "no parameter " << id;
    }
    float value(std::string_view id) const {
        for (const fw::ParamEntry& e : map_) {
            if (e.id == id) return e.param->plain_value();
        }
        ADD_FAILURE() << "no parameter " << id;
        return 0.0f;
    }

    PersistedFields& fields() { return params_->fields; }
    SnapshotSource& src() { return *src_; }
    KeldParams& params() { return *params_; }

  private:
    std::unique_ptr<KeldParams> params_;
    fw::ParamList map_;
    std::unique_ptr<SnapshotSource> src_;
};

// The compressor release's slot in MS_SYNC_SLOT_IDS ("rel").
inline constexpr std::size_t SLOT_REL = 12;

}  // namespace keld::test_snapshot
