#include <system_error>

#include "private_folder.hpp"

namespace tessary::host {

// The user's temporary folder (under the profile) admits only that user and
// the system; a folder made in it inherits that.
void make_private_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (error) throw std::system_error(error, "could not create the folder for opened files");
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder))) {
        throw std::system_error(std::make_error_code(std::errc::not_a_directory), "the folder for opened files is not a folder");
    }
}

}  // namespace tessary::host
