#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessary::storage {

// Paths as the UTF-8 text that SQLite, JSON and the page use. A path's own
// narrow form is not that on Windows (it is the ANSI code page there), so
// every path that becomes text, or text that becomes a path, passes here.
std::string path_text(const std::filesystem::path& path);
std::filesystem::path path_from_text(std::string_view utf8);

}  // namespace tessary::storage
