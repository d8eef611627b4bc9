# Builds for the web with Debian's emscripten package (3.1.6): its own toolchain file, and what
# this project needs on top of it.
#
# Use: cmake --preset web (CMakePresets.json), or
#      cmake -S . -B DIR --toolchain cmake/emscripten.cmake
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc's optimiser is a node program that needs acorn, which Debian installs under
# /usr/share/nodejs; a node that is not Debian's own does not look there. The variable is set for
# this configure run and the checks it compiles, and through the launchers for every compile and
# link of the build.
set(LIFE_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${LIFE_NODE_PATH})
foreach(language C CXX)
  set(CMAKE_${language}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${LIFE_NODE_PATH})
  set(CMAKE_${language}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${LIFE_NODE_PATH})
endforeach()

# Emscripten 3.1.6 leaves C++ exceptions out unless asked: a raised failure would abort the
# page instead of reaching the report. They are asked for at compile and at link time.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
