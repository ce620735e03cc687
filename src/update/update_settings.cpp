#include "update/update_settings.h"

namespace update {

UpdateSettings default_update_settings() {
    return {.server_host = ZT_UPDATE_SERVER_HOST,
            .user_agent = ZT_UPDATE_USER_AGENT,
            .customer_link = ZT_UPDATE_CUSTOMER_LINK};
}

std::string version_file_url(const UpdateSettings& settings) {
    return "https://" + settings.server_host + "/version.json";
}

}  // namespace update
