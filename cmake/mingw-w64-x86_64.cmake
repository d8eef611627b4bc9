# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers, posix thread model
# (packages gcc-mingw-w64-x86-64-posix and g++-mingw-w64-x86-64-posix). The posix model is
# the one whose C++ library has std::thread, std::mutex and std::condition_variable.
#
# Use: cmake --preset windows (CMakePresets.json), or
#      cmake -S . -B DIR --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LIFE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LIFE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LIFE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LIFE_MINGW_TRIPLET}-windres)

# Libraries, headers and packages are looked for only under the roots listed here, never on
# the build machine; programs (code generators, tools) only on the build machine. Other roots,
# such as the install folder of a cross-built SDL2, are added with -DCMAKE_FIND_ROOT_PATH=DIR
# (CMAKE_PREFIX_PATH alone does not reach outside the roots).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${LIFE_MINGW_TRIPLET})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC's interprocedural register allocation lets a call rely on the registers that the called
# function, compiled in the same file, leaves alone. An inline function or a template comes
# with every object file that uses it and the linker keeps one copy; on Windows GCC relies on
# its own copy even so, and a copy compiled with other options (-O2 beside -O3) that uses
# more registers then breaks the call.
set(CMAKE_C_FLAGS_INIT "-fno-ipa-ra")
set(CMAKE_CXX_FLAGS_INIT "-fno-ipa-ra")

# The compiler's runtime (libgcc, libstdc++, winpthread) is linked statically into every
# executable and DLL, so that they need only the DLLs that come with Windows itself.
set(LIFE_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${LIFE_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${LIFE_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${LIFE_MINGW_STATIC_RUNTIME}")
