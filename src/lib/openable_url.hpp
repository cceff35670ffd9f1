#pragma once

#include <string_view>

namespace tessary::host {

// True for the addresses the opener may hand to the desktop:
// http://*, https://* , mailto:* and tel:*.
bool is_openable_url(std::string_view url);

}  // namespace tessary::host
