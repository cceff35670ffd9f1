/*
 * Finds the neighbouring zoom step and keeps the chosen level as one line of text. Both searches
 * need kZoomLevels in ascending order, and all comparisons share the kSame tolerance. Reading
 * checks the level against the same table.
 */
#include "zoom_steps.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tessary::platform::gtk {
namespace {

// Levels are compared within this, so 1.1 read back from text is 1.1.
constexpr double kSame = 0.005;

bool is_offered(double level) {
    for (const double step : kZoomLevels) {
        if (std::fabs(step - level) < kSame) return true;
    }
    return false;
}

}  // namespace

// The first step clearly above wins: 1.0 gives 1.1, and so does 1.05.
double zoom_in_from(double current) {
    for (const double step : kZoomLevels) {
        if (step > current + kSame) return step;
    }
    return current;
}

double zoom_out_from(double current) {
    for (auto step = std::rbegin(kZoomLevels); step != std::rend(kZoomLevels); ++step) {
        if (*step < current - kSame) return *step;
    }
    return current;
}

std::optional<double> read_zoom_level(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!in || !std::getline(in, text)) return std::nullopt;
    double level = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
    // The number must fill the whole first line, so "1.1x" is refused; 1.2 parses but is no step.
    if (error != std::errc{} || end != text.data() + text.size() || !is_offered(level)) return std::nullopt;
    return level;
}

bool write_zoom_level(const std::filesystem::path& file, double level) {
    std::error_code error;
    // A failure here is left to show when the partial file cannot be written; the rename sets the
    // error afresh.
    std::filesystem::create_directories(file.parent_path(), error);
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, level);
        out.write(text, written.ptr - text);
        out << '\n';
        // Flushing brings out write errors before the rename can replace the old level.
        if (!out.flush()) return false;
    }
    std::filesystem::rename(partial, file, error);
    return !error;
}

}  // namespace tessary::platform::gtk
