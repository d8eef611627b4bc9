# How the Windows program's zip and the web site's zip are packed (windows/windows.cmake,
# web/web.cmake): by zip.sh, with every file's time the packages' time (source_date_epoch.cmake),
# so that the same files give the same zip.
#
# Sets LIFE_ZIP_COMMAND, the command before ZIP FOLDER, and LIFE_ZIP_SCRIPT, for DEPENDS.

include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
set(LIFE_ZIP_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/zip.sh)
set(LIFE_ZIP_COMMAND bash ${LIFE_ZIP_SCRIPT} ${LIFE_SOURCE_DATE_EPOCH})
