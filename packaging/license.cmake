# Life's licence, read from packaging/copyright: the one place where its terms and holder are
# written, in Debian's machine-readable copyright format, which the Debian package installs as
# it is. Everything else that states the licence takes it from here.
#
# Sets LIFE_COPYRIGHT, the copyright line ("Copyright 2026 life developers"), and
# LIFE_LICENSE_TEXT, the licence as plain text: that line, an empty line, then the terms.

set(life_copyright_file ${CMAKE_CURRENT_LIST_DIR}/copyright)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${life_copyright_file})
file(READ ${life_copyright_file} life_copyright)

if(NOT life_copyright MATCHES "\nCopyright: ([^\n]+)\n")
  message(FATAL_ERROR "${life_copyright_file} has no Copyright field")
endif()
set(LIFE_COPYRIGHT "Copyright ${CMAKE_MATCH_1}")

# The terms are the stand-alone License paragraph's text: the lines after its first, each
# indented by a space, with " ." standing for an empty line (the format reserves other lines
# that begin with " .").
if(NOT life_copyright MATCHES "\n\nLicense: [^\n]+\n(( [^\n]*\n)+)")
  message(FATAL_ERROR "${life_copyright_file} has no License paragraph with the licence's text")
endif()
string(REGEX REPLACE "\n \\.?" "\n" life_license_terms "\n${CMAKE_MATCH_1}")
set(LIFE_LICENSE_TEXT "${LIFE_COPYRIGHT}\n${life_license_terms}")
