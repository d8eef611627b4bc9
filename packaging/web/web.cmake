# The program as a web page, built with emscripten: life.js and life.wasm, the page index.html
# with the program's icon, gathered as the site that any static web server can serve, in
# web/life-<version>-web/ of the build folder, and packed for users into
# life-<version>-web.zip, which holds that one folder:
#
#   index.html   the page: the board, its buttons and how to play
#   life.js      the program's loader, as emscripten makes it
#   life.wasm    the program, SDL2 included
#   life.png     the icon
#   README.txt   what it is and how to serve it

include(${CMAKE_CURRENT_LIST_DIR}/../zip.cmake)

# SDL2 is linked into the page (cmake/sdl2-from-source.cmake).
add_dependencies(life_app sdl2)
target_link_libraries(life_app PUBLIC ${LIFE_SDL2_LIBRARY})

# The page's way into the program beside main: its buttons press keys.
target_sources(life PRIVATE ${PROJECT_SOURCE_DIR}/source/page_web.cpp)
target_link_options(life PRIVATE
  # The event loop blocks, and sleeps in SDL_Delay between turns: Asyncify unwinds the program
  # there to give the browser its turn, and winds it back up to go on where it stopped.
  -sASYNCIFY
  # Memory grows when the program needs more, instead of the program ending at a fixed size.
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # The page calls main itself, through ccall, which gives it main's exit status. The
  # program's environment (ENV) is there for the browser tests to set before it starts.
  -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=ccall,ENV
  # SDL's yield after every present left out (the file says why).
  --js-library ${PROJECT_SOURCE_DIR}/source/sleep_web.js)
set_property(TARGET life APPEND PROPERTY LINK_DEPENDS ${LIFE_SDL2_LIBRARY}
                                                      ${PROJECT_SOURCE_DIR}/source/sleep_web.js)
# The link writes life.wasm beside life.js.
add_custom_command(TARGET life POST_BUILD COMMAND ${CMAKE_COMMAND} -E true
                   BYPRODUCTS ${PROJECT_BINARY_DIR}/life.wasm)

set(LIFE_SITE_NAME life-${PROJECT_VERSION}-web)
set(life_site_stage ${PROJECT_BINARY_DIR}/web)
set(LIFE_SITE ${life_site_stage}/${LIFE_SITE_NAME})
set(LIFE_WEB_ZIP ${PROJECT_BINARY_DIR}/${LIFE_SITE_NAME}.zip)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in README-web.txt @ONLY)

set(life_site_files
    ${PROJECT_SOURCE_DIR}/packaging/web/index.html
    $<TARGET_FILE:life>
    ${PROJECT_BINARY_DIR}/life.wasm)
add_custom_command(OUTPUT ${LIFE_SITE}/index.html ${LIFE_SITE}/life.js ${LIFE_SITE}/life.wasm
                          ${LIFE_SITE}/life.png ${LIFE_SITE}/README.txt
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${LIFE_SITE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LIFE_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${life_site_files} ${LIFE_SITE}/
  COMMAND ${CMAKE_COMMAND} -E copy
          ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/256x256/apps/life.png ${LIFE_SITE}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/README-web.txt
          ${LIFE_SITE}/README.txt
  DEPENDS life ${life_site_files} ${CMAKE_CURRENT_BINARY_DIR}/README-web.txt
          ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/256x256/apps/life.png
  COMMENT "Gathering the site ${LIFE_SITE_NAME}"
  VERBATIM)
add_custom_command(OUTPUT ${LIFE_WEB_ZIP}
  COMMAND ${LIFE_ZIP_COMMAND} ${LIFE_WEB_ZIP} ${LIFE_SITE}
  DEPENDS ${LIFE_SITE}/index.html ${LIFE_SITE}/life.js ${LIFE_SITE}/life.wasm
          ${LIFE_SITE}/life.png ${LIFE_SITE}/README.txt ${LIFE_ZIP_SCRIPT}
  COMMENT "Packing ${LIFE_SITE_NAME}.zip"
  VERBATIM)
add_custom_target(web_site ALL DEPENDS ${LIFE_WEB_ZIP})
