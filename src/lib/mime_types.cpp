/*
 * Maps a file name to a MIME type by comparing its ending with a fixed table.
 */
#include "mime_types.hpp"

#include <array>
#include <utility>

namespace tessary::host {

std::string_view mime_type_for(std::string_view file_name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes = {{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain"},
        {".wasm", "application/wasm"},
    }};
    // Each entry includes its dot, so "app.mjs" does not match ".js" and the order of entries does
    // not matter. Case counts: "A.PNG" falls through to the default.
    for (const auto& [extension, type] : kTypes) {
        if (file_name.ends_with(extension)) return type;
    }
    // The generic type for unknown bytes, also given to names without an extension.
    return "application/octet-stream";
}

}  // namespace tessary::host
