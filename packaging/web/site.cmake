# Gathers the site, run by the build as `cmake -DSITE=FOLDER -DFILES=LIST -DVERSION=V
# -DNUMBERS=numbers.json -DWORKER=sw.js.in -P site.cmake`. FILES, which web.cmake writes, sets
# LIFE_SITE_PLAYED, the files the page plays with, and LIFE_SITE_DOCUMENTS, the texts beside
# them: each a list of pairs, a name in the site and the file it is copied from, or configured
# from where its name ends in .in, with the version and the program's own numbers (NUMBERS, which
# life_numbers writes): the board's size and the smallest pitch. Then writes the service
# worker, sw.js, with the files it keeps and the name of their cache, life-VERSION-HASH: HASH,
# of their names and contents, changes with any of them and with nothing else, so that the same
# sources give the same site.

include(${FILES})
file(REMOVE_RECURSE ${SITE})

file(READ ${NUMBERS} numbers)
string(JSON LIFE_BOARD_COLUMNS GET ${numbers} board width)
string(JSON LIFE_BOARD_ROWS GET ${numbers} board height)
string(JSON LIFE_MINIMUM_PITCH GET ${numbers} minimumPitch)
math(EXPR LIFE_MINIMUM_WIDTH "${LIFE_BOARD_COLUMNS} * ${LIFE_MINIMUM_PITCH}")
math(EXPR LIFE_MINIMUM_HEIGHT "${LIFE_BOARD_ROWS} * ${LIFE_MINIMUM_PITCH}")
set(PROJECT_VERSION ${VERSION})

set(played)
set(sums "")
foreach(kind PLAYED DOCUMENTS)
  set(pairs ${LIFE_SITE_${kind}})
  while(pairs)
    list(POP_FRONT pairs name source)
    get_filename_component(folder ${SITE}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    if(source MATCHES "\\.in$")
      configure_file(${source} ${SITE}/${name} @ONLY)
    else()
      file(COPY_FILE ${source} ${SITE}/${name})
    endif()
    if(kind STREQUAL "PLAYED")
      list(APPEND played ${name})
      file(SHA256 ${SITE}/${name} sum)
      string(APPEND sums "${sum}  ${name}\n")
    endif()
  endwhile()
endforeach()

string(SHA256 hash "${sums}")
string(SUBSTRING ${hash} 0 16 hash)
set(LIFE_SITE_BUILD life-${VERSION}-${hash})
list(JOIN played "', '" quoted)
set(LIFE_SITE_CACHED "['${quoted}']")
configure_file(${WORKER} ${SITE}/sw.js @ONLY)
