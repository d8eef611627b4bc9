# SDL2 for the builds that cannot use Debian's SDL2 package, cross-built from Debian's SDL2
# source with this build's own toolchain file: on Windows SDL2.dll, shipped beside life.exe; on
# the web a static library, linked into the page (Emscripten cannot build SDL2 as a side module
# that the page would load: its video driver uses EM_ASM, which side modules refuse). It is built
# once in the build folder's sdl2/, configure result included, and reused by the program's
# headers and everything else that needs it; or taken from another build folder's sdl2/
# (LIFE_SDL2_FROM), as a second build that checks the packages' bytes does.
#
# Sets SDL2_INCLUDE_DIR (SDL.h), LIFE_SDL2_LICENSE and the target sdl2 that makes them; on
# Windows LIFE_SDL2_DLL, on the web LIFE_SDL2_LIBRARY.

include(ExternalProject)

set(LIFE_SDL2_SOURCE "" CACHE PATH
    "SDL2's source folder; empty to unpack Debian's with apt-get source (deb-src enabled)")

# Only video and rendering, with the events and timers they need, are built: the program uses
# nothing else.
set(life_sdl2_options
    -DSDL_TEST=OFF -DSDL_VIDEO=ON -DSDL_RENDER=ON -DSDL_EVENTS=ON -DSDL_TIMERS=ON -DSDL_FILE=ON
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF
    -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_VULKAN=OFF)
set(LIFE_SDL2_FROM "" CACHE PATH
    "Another build folder of the same preset whose SDL2 (its sdl2/) is used as it is instead of \
building SDL2 again here; empty to build it here")
if(LIFE_SDL2_FROM)
  set(life_sdl2_prefix ${LIFE_SDL2_FROM}/sdl2)
else()
  set(life_sdl2_prefix ${PROJECT_BINARY_DIR}/sdl2)
endif()
set(life_sdl2_install ${life_sdl2_prefix}/install)
if(WIN32)
  # A DLL, with the threads, library loading and processor queries SDL's Windows code needs.
  list(APPEND life_sdl2_options
       -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_THREADS=ON -DSDL_LOADSO=ON -DSDL_CPUINFO=ON
       -DSDL_ATOMIC=ON -DSDL_FILESYSTEM=ON)
  set(LIFE_SDL2_DLL ${life_sdl2_install}/bin/SDL2.dll)
  set(life_sdl2_products ${LIFE_SDL2_DLL})
elseif(EMSCRIPTEN)
  # A static library on one thread. It draws through WebGL (SDL's OpenGL ES renderer) or its
  # software renderer, and offers no video driver that shows nothing.
  list(APPEND life_sdl2_options
       -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_LOADSO=OFF -DSDL_CPUINFO=OFF
       -DSDL_ATOMIC=OFF -DSDL_FILESYSTEM=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=ON
       -DSDL_OFFSCREEN=OFF -DSDL_DUMMYVIDEO=OFF)
  set(LIFE_SDL2_LIBRARY ${life_sdl2_install}/lib/libSDL2.a)
  set(life_sdl2_products ${LIFE_SDL2_LIBRARY})
else()
  message(FATAL_ERROR "SDL2 is built from source only for Windows and the web")
endif()

if(LIFE_SDL2_SOURCE)
  set(life_sdl2_source ${LIFE_SDL2_SOURCE})
  set(life_sdl2_download DOWNLOAD_COMMAND "")
else()
  set(life_sdl2_source ${life_sdl2_prefix}/source)
  set(life_sdl2_download
      DOWNLOAD_COMMAND ${CMAKE_COMMAND} -DPACKAGE=libsdl2 -DDESTINATION=${life_sdl2_source}
                       -P ${PROJECT_SOURCE_DIR}/cmake/debian-source.cmake)
endif()

# SDL2's file names, in its assertions and debug information, are relative to its own folders,
# and SDL2.dll holds no link time, as for the program (reproducible.cmake).
set(life_sdl2_reproducible ${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)

set(SDL2_INCLUDE_DIR ${life_sdl2_install}/include/SDL2)
set(LIFE_SDL2_LICENSE ${life_sdl2_source}/LICENSE.txt)

if(LIFE_SDL2_FROM)
  foreach(product IN LISTS life_sdl2_products LIFE_SDL2_LICENSE)
    if(NOT EXISTS ${product})
      message(FATAL_ERROR "LIFE_SDL2_FROM: ${LIFE_SDL2_FROM} has no SDL2 built (no ${product})")
    endif()
  endforeach()
  # Nothing to make: the target stays for what waits for SDL2.
  add_custom_target(sdl2)
  return()
endif()

ExternalProject_Add(sdl2
  PREFIX ${life_sdl2_prefix}
  SOURCE_DIR ${life_sdl2_source}
  BINARY_DIR ${life_sdl2_prefix}/build
  INSTALL_DIR ${life_sdl2_install}
  ${life_sdl2_download}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> ${life_sdl2_options}
             -DCMAKE_PROJECT_INCLUDE=${life_sdl2_reproducible}
  BUILD_BYPRODUCTS ${life_sdl2_products} ${LIFE_SDL2_LICENSE}
  LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
# A changed toolchain file, or a change in what keeps the build's folders out of it, configures
# SDL2 again.
ExternalProject_Add_StepDependencies(sdl2 configure ${CMAKE_TOOLCHAIN_FILE}
                                     ${life_sdl2_reproducible})

if(WIN32)
  # SDL2.dll must need no DLL that Windows itself lacks: it is shipped alone.
  ExternalProject_Add_Step(sdl2 check_imports
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/windows/check_imports.sh ${CMAKE_OBJDUMP}
            ${LIFE_SDL2_DLL}
    DEPENDEES install)
endif()
