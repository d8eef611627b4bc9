# The time that every file in the packages carries, the same wherever and whenever they are
# built from the same commit, by the Reproducible Builds project's SOURCE_DATE_EPOCH
# convention: the environment's SOURCE_DATE_EPOCH, if set; else the last commit's time, when
# this project's folder is the top of a git checkout. The one place that reckons it.
#
# Included, it sets LIFE_SOURCE_DATE_EPOCH, in seconds since 1970, and where it has neither (a
# tree exported from git or unpacked from an archive) it takes the time CMake configures and
# warns. Run as a script, `cmake -P packaging/source_date_epoch.cmake`, as the scripts that make
# and check packages do, it prints the time, or fails there, saying what to do.

set(life_epoch_source ${CMAKE_CURRENT_LIST_DIR}/..)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(LIFE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  if(NOT LIFE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR
            "SOURCE_DATE_EPOCH is '${LIFE_SOURCE_DATE_EPOCH}', not a number of seconds")
  endif()
else()
  # A tree unpacked inside another project's checkout takes nothing from that one's history.
  set(LIFE_SOURCE_DATE_EPOCH "")
  execute_process(COMMAND git rev-parse --show-toplevel
                  WORKING_DIRECTORY ${life_epoch_source}
                  OUTPUT_VARIABLE life_epoch_top RESULT_VARIABLE life_epoch_status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH ${life_epoch_source} life_epoch_source)
  if(life_epoch_status EQUAL 0 AND EXISTS "${life_epoch_top}")
    file(REAL_PATH ${life_epoch_top} life_epoch_top)
  endif()
  if(life_epoch_status EQUAL 0 AND life_epoch_top STREQUAL life_epoch_source)
    execute_process(COMMAND git log -1 --format=%ct
                    WORKING_DIRECTORY ${life_epoch_source}
                    OUTPUT_VARIABLE LIFE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
  endif()
  if(NOT LIFE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(life_epoch_advice
        "${life_epoch_source} is not a git checkout: it has no commit whose time the files in \
the packages could carry. Set SOURCE_DATE_EPOCH to the time they should carry, the same for \
every build of these sources, such as the time of the commit they come from: \
SOURCE_DATE_EPOCH=$(git -C CHECKOUT log -1 --format=%ct) bash scripts/package.sh")
    if(CMAKE_SCRIPT_MODE_FILE)
      message(FATAL_ERROR "${life_epoch_advice}")
    endif()
    string(TIMESTAMP LIFE_SOURCE_DATE_EPOCH "%s" UTC)
    message(WARNING "Packages built here carry the time of this configure run, and another "
                    "build of the same sources gives other bytes. ${life_epoch_advice}")
  endif()
endif()

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${LIFE_SOURCE_DATE_EPOCH})
endif()
