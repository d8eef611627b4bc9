# The Windows program as users get it: life.exe with its icon and version information, and the
# zip life-<version>-windows-x64.zip in the build folder, which holds one folder of that name:
#
#   life.exe                    stripped of its debug information
#   README.txt
#   LICENSE.txt                 life's licence, from packaging/copyright (../license.cmake)
#   3rd/lib/win32/sdl2.dll      the SDL2.dll built here (cmake/sdl2-from-source.cmake)
#   3rd/lib/win32/LICENSE.txt   SDL2's licence, from its source

include(${CMAKE_CURRENT_LIST_DIR}/../license.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../zip.cmake)

enable_language(RC)
set(LIFE_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/life.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/life.rc.in life.rc @ONLY)
target_sources(life PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/life.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/life.rc APPEND PROPERTY OBJECT_DEPENDS ${LIFE_ICON})
add_custom_command(TARGET life POST_BUILD
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_imports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:life>
  VERBATIM)

# Notepad and every other Windows editor read the README and the licence with Windows' line
# ends.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
string(REPLACE "\n" "\r\n" life_license_crlf "${LIFE_LICENSE_TEXT}")
file(CONFIGURE OUTPUT LICENSE.txt CONTENT "@life_license_crlf@" @ONLY)

set(LIFE_ZIP_NAME life-${PROJECT_VERSION}-windows-x64)
set(LIFE_ZIP ${PROJECT_BINARY_DIR}/${LIFE_ZIP_NAME}.zip)
set(life_zip_stage ${PROJECT_BINARY_DIR}/zip)
set(life_zip_folder ${life_zip_stage}/${LIFE_ZIP_NAME})
# Only the zip's copy of life.exe is stripped: no report of the Windows program reads its debug
# information (the call trace is Linux's), but winedbg does, on the build's copy. The program's
# header holds no link time (../../cmake/reproducible.cmake), and stripping writes none into it
# (--preserve-dates), so that the same sources always give the same bytes.
add_custom_command(OUTPUT ${LIFE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${life_zip_stage} ${LIFE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${life_zip_folder}/3rd/lib/win32
  COMMAND ${CMAKE_STRIP} --strip-all --preserve-dates -o ${life_zip_folder}/life.exe
          $<TARGET_FILE:life>
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/README.txt
          ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${life_zip_folder}/
  COMMAND ${CMAKE_COMMAND} -E copy ${LIFE_SDL2_DLL} ${life_zip_folder}/3rd/lib/win32/sdl2.dll
  COMMAND ${CMAKE_COMMAND} -E copy ${LIFE_SDL2_LICENSE} ${life_zip_folder}/3rd/lib/win32/LICENSE.txt
  COMMAND ${LIFE_ZIP_COMMAND} ${LIFE_ZIP} ${life_zip_folder}
  DEPENDS life sdl2 ${LIFE_SDL2_DLL} ${CMAKE_CURRENT_BINARY_DIR}/README.txt
          ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${LIFE_ZIP_SCRIPT}
  COMMENT "Packing ${LIFE_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${LIFE_ZIP})
