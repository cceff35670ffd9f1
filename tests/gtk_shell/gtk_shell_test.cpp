// The GTK window shell end to end: the real shell, bridge and router run in a
// child process on the X server that xvfb-run provides, driven by a test page
// (assets/probe.js) that leaves its observations in a probe database.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "probe_db.hpp"
#include "shell_harness.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tessary::gtk_test::HarnessPaths;

// Must equal the constant of the same name in shell_harness.cpp: the harness waits for these bytes
// before it ends the first run.
constexpr char kReportCsv[] = "id,name\n1,Ada\n";

// A file that cannot be opened reads as empty text, so evidence() also works after a run that left
// no logs.
std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> read_lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Compares whole lines, so "view-size=1100x700" does not match "shrunk.view-size=1100x700".
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A session bus of the test's own, without service activation, so the shell
// finds the test's settings portal and nothing of the machine's desktop.
class PrivateBus {
public:
    // Starts the daemon and reads its address and then its pid from its output. Any failure leaves
    // address_ empty, which the fixture takes as having no bus.
    explicit PrivateBus(const fs::path& folder) {
        const fs::path config = folder / "bus.conf";
        // The temporary stream closes at the end of this statement, so the daemon finds a complete
        // file.
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder.string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        // With --fork the launching process ends while the bus runs on, so pclose does not wait
        // for the bus. The printed pid is needed because popen does not reveal the daemon's.
        const std::string command =
            "dbus-daemon --config-file='" + config.string() + "' --fork --print-address=1 --print-pid=1 2>/dev/null";
        FILE* out = ::popen(command.c_str(), "r");
        if (out == nullptr) return;
        char line[512];
        if (std::fgets(line, sizeof line, out) != nullptr) address_ = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, out) != nullptr) pid_ = std::atoi(line);
        ::pclose(out);
        // An address without a usable pid is dropped, since the destructor could not stop that
        // daemon.
        if (pid_ <= 0) address_.clear();
    }
    ~PrivateBus() {
        // kill takes 0 and negative numbers as groups of processes, so the initial -1 must never
        // reach it.
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    // A copy would signal the same pid a second time.
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
};

// status holds an exit code when exited is true; otherwise it stays -1 and problem says what
// happened.
struct RunResult {
    bool exited = false;
    int status = -1;
    std::string problem;
};

// One run in a child process, as the program runs it: a fresh GTK and WebKit each time.
RunResult run_shell(const HarnessPaths& paths, int run) {
    fs::create_directories(paths.run);
    // Output still buffered at the fork would be printed by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {false, -1, "fork failed"};
    if (pid == 0) {
        // Stays 99 when the harness throws, so the parent sees a failure and not a clean exit.
        int status = 99;
        try {
            status = tessary::gtk_test::run_shell_under_test(paths, run);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "shell harness failed: %s\n", error.what());
        }
        // _exit skips the exit handlers and static destructors inherited from the test program,
        // but it also skips flushing, so that is done here.
        std::fflush(nullptr);
        ::_exit(status);
    }
    // The harness ends itself after at most a minute; this guard only stops a hang.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int wait_status = 0;
    // WNOHANG returns 0 while the child still runs, which lets the loop look at the clock between
    // polls.
    while (::waitpid(pid, &wait_status, WNOHANG) == 0) {
        // SIGKILL cannot be caught, so the blocking waitpid after it is sure to collect the child.
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wait_status, 0);
            return {false, -1, "the shell did not end after SIGTERM"};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (WIFEXITED(wait_status)) return {true, WEXITSTATUS(wait_status), ""};
    return {false, -1, "the shell died of signal " + std::to_string(WTERMSIG(wait_status))};
}

// Both runs take place once, before the first test; the tests then just read the files and
// databases left behind. They can therefore run in any order or alone, but a change to the runs
// affects them all.
class GtkShell : public ::testing::Test {
protected:
    // The environment must be complete before run_shell forks, because the children inherit it.
    static void SetUpTestSuite() {
        root_ = std::make_unique<tessary::testing::TempDir>();
        const fs::path home = root_->path() / "home";
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        // Without the XDG variables the default folders fall under the temporary HOME. Without the
        // inherited bus address, a failed PrivateBus cannot leave the shell on the real desktop's
        // bus.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "DBUS_SESSION_BUS_ADDRESS"}) {
            ::unsetenv(name);
        }
        ::setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus to look for
        bus_ = std::make_unique<PrivateBus>(root_->path());
        // When no bus started the variable stays unset, SettingsPortal::start returns false, and
        // the colour scheme test is skipped.
        if (!bus_->address().empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);

