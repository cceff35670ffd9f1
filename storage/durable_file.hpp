#pragma once

#include <filesystem>

namespace tessary::storage {

// The few file steps whose durability the start-up backup, the restore and the
// recovery rely on, each done the way its system makes it safe: "write a
// scratch file, flush it, put it in place in one step". Failures throw
// std::system_error carrying the system's own code, whose message names the
// cause ("Permission denied", "The process cannot access the file because it
// is being used by another process").

// Creates `file` as a new, empty file. False when the name is already taken.
bool create_new_file(const std::filesystem::path& file);

// Copies the bytes of `from` into the existing file `to`, replacing its
// content, and flushes them to the disk.
void copy_file_contents(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes the file's content to the disk.
void flush_file(const std::filesystem::path& file);

// Puts `from` in place of `to` in one step (replacing what `to` held) and
// returns once the change of names is on the disk.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tessary::storage
