# The host's interface carries no WebAssembly: no .wasm file, no SQLite
# compiled to JavaScript, and none of the preview's WebAssembly bridge.
# Run as: cmake -DHOST_UI=<dir> -P this-file
if(NOT DEFINED HOST_UI)
  message(FATAL_ERROR "HOST_UI not given")
endif()

file(GLOB_RECURSE scripts "${HOST_UI}/*.js" "${HOST_UI}/*.html")
list(LENGTH scripts found)
if(found LESS 2)
  message(FATAL_ERROR "no built interface in ${HOST_UI}")
endif()

set(faults "")
file(GLOB_RECURSE wasm_files RELATIVE "${HOST_UI}" "${HOST_UI}/*.wasm")
foreach(file IN LISTS wasm_files)
  string(APPEND faults "\n  the host's interface ships ${file}")
endforeach()

# sql.js names SQLite's functions as text; the bridge's refusal is its own.
set(markers "sqlite3_prepare_v2" "sql-wasm" "a transaction was left open at the end of the command")
foreach(script IN LISTS scripts)
  file(READ "${script}" content)
  foreach(marker IN LISTS markers)
    string(FIND "${content}" "${marker}" at)
    if(NOT at EQUAL -1)
      file(RELATIVE_PATH shown "${HOST_UI}" "${script}")
      string(APPEND faults "\n  ${shown} holds \"${marker}\"")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "WebAssembly in the host's interface:${faults}")
endif()
message(STATUS "${found} files of ${HOST_UI}: no WebAssembly")
