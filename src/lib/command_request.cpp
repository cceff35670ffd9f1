#include "command_request.hpp"

namespace tessary::host {
namespace {

using nlohmann::json;

struct TooDeep {};

}  // namespace

CommandRequest parse_command_request(std::string_view body) {
    // Checked while parsing, before any recursive walk can meet the value.
    const json::parser_callback_t limits = [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kMaxRequestDepth) {
            throw TooDeep{};
        }
        return true;
    };

    // JSON never holds a raw NUL byte, but the parser would stop at one and
    // take what came before it for the whole body.
    if (const auto nul = body.find('\0'); nul != std::string_view::npos) {
        throw RequestError("invalid request: the body is not valid JSON (at byte " + std::to_string(nul + 1) + ")");
    }

    json request;
    try {
        request = json::parse(body.begin(), body.end(), limits);
    } catch (const TooDeep&) {
        throw RequestError("invalid request: nested deeper than " + std::to_string(kMaxRequestDepth) + " levels");
    } catch (const json::out_of_range&) {
        // JSON has no infinities; the parser reports 1e400 this way.
        throw RequestError("invalid request: the body is not valid JSON (a number out of range)");
    } catch (const json::parse_error& error) {
        throw RequestError("invalid request: the body is not valid JSON (at byte " + std::to_string(error.byte) + ")");
    }

    if (!request.is_object() || !request.contains("cmd") || !request.at("cmd").is_string()) {
        throw RequestError("invalid request: expected {\"cmd\": name, \"args\": {...}}");
    }
    CommandRequest parsed;
    parsed.command = request.at("cmd").get<std::string>();
    if (request.contains("args") && !request.at("args").is_null()) parsed.args = std::move(request.at("args"));
    return parsed;
}

}  // namespace tessary::host
