/*
 * Grants a command only to the main window's label and to callers listed in its command table
 * entry.
 */
#include "permissions.hpp"

#include "command_table.hpp"

namespace tessary::host {

bool is_granted(std::string_view window_label, Caller caller, std::string_view command) {
    if (window_label != kMainWindowLabel) return false;
    const CommandEntry* entry = find_command(command);
    return entry != nullptr && entry->callers.contains(caller);
}

}  // namespace tessary::host
