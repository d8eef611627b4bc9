# Wine for the Windows tests: a prefix of this build, made once by the build (wine_prefix.sh),
# and the environment every test runs in. Wine runs without a display unless a test starts an
# X server of its own, asks nothing, and prints only what the programs print; the overrides
# stop the first start from offering to install Mono and Gecko. A UTF-8 locale lets Wine read
# non-ASCII folder names.
find_program(LIFE_WINE wine REQUIRED)
set(LIFE_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine)
set(LIFE_WINE_ENVIRONMENT WINEPREFIX=${LIFE_WINE_PREFIX} WINEARCH=win64 WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=" LC_ALL=C.UTF-8)

add_custom_command(OUTPUT ${LIFE_WINE_PREFIX}.ready
  COMMAND ${CMAKE_COMMAND} -E env ${LIFE_WINE_ENVIRONMENT}
          bash ${CMAKE_CURRENT_LIST_DIR}/wine_prefix.sh ${LIFE_WINE_PREFIX}
  COMMENT "Making the Wine prefix ${LIFE_WINE_PREFIX}"
  VERBATIM)
add_custom_target(wine_prefix ALL DEPENDS ${LIFE_WINE_PREFIX}.ready)

# The test executables are listed and run through wine_run.sh, in that environment.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env --unset=DISPLAY
    --unset=WAYLAND_DISPLAY ${LIFE_WINE_ENVIRONMENT}
    bash ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh)
