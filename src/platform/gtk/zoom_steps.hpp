#pragma once

#include <filesystem>
#include <optional>

namespace tessary::platform::gtk {

// The page zoom levels the keyboard steps through, as browsers offer them:
// 50 % to 300 %, 100 % in between.
inline constexpr double kZoomLevels[] = {0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
inline constexpr double kDefaultZoom = 1.0;

// The level one step in or out from `current`; past either end it stays as it is.
// A level between two steps goes to the nearer step in that direction.
double zoom_in_from(double current);
double zoom_out_from(double current);

// The level kept in `file`, when the file holds one of the levels above;
// anything else (no file, damaged text, a level we do not offer) is none.
std::optional<double> read_zoom_level(const std::filesystem::path& file);

// Keeps the level for the next start: written beside, then renamed over the
// old one, so a crash leaves the old level or the new one. Returns false when
// the folder cannot be written (the level then lasts this run only).
bool write_zoom_level(const std::filesystem::path& file, double level);

}  // namespace tessary::platform::gtk
