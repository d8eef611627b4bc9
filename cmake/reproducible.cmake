# Keeps the folders a build runs in out of what it builds, so that the same sources give the same
# bytes wherever they are built. Included by the project and, as CMAKE_PROJECT_INCLUDE, by the
# SDL2 built from source (cmake/sdl2-from-source.cmake), both in the directory that called
# project().
#
# Paths under the source and build folders are written relative to them: a failure report names
# source/sdl.cpp, the debug information names the same. The Windows linker leaves out the link's
# time, which it would write into every program and DLL.

foreach(life_prefix IN ITEMS ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${life_prefix}/=>)
endforeach()
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
