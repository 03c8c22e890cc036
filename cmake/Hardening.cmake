# Debian's usual hardening, as `dpkg-buildflags` gives it with hardening=+all:
# the checked variants of the C library's string and memory calls, a stack
# protector in every function with an array or an address taken, format
# strings that cannot be a user's text, relocations made read-only and every
# symbol bound before the program starts, and position-independent programs.
# The optimised builds only: the checked calls need the optimiser, and the
# sanitizer build (scripts/sanitize.sh) turns this off, as its own checks
# replace these. Code signing stays the last step of each program's build:
# these are compile and link flags, nothing rewrites a program once linked.
option(QLK_HARDENING "Build with Debian's hardening flags" ON)
if(QLK_HARDENING AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
                      -Werror=format-security)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
