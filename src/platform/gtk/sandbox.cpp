/*
 * Checks the user id, then container markers, then the PATH for bwrap, and the first check that
 * fails settles the answer.
 */
#include "sandbox.hpp"

#include <glib.h>
#include <unistd.h>

namespace tessary::platform::gtk {

bool web_process_sandbox_wanted() {
    if (::geteuid() == 0) return false;
    const bool in_container = g_file_test("/.dockerenv", G_FILE_TEST_EXISTS) ||
                              g_file_test("/run/.containerenv", G_FILE_TEST_EXISTS) ||
                              g_getenv("container") != nullptr;
    if (in_container) return false;
    gchar* bwrap = g_find_program_in_path("bwrap");
    const bool found = bwrap != nullptr;
    // Harmless when bwrap was not found: g_free ignores null.
    g_free(bwrap);
    return found;
}

}  // namespace tessary::platform::gtk
