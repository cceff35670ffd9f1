#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "private_folder.hpp"

namespace tessary::host {

void make_private_folder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) return;
    if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), "could not create " + folder.string());
    // The temporary folder is shared: a name someone else made first, or a
    // link planted there, must not receive our files.
    struct stat found {};
    if (::lstat(folder.c_str(), &found) != 0) {
        throw std::system_error(errno, std::generic_category(), "could not inspect " + folder.string());
    }
    if (!S_ISDIR(found.st_mode) || found.st_uid != ::geteuid()) {
        throw std::system_error(std::make_error_code(std::errc::permission_denied),
                                folder.string() + " exists and is not this user's own folder");
    }
    if ((found.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        throw std::system_error(errno, std::generic_category(), "could not make " + folder.string() + " private");
    }
}

}  // namespace tessary::host