        // The runs share one directory and have a folder each, run1 and run2. They go one after
        // the other, so the second starts with the storage and zoom level the first one kept.
        for (int run = 1; run <= 2; ++run) {
            paths_.push_back({root_->path() / "shared", root_->path() / ("run" + std::to_string(run))});
            results_.push_back(run_shell(paths_.back(), run));
        }
        // Both children have ended by now, and the tests need just the files.
        bus_.reset();
    }

    static void TearDownTestSuite() {
        paths_.clear();
        results_.clear();
        root_.reset();
    }

    static const HarnessPaths& first() { return paths_.at(0); }
    static std::map<std::string, std::string> probe() { return tessary::gtk_test::read_probe(first().probe()); }
    static std::string probe_value(const std::string& key) {
        const auto values = probe();
        const auto found = values.find(key);
        // No test expects "(missing)", so an absent key fails its comparison and shows up in the
        // message.
        return found == values.end() ? "(missing)" : found->second;
    }
    static fs::path downloads() { return fs::path(std::getenv("HOME")) / "Downloads"; }

    // Everything the runs left behind, for failure messages.
    static std::string evidence() {
        std::string text;
        // paths_ and results_ are filled in pairs, so one index serves both.
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            text += "\n--- run " + std::to_string(i + 1) + ": " + results_[i].problem + " status " +
                    std::to_string(results_[i].status) + "\nwindow.log:\n" + read_text(paths_[i].window()) +
                    "events.log:\n" + read_text(paths_[i].events());
        }
        text += "probe:\n";
        for (const auto& [key, value] : probe()) text += "  " + key + " = " + value + "\n";
        return text;
    }

    static std::unique_ptr<tessary::testing::TempDir> root_;
    static std::unique_ptr<PrivateBus> bus_;
    static std::vector<HarnessPaths> paths_;
    static std::vector<RunResult> results_;
};

std::unique_ptr<tessary::testing::TempDir> GtkShell::root_;
std::unique_ptr<PrivateBus> GtkShell::bus_;
std::vector<HarnessPaths> GtkShell::paths_;
std::vector<RunResult> GtkShell::results_;

TEST_F(GtkShell, FinishesThePageAndExitsZeroOnSigterm) {
    for (std::size_t i = 0; i < results_.size(); ++i) {
        EXPECT_TRUE(results_[i].exited) << "run " << i + 1 << ": " << results_[i].problem << evidence();
        EXPECT_EQ(results_[i].status, 0) << "run " << i + 1 << evidence();
        // A run that hits its deadline still ends through SIGTERM and may exit with 0, so the
        // status alone would not show it.
        for (const auto& line : read_lines(paths_[i].window())) {
            EXPECT_FALSE(line.starts_with("timeout")) << "run " << i + 1 << ": " << line << evidence();
        }
    }
}

TEST_F(GtkShell, RunsTheSetupHookBeforeAnyCommand) {
    for (const auto& paths : paths_) {
        const auto events = read_lines(paths.events());
        // Gives the position of the first matching line. Positions come from the same vector, so
        // comparing them compares the order of logging. An absent line gives end(), which sorts
        // after the rest, hence the asserts before the comparisons.
        const auto at = [&](const std::string& line) { return std::find(events.begin(), events.end(), line); };
        ASSERT_NE(at("hook-end"), events.end()) << evidence();
        ASSERT_NE(at("first-command-after-hook"), events.end()) << evidence();
        EXPECT_LT(at("hook-begin"), at("hook-end"));
        EXPECT_LT(at("hook-end"), at("first-command-after-hook"));
        EXPECT_EQ(at("first-command-before-hook"), events.end()) << evidence();
    }
}

TEST_F(GtkShell, AnswersGrantedCommandsAndRefusesTheRest) {
    EXPECT_EQ(probe_value("version"), "ok:\"1.8.0\"") << evidence();
    EXPECT_TRUE(probe_value("open_path").starts_with("error:")) << evidence();
    EXPECT_TRUE(probe_value("unknown").starts_with("error:")) << evidence();
    // Malformed requests straight to the message handler still get a reply.
    EXPECT_NE(probe_value("not-json").find("invalid request"), std::string::npos) << evidence();
    EXPECT_NE(probe_value("not-text").find("invalid request"), std::string::npos) << evidence();
    EXPECT_NE(probe_value("deep").find("nested deeper than 64 levels"), std::string::npos) << evidence();
    // The refused open_path must not have reached RecordingOpener::reveal, which logs such lines.
    for (const auto& line : read_lines(first().events())) EXPECT_FALSE(line.starts_with("reveal")) << line;
}

