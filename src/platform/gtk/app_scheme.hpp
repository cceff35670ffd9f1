#pragma once

namespace tessary::platform::gtk {

// The embedded interface is served on its own scheme; nothing else is ever
// shown in the window.
inline constexpr char kAppScheme[] = "tessary";
inline constexpr char kStartUri[] = "tessary://app/index.html";

// True when the address is served by our scheme handler.
bool is_app_uri(const char* uri);

// True when a frame may go to the address: our scheme, blob: addresses our
// pages made, and the empty and srcdoc documents, whose content is the page's.
bool stays_in_app(const char* uri);

}  // namespace tessary::platform::gtk
