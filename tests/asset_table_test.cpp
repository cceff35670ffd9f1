// Serving the embedded interface: fallbacks, MIME types, Brotli round trip.
#include <gtest/gtest.h>

#include "asset_table.hpp"

namespace tessary::testing {
namespace {

TEST(AssetTableTest, ResolvesPathsWithTheFallbacks) {
    const host::AssetTable table(host::embedded_interface());
    struct Case {
        std::string request;
        std::string served;
    };
    // Queries and fragments are ignored in the lookup. An unknown page, a mistyped script name and
    // a path climbing out of the root all get the index page rather than no answer.
    const std::vector<Case> cases = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/engagements", "/index.html"},
        {"/findings/", "/index.html"},
        {"/assets/index-MISTYPED.js", "/index.html"},
        {"/index.html?x=1#top", "/index.html"},
        {"/../../etc/passwd", "/index.html"},
    };
    for (const Case& c : cases) {
        const auto asset = table.serve(c.request);
        ASSERT_TRUE(asset) << c.request;
        EXPECT_EQ(asset->path, c.served) << c.request;
        EXPECT_EQ(asset->mime_type, "text/html") << c.request;
        // Finding this markup shows that the body was decompressed before it was returned.
        EXPECT_NE(asset->body.find("id=\"root\""), std::string::npos);
    }
}

TEST(AssetTableTest, EveryEmbeddedFileDecompressesToItsSizeWithItsType) {
    const host::AssetTable table(host::embedded_interface());
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(table.assets().empty());
    for (const host::EmbeddedAsset& asset : table.assets()) {
        const auto served = table.serve(asset.path);
        ASSERT_TRUE(served) << asset.path;
        EXPECT_EQ(served->path, asset.path);
        EXPECT_EQ(served->body.size(), asset.size) << asset.path;
        // Brotli can make tiny or incompressible files slightly larger, hence the margin: a
        // 100-byte file may take up to 115 bytes.
        EXPECT_LT(asset.compressed.size(), asset.size + 16) << asset.path;
        if (asset.path.ends_with(".js")) {
            EXPECT_EQ(asset.mime_type, "text/javascript");
        }
        if (asset.path.ends_with(".css")) {
            EXPECT_EQ(asset.mime_type, "text/css");
        }
    }
}

TEST(AssetTableTest, PrefersHtmlAndFolderIndexesBeforeTheFallback) {
    // A hand-made table: compressed bytes of the Brotli stream for "x" and "y".
    static const char kX[] = "\x0b\x00\x80\x78\x03";
    static const char kY[] = "\x0b\x00\x80\x79\x03";
    static const char kRoot[] = "\x0b\x00\x80\x72\x03";
    // The lengths are given because each stream holds a zero byte, where a view built from the
    // bare pointer would end. The final 1 is the decompressed size.
    const host::EmbeddedAsset assets[] = {
        {"/index.html", "text/html", std::string_view(kRoot, 5), 1},
        {"/guide.html", "text/html", std::string_view(kX, 5), 1},
        {"/docs/index.html", "text/html", std::string_view(kY, 5), 1},
    };
    const host::AssetTable table(assets);
    // "/guide" is found by adding ".html", and "/docs", with or without its slash, by adding the
    // folder's index.
    EXPECT_EQ(table.serve("/guide")->body, "x");
    EXPECT_EQ(table.serve("/docs")->body, "y");
    EXPECT_EQ(table.serve("/docs/")->body, "y");
    // Neither "/other.html" nor "/other/index.html" is in the table, so the root page answers.
    EXPECT_EQ(table.serve("/other")->body, "r");
}

// The last fallback is itself a table entry, so an empty table yields an empty result even for
// "/".
TEST(AssetTableTest, NoIndexMeansNothingToServe) {
    const host::AssetTable empty(std::span<const host::EmbeddedAsset>{});
    EXPECT_FALSE(empty.serve("/"));
}

}  // namespace
}  // namespace tessary::testing