TEST_F(GtkShell, SavesDownloadsIntoDownloadsFolderWithoutReplacingFiles) {
    // Comparing whole sets catches an extra file as well as a missing one. The folder is read
    // after both runs, so the second run must not have added a download.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(downloads())) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"report.csv", "report (1).csv", "report (2).csv"})) << evidence();
    for (const auto& name : names) EXPECT_EQ(read_text(downloads() / name), kReportCsv) << name;
}

TEST_F(GtkShell, SendsForeignAddressesToTheDesktopAndStaysOnThePage) {
    const auto events = read_lines(first().events());
    EXPECT_TRUE(has_line(events, "open_url https://example.org/x")) << "target=_blank link" << evidence();
    EXPECT_TRUE(has_line(events, "open_url https://example.org/nav")) << "location.assign" << evidence();
    // The opener logs this second line when it is called on the thread that owns the default main
    // context.
    EXPECT_TRUE(has_line(events, "open_url on the main thread https://example.org/nav")) << evidence();
    for (const auto& line : events) EXPECT_EQ(line.find("file:"), std::string::npos) << line;
    EXPECT_EQ(probe_value("location"), "tessary://app/index.html") << evidence();
    EXPECT_TRUE(has_line(read_lines(first().window()), "uri=tessary://app/index.html")) << evidence();
}

TEST_F(GtkShell, OpensOneTitledWindowThatKeepsItsMinimumSize) {
    const auto window = read_lines(first().window());
    EXPECT_TRUE(has_line(window, "title=Brellwick Tessary Test")) << evidence();
    EXPECT_TRUE(has_line(window, "view-size=1100x700")) << evidence();
    // Zero makes the checks below fail when the shrunk line is absent or unreadable. The harness
    // asks for 300x200, so a view of at least 880x540 shows that the minimum held.
    int width = 0;
    int height = 0;
    for (const auto& line : window) {
        if (line.starts_with("shrunk.view-size=")) std::sscanf(line.c_str(), "shrunk.view-size=%dx%d", &width, &height);
    }
    EXPECT_GE(width, 880) << evidence();
    EXPECT_GE(height, 540) << evidence();
}

TEST_F(GtkShell, ADamagedEmbeddedFileFailsItsRequestAndNotTheProcess) {
    // The harness adds /damaged.js with bytes that do not decompress. The page must see an error
    // and still get far enough to record it.
    EXPECT_TRUE(probe_value("damaged").starts_with("error:")) << evidence();
}

TEST_F(GtkShell, ServesTextAsUtf8) { EXPECT_EQ(probe_value("sample"), "Grüße — ✓") << evidence(); }

TEST_F(GtkShell, KeepsWebStorageFromOneRunToTheNext) {
    // Values of both runs are read from one probe database. The first run finds no earlier run in
    // web storage, the second finds one.
    EXPECT_EQ(probe_value("run1.stored-runs"), "0") << evidence();
    EXPECT_EQ(probe_value("run2.stored-runs"), "1") << evidence();
}

TEST_F(GtkShell, FollowsTheDesktopColourScheme) {
    // The harness writes "absent" when its portal could not start; a missing value skips the test
    // too. Otherwise the portal starts with 1, dark, and later announces 2, light.
    if (probe_value("portal") != "running") GTEST_SKIP() << "no dbus-daemon for a test session bus";
    EXPECT_EQ(probe_value("scheme.initial"), "dark") << evidence();
    EXPECT_EQ(probe_value("scheme.changed"), "light") << evidence();
}

}  // namespace

namespace {

TEST_F(GtkShell, ZoomsWithTheKeyboardAndKeepsTheLevelForTheNextStart) {
    // A plain "=" is the page's; Ctrl + =, Ctrl + plus and Ctrl + minus step the zoom.
    EXPECT_TRUE(has_line(read_lines(paths_.at(0).window()), "zoom.start=1.00")) << evidence();
    // One level after each of four keys: plain = leaves 1.00, Ctrl + = gives 1.10, Ctrl + plus
    // 1.25, and Ctrl + minus returns to 1.10, the level expected at the next start.
    EXPECT_TRUE(has_line(read_lines(paths_.at(0).window()), "zoom.steps=1.00,1.10,1.25,1.10")) << evidence();
    // The next start opens at the kept level, and Ctrl + 0 goes back to 100 %.
    EXPECT_TRUE(has_line(read_lines(paths_.at(1).window()), "zoom.start=1.10")) << evidence();
    EXPECT_TRUE(has_line(read_lines(paths_.at(1).window()), "zoom.steps=1.00")) << evidence();
}

}  // namespace
