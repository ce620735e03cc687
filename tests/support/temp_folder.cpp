#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace test {

TempFolder::TempFolder(std::string_view tag) {
    std::string name = (std::filesystem::temp_directory_path() / tag).string() + ".XXXXXX";
    if (::mkdtemp(name.data()) == nullptr)
        throw std::filesystem::filesystem_error("mkdtemp", name,
                                                std::error_code(errno, std::generic_category()));
    path_ = name;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // A test may have taken its folder's write permission away to make writes fail.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
    if (ec) ADD_FAILURE() << "the temporary folder " << path_ << " was left behind: " << ec.message();
}

}  // namespace test
