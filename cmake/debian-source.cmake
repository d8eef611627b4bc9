# Unpacks a Debian source package, with Debian's patches applied, into DESTINATION.
# Use: cmake -DPACKAGE=NAME -DDESTINATION=DIR -P debian-source.cmake
# It needs deb-src lines in APT's sources and dpkg-dev, whose dpkg-source does the unpacking.

set(work ${DESTINATION}.unpack)
file(REMOVE_RECURSE ${work} ${DESTINATION})
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND apt-get source -qq ${PACKAGE}
                WORKING_DIRECTORY ${work} TIMEOUT 600 COMMAND_ERROR_IS_FATAL ANY)
file(GLOB unpacked LIST_DIRECTORIES true ${work}/*/)
list(FILTER unpacked EXCLUDE REGEX "\\.(dsc|xz|gz|bz2)$")
list(LENGTH unpacked count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "apt-get source ${PACKAGE} gave ${count} folders, not one: ${unpacked}")
endif()
file(RENAME ${unpacked} ${DESTINATION})
file(REMOVE_RECURSE ${work})
