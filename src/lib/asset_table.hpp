#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessary::host {

// One file of the interface as compiled in: Brotli-compressed bytes.
struct EmbeddedAsset {
    std::string_view path;  // from the web root, e.g. "/index.html"
    std::string_view mime_type;
    std::string_view compressed;
    std::size_t size;  // bytes once decompressed
};

struct ServedAsset {
    std::string_view path;
    std::string_view mime_type;
    std::string body;
};

// Answers the web view's requests from the embedded files. A path that names
// no file is tried with ".html", then "/index.html", and finally answered
// with "/index.html" itself, so every page name reaches the interface.
class AssetTable {
public:
    explicit AssetTable(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

    // nullopt only when the table holds no "/index.html".
    std::optional<ServedAsset> serve(std::string_view request_path) const;

    // The asset a request path resolves to, without decompressing it.
    const EmbeddedAsset* resolve(std::string_view request_path) const;

    std::span<const EmbeddedAsset> assets() const { return assets_; }

private:
    const EmbeddedAsset* find_exact(std::string_view path) const;
    std::span<const EmbeddedAsset> assets_;
};

// The interface compiled into this executable (generated at build time).
std::span<const EmbeddedAsset> embedded_interface();

}  // namespace tessary::host
