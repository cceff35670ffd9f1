#pragma once

#include <string>
#include <string_view>

namespace tessary::host {

// The name of the global object that tells the interface it runs inside the
// host, and through which it calls host commands.
inline constexpr std::string_view kHostObjectName = "__TESSARY_HOST__";

// The script every shell runs before any page script. It defines
// window.__TESSARY_HOST__.invoke(command, args) -> Promise, which resolves
// with the command's result or rejects with the host's one-line error text,
// and the opener's link-click handling.
// `transport` is a JavaScript expression for a function that takes the
// request text {"cmd", "args"} and returns a Promise of the reply text
// {"ok": result} or {"error": "text"}.
std::string host_script(std::string_view transport);

// The reply text a transport carries back for a command outcome.
std::string reply_envelope(bool ok, const std::string& payload);

}  // namespace tessary::host
