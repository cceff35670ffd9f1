#pragma once

#include <webkit2/webkit2.h>

#include "asset_table.hpp"

namespace tessary::platform::gtk {

// Serves the embedded interface on our scheme and marks the scheme secure,
// so the page is a secure context with its own origin and web storage.
// `assets` must outlive the context.
void serve_app_scheme(WebKitWebContext* context, const host::AssetTable& assets);

}  // namespace tessary::platform::gtk
