/*
 * Holds the application's name, version, identifier and description as compile-time constants.
 */
#pragma once

#include <string_view>

namespace tessary::host {

inline constexpr std::string_view kProductName = "Brellwick Tessary";
inline constexpr std::string_view kVersion = "1.8.0";
inline constexpr std::string_view kAppIdentifier = "com.brellwick.localedition";
// The escaped bytes are a UTF-8 dash, independent of the source file's encoding.
inline constexpr std::string_view kDescription =
    "Brellwick Tessary \xE2\x80\x94 Yellow Book quality management for small audit shops";

}  // namespace tessary::host
