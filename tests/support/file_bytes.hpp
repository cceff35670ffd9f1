/*
 * Reads and writes whole files for tests, throwing when a file cannot be opened or written. Binary
 * mode keeps Windows from translating line breaks, so bytes written here read back unchanged, and
 * writing replaces what was there.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "path_text.hpp"

namespace tessary::testing {

// A file's bytes as they are on disk.
inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + storage::path_text(path));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + storage::path_text(path));
}

}  // namespace tessary::testing
