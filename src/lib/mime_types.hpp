#pragma once

#include <string_view>

namespace tessary::host {

// The MIME type for a file name, by its extension.
std::string_view mime_type_for(std::string_view file_name);

}  // namespace tessary::host
