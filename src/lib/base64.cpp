/*
 * Converts between raw bytes and padded base64 text. Encoding packs three bytes into a 24-bit
 * group and cuts it into four 6-bit indexes; decoding reverses this through a table built at
 * compile time from the same alphabet, so the two directions cannot disagree. Decoding gives no
 * value at all when any part of the text is refused, even if earlier groups were good.
 */
#include "base64.hpp"

#include <array>
#include <cstdint>

namespace tessary::host {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xff;

// Marks each entry invalid first, then writes 0 to 63 at the alphabet's character codes. The
// marker 0xff lies outside that range, so it cannot be taken for a digit. '=' stays invalid as
// well, which is how misplaced padding gets refused.
constexpr std::array<std::uint8_t, 256> decoding_table() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) entry = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecoding = decoding_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The step through unsigned char matters where char is signed: a byte of 0x80 or more
        // would otherwise extend its sign and overwrite the bits of its neighbours.
        const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                    static_cast<unsigned char>(bytes[i + 2]);
        text.push_back(kAlphabet[group >> 18 & 0x3f]);
        text.push_back(kAlphabet[group >> 12 & 0x3f]);
        text.push_back(kAlphabet[group >> 6 & 0x3f]);
        text.push_back(kAlphabet[group & 0x3f]);
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (left == 2) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text.push_back(kAlphabet[group >> 18 & 0x3f]);
        text.push_back(kAlphabet[group >> 12 & 0x3f]);
        // One leftover byte fills two characters, two leftover bytes fill three. The byte 0x4d
        // gives the group 0x4d0000, indexes 19 and 16, and so "TQ==".
        text.push_back(left == 2 ? kAlphabet[group >> 6 & 0x3f] : '=');
        text.push_back('=');
    }
    return text;
}

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(base64_decoded_limit(text.size()));
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t padding = 0;
        // Padding is recognised in the last group alone, and a third '=' needs a fourth; any other
        // '=' is looked up as a digit and fails.
        if (last && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint8_t value = 0;
            // Padded places add zero bits, so the group is shifted four times whatever the padding
            // and its bytes keep their positions. "TQ==" gives 0x4d0000 and one byte, while "TR=="
            // gives 0x4d1000 and is refused below.
            if (k < 4 - padding) {
                value = kDecoding[static_cast<unsigned char>(text[i + k])];
                if (value == kInvalid) return std::nullopt;
            }
            group = group << 6 | value;
        }
        bytes.push_back(static_cast<char>(group >> 16 & 0xff));
        if (padding < 2) bytes.push_back(static_cast<char>(group >> 8 & 0xff));
        if (padding < 1) bytes.push_back(static_cast<char>(group & 0xff));
        // Bits the padding hides must be zero, so each byte string has one text.
        if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0)) return std::nullopt;
    }
    return bytes;
}

}  // namespace tessary::host
