#pragma once

namespace tessary::platform::gtk {

// Whether the web process runs inside WebKit's bubblewrap sandbox. Only for
// an ordinary user on a host system with bwrap installed: as root, or inside
// a container, bubblewrap cannot set up its namespaces and the web process
// would not start.
bool web_process_sandbox_wanted();

}  // namespace tessary::platform::gtk
