/*
 * Pins down the exact text canonical_json produces and the SHA-256 that evidence_digest takes of
 * it. The tests go from single values (numbers, then strings) to member order and whole documents,
 * and end with fixed digests that depend on all of those rules at once. A change in any rule would
 * give already signed content a different digest.
 */
#include "evidence_digest.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace {

using nlohmann::json;
using tessary::host::canonical_json;
using tessary::host::evidence_digest;

// Plain digits are used up to 1e20 and down to 1e-6; 1e21 and 1e-7 switch to an exponent. Integers
// pass through a double as well: 2^53 + 1 has no double of its own and rounds to 9007199254740992.
TEST(CanonicalJson, NumbersAreWrittenAsScriptsWriteThem) {
    const struct {
        json value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-1.5, "-1.5"},
        {90, "90"},
        {4.35, "4.35"},
        {0.002, "0.002"},
        {123.456, "123.456"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1e23, "1e+23"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.23e-18, "1.23e-18"},
        {333333333.33333329, "333333333.3333333"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        // A script reads every number as a double; so does the canonical form.
        {std::int64_t{9007199254740993}, "9007199254740992"},
        {std::uint64_t{18446744073709551615ULL}, "18446744073709552000"},
    };
    for (const auto& c : cases) EXPECT_EQ(canonical_json(c.value), c.text) << c.value.dump();
}

// The second case sits inside an array, so the refusal must also hold for nested values.
TEST(CanonicalJson, NumbersThatAreNotFiniteHaveNoForm) {
    EXPECT_THROW(canonical_json(json(std::numeric_limits<double>::infinity())), std::invalid_argument);
    EXPECT_THROW(canonical_json(json::array({std::numeric_limits<double>::quiet_NaN()})), std::invalid_argument);
}

TEST(CanonicalJson, StringsEscapeOnlyWhatJsonRequires) {
    const json value = json::parse(R"("\u20ac$\u000F\u000aA'\u0042\u0022\u005c\\\"\/\u0008\u0009\u000c\u000d\u001f\u2028")");
    EXPECT_EQ(canonical_json(value), "\"\u20ac$\\u000f\\nA'B\\\"\\\\\\\\\\\"/\\b\\t\\f\\r\\u001f\u2028\"");
}

// The emoji U+1F600 begins with the unit D83D, which is below FB33. The JSON library keeps members
// in byte order, which would put the emoji last, so its own order can't be relied on.
TEST(CanonicalJson, MembersAreSortedByUtf16CodeUnits) {
    // Outside the basic plane UTF-16 order differs from code point order:
    // the emoji's surrogates sort before U+FB33.
    const json value = json::parse(R"({"\u20ac":"Euro Sign","\r":"Carriage Return","\ufb33":"Dalet","1":"One",
                                       "\ud83d\ude00":"Grinning Face","\u0080":"Control","\u00f6":"o Diaeresis"})");
    EXPECT_EQ(canonical_json(value),
              "{\"\\r\":\"Carriage Return\",\"1\":\"One\",\"\u0080\":\"Control\",\"\u00f6\":\"o Diaeresis\","
              "\"\u20ac\":\"Euro Sign\",\"\U0001F600\":\"Grinning Face\",\"\ufb33\":\"Dalet\"}");
}

TEST(CanonicalJson, WhitespaceAndMemberOrderDoNotChangeTheText) {
    const json a = json::parse(R"({ "b" : [1, 2, {"y": null, "x": true}], "a": "text" })");
    const json b = json::parse(R"({"a":"text","b":[1,2,{"x":true,"y":null}]})");
    EXPECT_EQ(canonical_json(a), R"({"a":"text","b":[1,2,{"x":true,"y":null}]})");
    EXPECT_EQ(canonical_json(a), canonical_json(b));
    // Array order is content: it is kept.
    EXPECT_NE(canonical_json(json::parse("[1,2]")), canonical_json(json::parse("[2,1]")));
}

TEST(EvidenceDigest, IsTheSha256OfTheCanonicalTextAndNeverChanges) {
    // Members out of order and spaced; the digest is fixed here so that any
    // change of the form between versions fails this test.
    const json signed_content = json::parse(R"({
        "signedBy": "Dana Whitfield, CAE", "signedAt": "2026-12-15", "minutes": 90.0,
        "evaluation": {"periodLabel": "FY2026", "id": "qev_1", "conclusion": "Achieves"},
        "deficiencies": [{"severity": "Deficiency", "id": "qdf_1", "component": "Monitoring"}]
    })");
    // The 90.0 is hashed as 90.
    EXPECT_EQ(evidence_digest(signed_content), "4f95354f8d9893ac52b8854595ab195c04ae6e17e919156e163dd505100f03ff");
    // An empty object still has a digest, that of the two characters {}.
    EXPECT_EQ(evidence_digest(json::object()), "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
}

}  // namespace
