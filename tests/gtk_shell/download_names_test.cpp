// File names for downloads: what the page suggests, made safe and unique.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "gtk/download_names.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tessary::platform::gtk::download_file_name;
using tessary::platform::gtk::print_file_name;
using tessary::platform::gtk::reserve_download_file;

// The folder part goes first, so "../../etc/passwd" leaves "passwd", while "a/b/" leaves nothing
// and falls back to "download", as do dots and blanks. A leading dot becomes an underscore so the
// file stays visible, and letters outside ASCII are kept.
TEST(DownloadNames, KeepsOnlyAPlainVisibleName) {
    EXPECT_EQ(download_file_name("report.csv"), "report.csv");
    EXPECT_EQ(download_file_name("../../etc/passwd"), "passwd");
    EXPECT_EQ(download_file_name("a/b/"), "download");
    EXPECT_EQ(download_file_name(""), "download");
    EXPECT_EQ(download_file_name(".."), "download");
    EXPECT_EQ(download_file_name("  "), "download");
    EXPECT_EQ(download_file_name(".bashrc"), "_bashrc");
    EXPECT_EQ(download_file_name("line\nbreak\t.csv"), "linebreak.csv");
    EXPECT_EQ(download_file_name("Prüfbericht 2024.csv"), "Prüfbericht 2024.csv");
}

// A slash in a title is text, not a folder: it becomes a hyphen, so "2024/25" gives "2024-25". The
// leading dot is then replaced as for downloads, which turns "../../.config" into "_.-..-.config".
TEST(DownloadNames, APrintIsOfferedUnderTheDocumentsTitleAsOneFileName) {
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Peer Review Packet FY2024\u2013FY2026", "Peer Review Packet FY2024\u2013FY2026.pdf"},
        {"Quality Control Report 2024/25", "Quality Control Report 2024-25.pdf"},
        {"../../.config/autostart/x", "_.-..-.config-autostart-x.pdf"},
        {".hidden", "_hidden.pdf"},
        {"Peer Review Packet\n\tFY2026\x7f", "Peer Review PacketFY2026.pdf"},
        {"  ", "Brellwick Tessary.pdf"},
        {"\n", "Brellwick Tessary.pdf"},
        {"", "Brellwick Tessary.pdf"},
    };
    for (const auto& c : cases) EXPECT_EQ(print_file_name(c.title), c.name) << c.title;

    // The limit of 200 bytes includes ".pdf", so at most 196 of the 300 letters can stay.
    const std::string long_name = print_file_name(std::string(300, 'x'));
    EXPECT_LE(long_name.size(), 200u);
    EXPECT_TRUE(long_name.ends_with("x.pdf")) << long_name;
}

TEST(DownloadNames, ShortensLongNamesKeepingExtensionAndWholeCharacters) {
    std::string stem;
    // 300 bytes of stem must shrink. The check on the ending fails if the cut drops the extension
    // or leaves half an é before it.
    for (int i = 0; i < 150; ++i) stem += "é";  // two bytes each
    const std::string name = download_file_name(stem + ".csv");
    EXPECT_LE(name.size(), 200u);
    EXPECT_TRUE(name.ends_with("é.csv")) << name;
}

TEST(DownloadNames, NumbersRepeatsAndNeverReplacesAFile) {
    tessary::testing::TempDir dir;
    const fs::path folder = dir / "Downloads" / "nested";  // made when missing
    std::ofstream(dir / "placeholder");
    EXPECT_EQ(reserve_download_file(folder, "report.csv").filename(), "report.csv");
    std::ofstream(folder / "report.csv") << "first";
    EXPECT_EQ(reserve_download_file(folder, "report.csv").filename(), "report (1).csv");
    // Nothing here writes to "report (1).csv", so this result needs the call before it to have
    // created the file it returned.
    EXPECT_EQ(reserve_download_file(folder, "report.csv").filename(), "report (2).csv");
    EXPECT_EQ(reserve_download_file(folder, "README").filename(), "README");
    EXPECT_EQ(reserve_download_file(folder, "README").filename(), "README (1)");
    EXPECT_EQ(reserve_download_file(folder, "logs.tar.gz").filename(), "logs.tar.gz");
    // The number goes before the whole ".tar.gz", not before the last dot.
    EXPECT_EQ(reserve_download_file(folder, "logs.tar.gz").filename(), "logs (1).tar.gz");

    std::ifstream kept(folder / "report.csv");
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "first");
}

TEST(DownloadNames, ReportsAFolderThatCannotBeWritten) {
    tessary::testing::TempDir dir;
    // A regular file stands where the folder should be, which fails even for root, unlike missing
    // write permission.
    std::ofstream(dir / "file");
    EXPECT_THROW(reserve_download_file(dir / "file", "report.csv"), std::system_error);
}

}  // namespace
