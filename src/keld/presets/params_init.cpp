#include "keld/presets/params_init.h"

#include "keld/presets/my_mic.h"
#include "keld/presets/user_settings.h"

namespace keld {

PersistedInit load_persisted_init() {
    return {load_theme_index_setting(), load_custom_theme_setting()};
}

KeldParamsInit load_keld_params_init() {
    return {load_my_mic(), load_persisted_init()};
}

std::shared_ptr<KeldParams> keld_params_default(bool skip_copies) {
    return keld_params_new(load_keld_params_init(), skip_copies);
}

}  // namespace keld
