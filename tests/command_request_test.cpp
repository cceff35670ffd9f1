// Reading a request body, as both shells do before any command runs.
#include "command_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessary::testing {
namespace {

using host::kMaxRequestDepth;
using host::parse_command_request;

// An empty return means the body was accepted, so expecting "" asks for success. An exception
// other than RequestError escapes and fails the calling test.
std::string refusal_of(const std::string& body) {
    try {
        parse_command_request(body);
    } catch (const host::RequestError& error) {
        return error.what();
    }
    return "";
}

// A version request whose args hold `depth` levels in all, args itself included.
std::string nested_args(int depth) {
    // Depth 3 gives "args":[[]], two arrays that make three levels with the request object. At
    // depth 1 no value would follow the colon.
    return R"({"cmd":"plugin:app|version","args":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(CommandRequest, ReadsTheCommandAndItsArguments) {
    const auto request = parse_command_request(R"({"cmd":"plugin:sql|load","args":{"db":"sqlite:tarnwick.db"}})");
    EXPECT_EQ(request.command, "plugin:sql|load");
    EXPECT_EQ(request.args, nlohmann::json({{"db", "sqlite:tarnwick.db"}}));
    EXPECT_EQ(parse_command_request(R"({"cmd":"plugin:app|version"})").args, nlohmann::json::object());
    EXPECT_EQ(parse_command_request(R"({"cmd":"plugin:app|version","args":null})").args, nlohmann::json::object());
}

TEST(CommandRequest, NestingIsLimitedWhileParsing) {
    // The request object is level one, so args may add up to the limit less one.
    EXPECT_EQ(refusal_of(nested_args(kMaxRequestDepth)), "");
    // Here 64 arrays plus the object make 65 levels. The text spells out the limit, so changing
    // kMaxRequestDepth means changing these strings.
    EXPECT_EQ(refusal_of(nested_args(kMaxRequestDepth + 1)), "invalid request: nested deeper than 64 levels");
    EXPECT_EQ(refusal_of(nested_args(85'000)), "invalid request: nested deeper than 64 levels");
    // No bracket is closed, so getting the depth text shows that the limit applies before the
    // parser reaches the end.
    EXPECT_EQ(refusal_of(std::string(1'000'000, '[')), "invalid request: nested deeper than 64 levels");
}

TEST(CommandRequest, EachKindOfBadBodyHasItsOwnText) {
    struct Case {
        std::string body;
        std::string refusal;
    };
    const std::string not_json = "invalid request: the body is not valid JSON";
    const std::string no_command = R"(invalid request: expected {"cmd": name, "args": {...}})";
    // Positions count from 1, and a body cut short is reported one past its end: {"cmd": has 7
    // bytes, hence byte 8. The explicit length 12 keeps the NUL after 11 bytes of JSON; without it
    // the body would be valid.
    const std::vector<Case> cases = {
        {"", not_json + " (at byte 1)"},
        {"{\"cmd\":", not_json + " (at byte 8)"},
        {R"({"cmd":"x","args":[NaN]})", not_json + " (at byte 20)"},
        {R"({"cmd":"x","args":[1e400]})", not_json + " (a number out of range)"},
        {"{\"cmd\":\"\xc3\x28\"}", not_json + " (at byte 10)"},
        {std::string("{\"cmd\":\"x\"}\0", 12), not_json + " (at byte 12)"},
        {"[]", no_command},
        {R"({"cmd":null})", no_command},
        {R"("plugin:app|version")", no_command},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal_of(c.body), c.refusal) << c.body;
}

}  // namespace
}  // namespace tessary::testing
