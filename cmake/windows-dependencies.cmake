# The libraries of the Windows build, compiled from the Debian sources that
# scripts/windows-deps prepared in TESSARY_WINDOWS_DEPS. Everything is linked
# statically: the program needs nothing but Windows' own DLLs.
set(TESSARY_WINDOWS_DEPS "" CACHE PATH "The folder scripts/windows-deps prepared")
if(NOT EXISTS "${TESSARY_WINDOWS_DEPS}/.complete-1")
  message(FATAL_ERROR "TESSARY_WINDOWS_DEPS must name a folder prepared by scripts/windows-deps")
endif()
enable_language(C)
enable_language(RC)
set(deps "${TESSARY_WINDOWS_DEPS}")
add_link_options(-static -static-libgcc -static-libstdc++)
# Windows 10 and later: the known-folder and CNG interfaces we use are there.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

file(STRINGS "${deps}/sqlite3/debian-options.txt" sqlite_options)
string(REPLACE "-D" "" sqlite_definitions "${sqlite_options}")
add_library(tessary_sqlite3 STATIC "${deps}/sqlite3/sqlite3.c")
target_include_directories(tessary_sqlite3 SYSTEM PUBLIC "${deps}/sqlite3")
target_compile_definitions(tessary_sqlite3 PRIVATE ${sqlite_definitions})
target_compile_options(tessary_sqlite3 PRIVATE -O2 -fno-strict-aliasing -w)

file(GLOB brotli_sources "${deps}/brotli/common/*.c" "${deps}/brotli/dec/*.c")
add_library(tessary_brotlidec STATIC ${brotli_sources})
target_include_directories(tessary_brotlidec SYSTEM PUBLIC "${deps}/brotli/include")
target_compile_options(tessary_brotlidec PRIVATE -O2 -w)

add_library(tessary_header_only INTERFACE)
target_include_directories(tessary_header_only SYSTEM INTERFACE "${deps}/include")
add_library(nlohmann_json::nlohmann_json ALIAS tessary_header_only)
add_library(tessary_asio INTERFACE)
target_link_libraries(tessary_asio INTERFACE tessary_header_only ws2_32 mswsock)
add_library(tessary_httplib INTERFACE)
target_link_libraries(tessary_httplib INTERFACE tessary_header_only ws2_32 crypt32)

# SHA digests through Windows' own CNG.
add_library(tessary_digest_backend INTERFACE)
target_link_libraries(tessary_digest_backend INTERFACE bcrypt)

# GoogleTest from Debian's own copy of its sources, built for Windows.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
# Its own build defines GTest::gtest.
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
