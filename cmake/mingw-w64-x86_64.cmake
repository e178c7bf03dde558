# Toolchain for 64-bit Windows: Debian's MinGW-w64 compilers with the posix thread model
# (std::thread, std::mutex), the libraries scripts/windows-deps.sh cross-built, and Wine to run
# the Windows executables the build makes (tests, gtest_discover_tests).
#
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake \
#     -DQUILLBOX_WINDOWS_DEPS_PREFIX="$(scripts/windows-deps.sh)"
#
# The prefix may also come from the environment variable QUILLBOX_WINDOWS_DEPS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLBOX_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLBOX_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLBOX_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLBOX_MINGW_HOST}-windres)

# try_compile projects read this file again: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLBOX_WINDOWS_DEPS_PREFIX)
if(NOT QUILLBOX_WINDOWS_DEPS_PREFIX AND DEFINED ENV{QUILLBOX_WINDOWS_DEPS_PREFIX})
  set(QUILLBOX_WINDOWS_DEPS_PREFIX $ENV{QUILLBOX_WINDOWS_DEPS_PREFIX})
endif()
if(NOT QUILLBOX_WINDOWS_DEPS_PREFIX OR NOT EXISTS ${QUILLBOX_WINDOWS_DEPS_PREFIX}/versions.txt)
  message(FATAL_ERROR "Set QUILLBOX_WINDOWS_DEPS_PREFIX to the folder scripts/windows-deps.sh "
                      "prints (now: '${QUILLBOX_WINDOWS_DEPS_PREFIX}')")
endif()

# Libraries, headers and packages only from the cross-built prefix and the MinGW-w64 sysroot;
# programs (wine64, code generators) from the build machine.
set(CMAKE_FIND_ROOT_PATH ${QUILLBOX_WINDOWS_DEPS_PREFIX} /usr/${QUILLBOX_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees only the prefix's .pc files (they locate themselves through ${pcfiledir}).
set(ENV{PKG_CONFIG_LIBDIR} ${QUILLBOX_WINDOWS_DEPS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Everything static, so a program needs only Windows' own DLLs: no libstdc++-6.dll,
# libgcc_s_seh-1.dll or libwinpthread-1.dll beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Run Windows executables with Wine; the caller chooses the Wine prefix (scripts/wine-env.sh).
# GoogleTest lists a test executable's cases when CTest runs, not after each build, so building
# needs no Wine prefix and discovery uses the one the tests get.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
find_program(QUILLBOX_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CACHE)
if(QUILLBOX_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLBOX_WINE64})
else()
  message(WARNING "wine64 not found (Debian package wine64): Windows tests cannot run")
endif()
