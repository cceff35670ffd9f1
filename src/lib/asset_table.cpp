/*
 * Finds the embedded file for a request path and decompresses it anew for each request. The path
 * is cut at its query or fragment first, then tried in a fixed order of names that ends at
 * /index.html.
 */
#include "asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <stdexcept>

namespace tessary::host {
namespace {

std::string decompress(const EmbeddedAsset& asset) {
    std::string body(asset.size, '\0');
    std::size_t decoded = asset.size;
    const auto result = BrotliDecoderDecompress(asset.compressed.size(),
                                                reinterpret_cast<const std::uint8_t*>(asset.compressed.data()),
                                                &decoded, reinterpret_cast<std::uint8_t*>(body.data()));
    // The buffer has exactly the recorded size: a longer result does not fit and fails to decode,
    // and a shorter one is caught by comparing the sizes.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) {
        throw std::runtime_error("embedded file " + std::string(asset.path) + " is damaged");
    }
    return body;
}

// The path part of a request: no query or fragment, always starting with "/".
std::string normalized(std::string_view request_path) {
    const auto end = request_path.find_first_of("?#");
    // Without a "?" or "#" the end is npos, and substr takes the whole text.
    std::string path(request_path.substr(0, end));
    // An empty request becomes "/", and "reports?year=1" becomes "/reports".
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

}  // namespace

const EmbeddedAsset* AssetTable::find_exact(std::string_view path) const {
    const auto found = std::find_if(assets_.begin(), assets_.end(), [&](const EmbeddedAsset& a) { return a.path == path; });
    // The pointer leads into the table's own array and is good for as long as that array is.
    return found == assets_.end() ? nullptr : &*found;
}

const EmbeddedAsset* AssetTable::resolve(std::string_view request_path) const {
    std::string path = normalized(request_path);
    if (path == "/") return find_exact("/index.html");
    if (const auto* asset = find_exact(path)) return asset;
    if (const auto* asset = find_exact(path + ".html")) return asset;
    // One slash is dropped so that "/reports/" asks for "/reports/index.html" and not for
    // "/reports//index.html".
    if (path.back() == '/') path.pop_back();
    if (const auto* asset = find_exact(path + "/index.html")) return asset;
    return find_exact("/index.html");
}

std::optional<ServedAsset> AssetTable::serve(std::string_view request_path) const {
    const EmbeddedAsset* asset = resolve(request_path);
    if (asset == nullptr) return std::nullopt;
    // The path and media type are views into the embedded table; the body is a string of its own.
    return ServedAsset{asset->path, asset->mime_type, decompress(*asset)};
}

}  // namespace tessary::host
