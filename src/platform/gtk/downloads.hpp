#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace tessary::platform::gtk {

// Saves every download of the context into `directory` without asking, under
// a name that replaces no existing file.
void save_downloads_into(WebKitWebContext* context, const std::filesystem::path& directory);

}  // namespace tessary::platform::gtk
