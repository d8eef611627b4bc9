# Builds for the web with Debian's emscripten package (3.1.6): its own toolchain file, and what
# this project needs on top of it.
#
# Use: cmake --preset web (CMakePresets.json), or
#      cmake -S . -B DIR --toolchain cmake/emscripten.cmake
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc's optimiser is a node program that needs acorn, which Debian installs under
# /usr/share/nodejs; a node that is not Debian's own does not look there. emcc itself is a Python
# program started through whatever python3 comes first on the path; a version manager's shim
# there doubles the time of SDL2's configure step, which compiles some three hundred checks, so
# Debian's own Python is named unless the user has named one. The variables are set for this
# configure run and the checks it compiles, and through the launchers for every compile and link
# of the build.
set(LIFE_NODE_PATH /usr/share/nodejs)
if(DEFINED ENV{EMSDK_PYTHON})
  set(LIFE_EMSDK_PYTHON $ENV{EMSDK_PYTHON})
else()
  set(LIFE_EMSDK_PYTHON /usr/bin/python3)
endif()
set(ENV{NODE_PATH} ${LIFE_NODE_PATH})
set(ENV{EMSDK_PYTHON} ${LIFE_EMSDK_PYTHON})
foreach(language C CXX)
  foreach(step COMPILER LINKER)
    set(CMAKE_${language}_${step}_LAUNCHER
        ${CMAKE_COMMAND} -E env NODE_PATH=${LIFE_NODE_PATH} EMSDK_PYTHON=${LIFE_EMSDK_PYTHON})
  endforeach()
endforeach()

# Emscripten 3.1.6 leaves C++ exceptions out unless asked: a raised failure would abort the
# page instead of reaching the report. They are asked for at compile and at link time.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
