#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace tessary::gtk_test {

// The key/value table the test page fills through the database bridge.
// Reading a file or table that does not exist yet gives an empty map.
std::map<std::string, std::string> read_probe(const std::filesystem::path& database);

// Answers the page from the test's side. False while the page has not made the table.
bool write_probe(const std::filesystem::path& database, const std::string& key, const std::string& value);

}  // namespace tessary::gtk_test
