// The build-time asset embedder fails rather than embed a file it could not
// read whole, and rather than leave a source it could not write whole.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.hpp"

extern char** environ;

namespace tessary::testing {
namespace {

namespace fs = std::filesystem;

int run_embedder(const fs::path& output, const fs::path& root) {
    const std::string out = output.string(), in = root.string();
    std::vector<char*> argv = {const_cast<char*>(EMBED_ASSETS_PATH), const_cast<char*>(out.c_str()),
                               const_cast<char*>(in.c_str()), const_cast<char*>("embedded_test"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, EMBED_ASSETS_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EmbedAssets, FailsOnReadsAndWritesThatDoNotComplete) {
    TempDir temp;
    const fs::path root = temp / "root";
    fs::create_directories(root);
    std::ofstream(root / "index.html") << "<div id=\"root\"></div>";
    ASSERT_EQ(run_embedder(temp / "ok.cpp", root), 0);
    EXPECT_GT(fs::file_size(temp / "ok.cpp"), 0u);

    // A device that takes no bytes: the source cannot be written whole.
    EXPECT_NE(run_embedder("/dev/full", root), 0);
    EXPECT_NE(run_embedder(temp / "missing-folder" / "out.cpp", root), 0);

    // A file whose size says nothing of what reading it yields.
    fs::create_symlink("/proc/self/status", root / "status.txt");
    EXPECT_NE(run_embedder(temp / "short.cpp", root), 0);
    EXPECT_FALSE(fs::exists(temp / "short.cpp"));
}

}  // namespace
}  // namespace tessary::testing
