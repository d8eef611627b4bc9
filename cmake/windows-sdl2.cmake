# SDL2.dll for the Windows build, cross-built from Debian's SDL2 source with this build's own
# toolchain file. It is built once in the build folder's sdl2/ and reused by the program's
# headers, the tests, the zip and the checks under Wine.
#
# Sets SDL2_INCLUDE_DIR (SDL.h), LIFE_SDL2_DLL and LIFE_SDL2_LICENSE, and the target sdl2 that
# makes them.

include(ExternalProject)

set(LIFE_SDL2_SOURCE "" CACHE PATH
    "SDL2's source folder; empty to unpack Debian's with apt-get source (deb-src enabled)")

# Only video and rendering (with the events, timers and threads they need) are built: the
# program uses nothing else.
set(life_sdl2_options
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
    -DSDL_VIDEO=ON -DSDL_RENDER=ON -DSDL_EVENTS=ON -DSDL_TIMERS=ON -DSDL_THREADS=ON
    -DSDL_LOADSO=ON -DSDL_CPUINFO=ON -DSDL_ATOMIC=ON -DSDL_FILE=ON -DSDL_FILESYSTEM=ON
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF
    -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_VULKAN=OFF)

set(life_sdl2_prefix ${PROJECT_BINARY_DIR}/sdl2)
if(LIFE_SDL2_SOURCE)
  set(life_sdl2_source ${LIFE_SDL2_SOURCE})
  set(life_sdl2_download DOWNLOAD_COMMAND "")
else()
  set(life_sdl2_source ${life_sdl2_prefix}/source)
  set(life_sdl2_download
      DOWNLOAD_COMMAND ${CMAKE_COMMAND} -DPACKAGE=libsdl2 -DDESTINATION=${life_sdl2_source}
                       -P ${PROJECT_SOURCE_DIR}/cmake/debian-source.cmake)
endif()

set(life_sdl2_install ${life_sdl2_prefix}/install)
set(SDL2_INCLUDE_DIR ${life_sdl2_install}/include/SDL2)
set(LIFE_SDL2_DLL ${life_sdl2_install}/bin/SDL2.dll)
set(LIFE_SDL2_LICENSE ${life_sdl2_source}/LICENSE.txt)

ExternalProject_Add(sdl2
  PREFIX ${life_sdl2_prefix}
  SOURCE_DIR ${life_sdl2_source}
  BINARY_DIR ${life_sdl2_prefix}/build
  INSTALL_DIR ${life_sdl2_install}
  ${life_sdl2_download}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> ${life_sdl2_options}
  BUILD_BYPRODUCTS ${LIFE_SDL2_DLL} ${LIFE_SDL2_LICENSE}
  LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
# A changed toolchain file configures SDL2 again.
ExternalProject_Add_StepDependencies(sdl2 configure ${CMAKE_TOOLCHAIN_FILE})

# SDL2.dll must need no DLL that Windows itself lacks: it is shipped alone.
ExternalProject_Add_Step(sdl2 check_imports
  COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/windows/check_imports.sh ${CMAKE_OBJDUMP}
          ${LIFE_SDL2_DLL}
  DEPENDEES install)
