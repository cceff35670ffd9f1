#pragma once

#include <filesystem>

namespace tessary::host {

// Makes `folder` a folder that only this user can enter, creating it when
// missing. On Linux it is created with mode 0700; one found already there is
// used only when it is a real folder (not a link) owned by this user, and is
// set to 0700. Windows keeps the user's temporary folder private already.
// Throws std::system_error when the folder cannot be had.
void make_private_folder(const std::filesystem::path& folder);

}  // namespace tessary::host
