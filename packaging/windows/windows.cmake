# The Windows program as users get it: life.exe with its icon and version information, and the
# zip life-<version>-windows-x64.zip in the build folder, which holds one folder of that name:
#
#   life.exe
#   README.txt
#   3rd/lib/win32/sdl2.dll      the SDL2.dll built here (cmake/windows-sdl2.cmake)
#   3rd/lib/win32/LICENSE.txt   SDL2's licence, from its source

enable_language(RC)
set(LIFE_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/life.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/life.rc.in life.rc @ONLY)
target_sources(life PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/life.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/life.rc APPEND PROPERTY OBJECT_DEPENDS ${LIFE_ICON})
add_custom_command(TARGET life POST_BUILD
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_imports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:life>
  VERBATIM)

# Notepad and every other Windows editor read the README with Windows' line ends.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)

set(LIFE_ZIP_NAME life-${PROJECT_VERSION}-windows-x64)
set(LIFE_ZIP ${PROJECT_BINARY_DIR}/${LIFE_ZIP_NAME}.zip)
set(life_zip_stage ${PROJECT_BINARY_DIR}/zip)
set(life_zip_folder ${life_zip_stage}/${LIFE_ZIP_NAME})
add_custom_command(OUTPUT ${LIFE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${life_zip_stage} ${LIFE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${life_zip_folder}/3rd/lib/win32
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:life> ${life_zip_folder}/life.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${life_zip_folder}/
  COMMAND ${CMAKE_COMMAND} -E copy ${LIFE_SDL2_DLL} ${life_zip_folder}/3rd/lib/win32/sdl2.dll
  COMMAND ${CMAKE_COMMAND} -E copy ${LIFE_SDL2_LICENSE} ${life_zip_folder}/3rd/lib/win32/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${life_zip_stage}
          ${CMAKE_COMMAND} -E tar cf ${LIFE_ZIP} --format=zip ${LIFE_ZIP_NAME}
  DEPENDS life sdl2 ${LIFE_SDL2_DLL} ${CMAKE_CURRENT_BINARY_DIR}/README.txt
  COMMENT "Packing ${LIFE_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${LIFE_ZIP})
