# Keeps the source and build folders out of what is built (a failure report names source/sdl.cpp)
# and the link time out of Windows programs. Included by the project and, as
# CMAKE_PROJECT_INCLUDE, by the SDL2 built from source.
#
# Files in either folder are named relative to it. The build folder itself, where the compiler
# runs and which debug information records as the compile directory, becomes ".": maps match as
# plain prefixes, and GCC tries the last given first, so this one comes first, leaving the files
# inside the folder to the maps below (foo.c, not ./foo.c).
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fdebug-prefix-map=${PROJECT_BINARY_DIR}=.>)
foreach(life_prefix IN ITEMS ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${life_prefix}/=>)
endforeach()
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
