# The time that every file in the packages carries, the same wherever and whenever they are
# built from the same commit, by the Reproducible Builds project's SOURCE_DATE_EPOCH
# convention.
#
# Sets LIFE_SOURCE_DATE_EPOCH, in seconds since 1970: the environment's SOURCE_DATE_EPOCH when
# CMake configures, if set; else the last commit's time; else, outside a git checkout, the time
# CMake configures.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(LIFE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  if(NOT LIFE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR
            "SOURCE_DATE_EPOCH is '${LIFE_SOURCE_DATE_EPOCH}', not a number of seconds")
  endif()
else()
  execute_process(COMMAND git log -1 --format=%ct
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE LIFE_SOURCE_DATE_EPOCH RESULT_VARIABLE life_git_status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT life_git_status EQUAL 0 OR NOT LIFE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP LIFE_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
