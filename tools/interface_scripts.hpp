#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessary::tools {

// A file of the interface written from what the host declares, committed so
// that the interface builds without the host.
struct InterfaceScript {
    std::string_view path;  // from the project's root
    std::string (*text)();
};

const std::vector<InterfaceScript>& interface_scripts();

}  // namespace tessary::tools
