# The program as a web page, built with emscripten: the site web/life-<version>-web/ of the
# build folder, which any static web server can serve, packed into life-<version>-web.zip. Its
# files are listed once, below, and described in README.md ("Play in a browser").

include(${CMAKE_CURRENT_LIST_DIR}/../license.cmake)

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
  # No eval and no new Function in life.js, which the page's Content Security Policy forbids.
  -sDYNAMIC_EXECUTION=0
  # The page calls main itself, through ccall, which gives it main's exit status. The
  # program's environment (ENV) is there for the browser tests to set before it starts.
  -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=ccall,ENV
  # SDL's yield after every present left out, and the WebGL context as the page needs it when
  # the browser takes it away and gives it back (the files say why).
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/source/sleep_web.js"
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/source/webgl_context_web.js"
  # A smaller download at the same pace (bench/README.md): the program's own code optimised
  # across its files when linked, and the whole optimised for size.
  -flto -Oz)
foreach(target life_core life_app life)
  target_compile_options(${target} PRIVATE -flto)
endforeach()
set_property(TARGET life APPEND PROPERTY LINK_DEPENDS
             ${LIFE_SDL2_LIBRARY} ${PROJECT_SOURCE_DIR}/source/sleep_web.js
             ${PROJECT_SOURCE_DIR}/source/webgl_context_web.js)
# The link writes life.wasm beside life.js.
add_custom_command(TARGET life POST_BUILD COMMAND ${CMAKE_COMMAND} -E true
                   BYPRODUCTS ${PROJECT_BINARY_DIR}/life.wasm)

set(LIFE_SITE_NAME life-${PROJECT_VERSION}-web)
set(life_site_stage ${PROJECT_BINARY_DIR}/web)
set(LIFE_SITE ${life_site_stage}/${LIFE_SITE_NAME})
set(LIFE_WEB_ZIP ${PROJECT_BINARY_DIR}/${LIFE_SITE_NAME}.zip)
file(CONFIGURE OUTPUT LICENSE.txt CONTENT "@LIFE_LICENSE_TEXT@" @ONLY)

# The program's numbers (tests/numbers.cpp), which the page and its texts take the board's size
# and the smallest pitch from, written by the program's own code run with node; the browser
# tests read the same file.
set(LIFE_SITE_NUMBERS ${PROJECT_BINARY_DIR}/numbers.json)
add_custom_command(OUTPUT ${LIFE_SITE_NUMBERS}
  COMMAND sh -c "\"$@\" >\"$0.part\" && mv \"$0.part\" \"$0\""
          ${LIFE_SITE_NUMBERS} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:life_numbers>
  DEPENDS life_numbers
  COMMENT "Writing the program's numbers to ${LIFE_SITE_NUMBERS}"
  VERBATIM)

# The site's files, in pairs: each file's name in the site, then the file it is copied from, or
# for a file ending in .in, configured from with the program's numbers (site.cmake). The
# service worker keeps the files the page plays with; the texts beside them it leaves.
set(life_site_played
    index.html           ${CMAKE_CURRENT_LIST_DIR}/index.html.in
    page.css             ${CMAKE_CURRENT_LIST_DIR}/page.css
    layout.js            ${CMAKE_CURRENT_LIST_DIR}/layout.js
    page.js              ${CMAKE_CURRENT_LIST_DIR}/page.js
    manifest.webmanifest ${CMAKE_CURRENT_LIST_DIR}/manifest.webmanifest.in
    life.js              $<TARGET_FILE:life>
    life.wasm            ${PROJECT_BINARY_DIR}/life.wasm
    life.png             ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/256x256/apps/life.png
    icons/life-192.png   ${CMAKE_CURRENT_LIST_DIR}/icons/life-192.png
    icons/life-512.png   ${CMAKE_CURRENT_LIST_DIR}/icons/life-512.png)
set(life_site_documents
    README.txt           ${CMAKE_CURRENT_LIST_DIR}/README.txt.in
    LICENSE.txt          ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
    SDL2-LICENSE.txt     ${LIFE_SDL2_LICENSE})

set(life_site_outputs ${LIFE_SITE}/sw.js)
set(life_site_sources)
foreach(pairs life_site_played life_site_documents)
  set(remaining ${${pairs}})
  while(remaining)
    list(POP_FRONT remaining name source)
    list(APPEND life_site_outputs ${LIFE_SITE}/${name})
    list(APPEND life_site_sources ${source})
  endwhile()
endforeach()
# The gathering script reads the lists from this file.
set(life_site_list ${CMAKE_CURRENT_BINARY_DIR}/site-files.cmake)
file(GENERATE OUTPUT ${life_site_list} CONTENT
     "set(LIFE_SITE_PLAYED [[${life_site_played}]])\nset(LIFE_SITE_DOCUMENTS [[${life_site_documents}]])\n")

add_custom_command(OUTPUT ${life_site_outputs}
  COMMAND ${CMAKE_COMMAND} -DSITE=${LIFE_SITE} -DFILES=${life_site_list}
          -DVERSION=${PROJECT_VERSION} -DNUMBERS=${LIFE_SITE_NUMBERS}
          -DWORKER=${CMAKE_CURRENT_LIST_DIR}/sw.js.in -P ${CMAKE_CURRENT_LIST_DIR}/site.cmake
  DEPENDS life ${life_site_sources} ${life_site_list} ${LIFE_SITE_NUMBERS}
          ${CMAKE_CURRENT_LIST_DIR}/site.cmake ${CMAKE_CURRENT_LIST_DIR}/sw.js.in
  COMMENT "Gathering the site ${LIFE_SITE_NAME}"
  VERBATIM)
add_custom_command(OUTPUT ${LIFE_WEB_ZIP}
  COMMAND ${LIFE_ZIP_COMMAND} ${LIFE_WEB_ZIP} ${LIFE_SITE}
  DEPENDS ${life_site_outputs} ${LIFE_ZIP_SCRIPT}
  COMMENT "Packing ${LIFE_SITE_NAME}.zip"
  VERBATIM)
add_custom_target(web_site ALL DEPENDS ${LIFE_WEB_ZIP})
