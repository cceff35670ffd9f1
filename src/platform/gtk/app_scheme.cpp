#include "app_scheme.hpp"

#include <glib.h>

#include <cstring>

namespace tessary::platform::gtk {

bool is_app_uri(const char* uri) {
    if (uri == nullptr) return false;
    // g_uri_peek_scheme lower-cases, so "TESSARY:" counts as well.
    const char* scheme = g_uri_peek_scheme(uri);
    return scheme != nullptr && std::strcmp(scheme, kAppScheme) == 0;
}

bool stays_in_app(const char* uri) {
    if (uri == nullptr) return false;
    if (is_app_uri(uri)) return true;
    const char* scheme = g_uri_peek_scheme(uri);
    if (scheme == nullptr) return false;
    // A blob address carries the origin that made it: blob:tessary://app/<id>.
    if (std::strcmp(scheme, "blob") == 0) return is_app_uri(std::strchr(uri, ':') + 1);
    return std::strcmp(uri, "about:blank") == 0 || std::strcmp(uri, "about:srcdoc") == 0;
}

}  // namespace tessary::platform::gtk
