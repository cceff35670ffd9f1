#pragma once

#include <string>

namespace tessary::tools {

// ui/client/records/attachment-kinds.ts as the host declares them: the record
// kinds that take files and the limits on a file and on one piece of it.
std::string attachment_kinds_typescript();

}  // namespace tessary::tools
