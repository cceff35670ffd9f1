/*
 * Builds the JavaScript that links the page to the host, and the reply text that script parses.
 * host_script joins fixed pieces around the transport expression and the global object's name;
 * reply_envelope produces the ok or error object that invoke unpacks.
 */
#include "host_script.hpp"

#include <nlohmann/json.hpp>

namespace tessary::host {

std::string host_script(std::string_view transport) {
    std::string script = R"JS((() => {
  'use strict';
  const transport = )JS";
    // Pasted in as code, unescaped, so it must be a complete JavaScript expression.
    script.append(transport);
    // Starting from a resolved promise turns a synchronous throw in the transport into a
    // rejection. The failure handler stands beside the reply handler, so an error thrown from a
    // reply passes through unchanged.
    script += R"JS(;
  const invoke = (command, args = {}) =>
    Promise.resolve()
      .then(() => transport(JSON.stringify({ cmd: command, args })))
      .then((text) => {
        const reply = JSON.parse(text);
        if (Object.prototype.hasOwnProperty.call(reply, 'error')) throw reply.error;
        return reply.ok;
      }, (failure) => { throw String(failure && failure.message ? failure.message : failure); });
  Object.defineProperty(window, ')JS";
    script.append(kHostObjectName);
    script += R"JS(', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
  });

  // A primary-button click on a link meant for a new window (target _blank,
  // or Ctrl or Shift held) goes to the desktop's handler, not into our window.
  const openable = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (!anchor) return;
    if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try { url = new URL(anchor.href, window.location.href); } catch { return; }
    if (!openable.includes(url.protocol)) return;
    event.preventDefault();
    invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });
})();
)JS";
    return script;
}

std::string reply_envelope(bool ok, const std::string& payload) {
    // A successful payload is pasted in as it stands and must already be JSON: null gives
    // {"ok":null}. An error is plain text and gets quoted.
    if (ok) return R"({"ok":)" + payload + "}";
    // Error texts may quote bytes that are not UTF-8; replace them rather than fail.
    return nlohmann::json{{"error", payload}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tessary::host
