# Cross-builds both programs as 64-bit Windows executables with Debian's mingw-w64 (the posix
# thread model, which std::thread, std::jthread and std::mutex need). Everything is linked
# statically, so the executables need only Windows' own DLLs. ctest runs the test programs
# through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Links go through LLVM's linker: GNU ld takes time that grows faster than the input with the
# many COMDAT sections of C++ objects (43 s for one test program, where lld takes 0.3 s). The
# compiler driver has GNU ld built in; a specs file names the other one.
find_program(MINGW_LLD ld.lld REQUIRED)
file(WRITE ${CMAKE_BINARY_DIR}/lld.specs "*linker:\n${MINGW_LLD}\n\n")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -specs=${CMAKE_BINARY_DIR}/lld.specs -fno-use-linker-plugin")
# Archives go through LLVM's archiver for the same reason: GNU ar for mingw took 31 s to index
# the symbols of one test program's object (11 MB, sql_testen_test), llvm-ar takes 0.1 s. A build
# folder takes the archiver when it is first configured.
find_program(CMAKE_AR llvm-ar REQUIRED)
find_program(CMAKE_RANLIB llvm-ranlib REQUIRED)
# A Wine prefix of the build's own, set up once by `make test-windows` before tests run in parallel.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine /usr/lib/wine/wine64)
