# The libraries of the Windows build, under the names the Linux build gets from pkg-config and
# CMake's own modules, so the rest of the tree is the same for both. scripts/windows_bibliotheken builds
# them from Debian's source packages into WINDOWS_DEPS; the header-only libraries
# (nlohmann-json, mustache) and googletest come from the system, used as they are.
set(WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH "Sources of the Windows build's libraries")
if(NOT EXISTS ${WINDOWS_DEPS}/sqlite/libsqlite3.a OR NOT EXISTS ${WINDOWS_DEPS}/utf8proc/libutf8proc.a)
  message(FATAL_ERROR "${WINDOWS_DEPS} lacks the libraries: run scripts/windows_bibliotheken ${WINDOWS_DEPS}")
endif()

# SQLite with the options of the Linux library, so SQL behaves and fails alike, and utf8proc,
# both compiled once by scripts/windows_bibliotheken.
add_library(sqlite3_win STATIC IMPORTED)
set_target_properties(sqlite3_win PROPERTIES IMPORTED_LOCATION ${WINDOWS_DEPS}/sqlite/libsqlite3.a)
target_include_directories(sqlite3_win SYSTEM INTERFACE ${WINDOWS_DEPS}/sqlite)
add_library(SQLite::SQLite3 ALIAS sqlite3_win)

add_library(utf8proc_win STATIC IMPORTED)
set_target_properties(utf8proc_win PROPERTIES IMPORTED_LOCATION ${WINDOWS_DEPS}/utf8proc/libutf8proc.a)
target_compile_definitions(utf8proc_win INTERFACE UTF8PROC_STATIC)
target_include_directories(utf8proc_win SYSTEM INTERFACE ${WINDOWS_DEPS}/utf8proc)
add_library(PkgConfig::UTF8PROC ALIAS utf8proc_win)

# The Linux build's receive buffer (4 KiB) made uploads 30 times slower under Windows' sockets.
add_library(httplib_win INTERFACE)
target_include_directories(httplib_win SYSTEM INTERFACE ${WINDOWS_DEPS}/httplib)
target_compile_definitions(httplib_win INTERFACE CPPHTTPLIB_RECV_BUFSIZ=size_t\(262144u\) _WIN32_WINNT=0x0A00)
target_link_libraries(httplib_win INTERFACE ws2_32)
add_library(PkgConfig::HTTPLIB ALIAS httplib_win)

# Header-only libraries: only their own folders, never the whole of /usr/include, which holds
# the Linux C library's headers.
set(WINDOWS_KOPFDATEIEN ${CMAKE_BINARY_DIR}/kopfdateien)
file(MAKE_DIRECTORY ${WINDOWS_KOPFDATEIEN})
foreach(ordner nlohmann kainjow)
  if(NOT EXISTS ${WINDOWS_KOPFDATEIEN}/${ordner})
    file(CREATE_LINK /usr/include/${ordner} ${WINDOWS_KOPFDATEIEN}/${ordner} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json_win INTERFACE)
target_include_directories(nlohmann_json_win SYSTEM INTERFACE ${WINDOWS_KOPFDATEIEN})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json_win)

find_package(Threads REQUIRED)

if(BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)  # defines GTest::*
endif()
