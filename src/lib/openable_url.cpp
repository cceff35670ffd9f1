/*
 * Decides by its characters and its scheme whether an address may be opened.
 */
#include "openable_url.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tessary::host {
namespace {

constexpr std::array<std::string_view, 4> kOpenableSchemes = {"http://", "https://", "mailto:", "tel:"};

}  // namespace

bool is_openable_url(std::string_view url) {
    // Control characters and spaces never belong in an address handed to another program.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) return false;
    std::string lowered(url.substr(0, 8));
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::any_of(kOpenableSchemes.begin(), kOpenableSchemes.end(), [&](std::string_view scheme) {
        // Something must follow the scheme: "tel:" alone is refused, "tel:1" passes.
        return url.size() > scheme.size() && std::string_view(lowered).starts_with(scheme);
    });
}

}  // namespace tessary::host
