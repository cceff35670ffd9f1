/*
 * Turns a JSON value into one fixed text and hashes it, so that equal content gives equal digests.
 * evidence_digest passes the text from canonical_json to SHA-256 and writes the hash in
 * hexadecimal. append_canonical builds that text: it walks the value recursively, appends to a
 * single output string and hands strings and numbers to their own helpers. Nothing is kept between
 * calls. Changing even one byte of this output changes the digest, so digests already printed
 * would no longer match.
 */
#include "evidence_digest.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "sha_digest.hpp"

namespace tessary::host {
namespace {

using nlohmann::json;

// The key as UTF-16 code units: canonical member order compares those, and
// it differs from UTF-8 byte order for characters outside the basic plane.
std::u16string utf16_units(const std::string& text) {
    // Example: by UTF-8 bytes U+FB33 sorts before U+1F600 (ef before f0), but here it sorts after,
    // because the latter begins with the unit d83d.
    std::u16string units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        // A longer sequence's lead byte keeps only its payload bits: the mask is 1f for two bytes,
        // 0f for three and 07 for four.
        char32_t code = length == 1 ? lead : lead & (0x7f >> length);
        // The test on i + k keeps a sequence cut short by the end of the text from reading past
        // it.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        if (code >= 0x10000) {
            // Beyond the basic plane a code becomes a surrogate pair: 1f600 less 10000 is f600,
            // whose upper bits give d83d and whose lower ten give de00.
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xd800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xdc00 + (code & 0x3ff)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return units;
}

void append_string(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                // Plain char may be signed; without the cast the bytes of a UTF-8 sequence could
                // count as below 0x20 and be escaped. As it is they are copied unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[(c >> 4) & 0x0f]);
                    out.push_back(kHex[c & 0x0f]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

// ECMAScript's Number::toString: the shortest digits that read back as the
// same double, placed as plain or exponent notation by the same rules.
void append_number(std::string& out, double value) {
    if (!std::isfinite(value)) throw std::invalid_argument("a number that is not finite has no canonical form");
    if (value == 0) {  // negative zero too
        out.push_back('0');
        return;
    }
    if (value < 0) {
        out.push_back('-');
        value = -value;
    }
    char buffer[64];
    // With no precision given, to_chars writes the shortest digits that round-trip: 1500 becomes
    // 1.5e+03, so digits is 15 and exponent is 3.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), scientific.data() + scientific.size(),
                    exponent);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // the value is 0.digits × 10^n
    // Whole numbers: 1500 has k = 2 and n = 4, so two zeros follow 15.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 123.45 has n = 3, giving 123, the point, then 45.
        out.append(digits, 0, static_cast<std::size_t>(n));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.00015 has n = -3, so three zeros stand between the point and 15.
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        // Everything else takes an exponent of n - 1: 1e21 has n = 22 and gives 1e+21, while
        // 0.00000015 has n = -6 and gives 1.5e-7.
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out.push_back(n - 1 < 0 ? '-' : '+');
        out += std::to_string(std::abs(n - 1));
    }
}

void append_canonical(std::string& out, const json& value) {
    switch (value.type()) {
        case json::value_t::null: out += "null"; break;
        case json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        // Integers are read as a script reads them: as doubles.
        case json::value_t::number_integer: append_number(out, static_cast<double>(value.get<std::int64_t>())); break;
        // Above 2^53 neighbouring integers can share a text: 9007199254740993 is written as
        // 9007199254740992.
        case json::value_t::number_unsigned: append_number(out, static_cast<double>(value.get<std::uint64_t>())); break;
        case json::value_t::number_float: append_number(out, value.get<double>()); break;
        case json::value_t::string: append_string(out, value.get_ref<const std::string&>()); break;
        case json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const json& item : value) {
                if (!first) out.push_back(',');
                first = false;
                append_canonical(out, item);
            }
            out.push_back(']');
            break;
        }
        case json::value_t::object: {
            std::vector<std::pair<std::u16string, json::const_iterator>> members;
            members.reserve(value.size());
            for (auto it = value.cbegin(); it != value.cend(); ++it) members.emplace_back(utf16_units(it.key()), it);
            // Only the units are compared, since iterators into a JSON object have no order. The
            // iterators stay valid because the value is not changed meanwhile.
            std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            out.push_back('{');
            bool first = true;
            for (const auto& [units, it] : members) {
                if (!first) out.push_back(',');
                first = false;
                append_string(out, it.key());
                out.push_back(':');
                append_canonical(out, it.value());
            }
            out.push_back('}');
            break;
        }
        case json::value_t::binary:
        case json::value_t::discarded: throw std::invalid_argument("the value has no JSON form");
    }
}

}  // namespace

std::string canonical_json(const json& value) {
    std::string out;
    append_canonical(out, value);
    return out;
}

std::string evidence_digest(const json& value) { return storage::hex_text(storage::sha256(canonical_json(value))); }

}  // namespace tessary::host
