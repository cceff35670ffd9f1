// The bridge's JSON writer against nlohmann-json's on the same text: every
// byte value at every position around the eight-byte fast path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "json_text.hpp"

namespace {

// Writes each text with the bridge's writer and with nlohmann-json, and requires identical output,
// quotes included.
std::string written(std::string_view text) {
    std::string out;
    tessary::storage::append_json_string(out, text);
    return out;
}

// No indent, non-ASCII characters left as they are, and invalid UTF-8 replaced instead of
// throwing, which lone bytes from 0x80 up would otherwise cause.
std::string reference(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(JsonText, EveryByteAtEveryOffsetMatchesAnIndependentWriter) {
    for (int byte = 0; byte < 256; ++byte) {
        for (std::size_t offset = 0; offset < 20; ++offset) {
            // With 24 bytes and offsets 0 to 19, the byte visits every place in the first two
            // words and four in the third.
            std::string text(24, 'a');
            text[offset] = static_cast<char>(byte);
            ASSERT_EQ(written(text), reference(text)) << "byte " << byte << " at " << offset;
        }
    }
}

TEST(JsonText, MultiByteCharactersAcrossWordEdgesStayWhole) {
    const std::string characters[] = {"\xC3\xA9", "\xE2\x80\x94", "\xF0\x9F\x98\x80"};
    for (const std::string& character : characters) {
        // At offset 6 a four-byte character fills bytes 6 to 9 and so crosses the edge at 8.
        for (std::size_t offset = 0; offset < 12; ++offset) {
            const std::string text = std::string(offset, 'b') + character + std::string(9, 'c') + "\"" + character;
            ASSERT_EQ(written(text), reference(text)) << "offset " << offset;
        }
    }
}

TEST(JsonText, ShortAndEmptyText) {
    for (const std::string text : {"", "x", "\"", "plain text of some length", "tab\there\nline"}) {
        EXPECT_EQ(written(text), reference(text));
    }
}

}  // namespace
