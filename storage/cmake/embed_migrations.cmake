# Writes OUTPUT: a C++ table of every migrations/NNNN_*.sql file, byte for byte.
# Run as: cmake -DSOURCE_DIR=... -DOUTPUT=... -P embed_migrations.cmake
file(GLOB sql_files LIST_DIRECTORIES false "${SOURCE_DIR}/[0-9][0-9][0-9][0-9]_*.sql")
list(SORT sql_files)

set(body "")
set(entries "")
foreach(sql_file IN LISTS sql_files)
  get_filename_component(name "${sql_file}" NAME)
  string(SUBSTRING "${name}" 0 4 number)
  math(EXPR version "${number}")
  file(READ "${sql_file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "constexpr char kSql${version}[] = {${bytes} '\\0'};\n")
  string(APPEND entries "    {${version}, \"${name}\", std::string_view(kSql${version}, ${size})},\n")
endforeach()

if(entries STREQUAL "")
  set(table "")
  set(result "{}")
else()
  set(table "constexpr EmbeddedMigrationFile kFiles[] = {\n${entries}};")
  set(result "kFiles")
endif()

set(content "// Generated from storage/migrations at build time. Do not edit.
#include \"embedded_migrations.hpp\"

namespace tessary::storage {
namespace {
${body}
${table}
}  // namespace

std::span<const EmbeddedMigrationFile> embedded_migration_files() { return ${result}; }

}  // namespace tessary::storage
")

# Only touch the output when it changes, so unchanged migrations cause no rebuild.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
