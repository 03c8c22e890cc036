find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
set(CMAKE_AUTOMOC ON)

find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL 3 REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# The main window's hints to an X11 window manager.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

# zint ships no CMake configuration.
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY zint REQUIRED)
add_library(zint::zint UNKNOWN IMPORTED)
set_target_properties(zint::zint PROPERTIES IMPORTED_LOCATION ${ZINT_LIBRARY}
                                            INTERFACE_INCLUDE_DIRECTORIES ${ZINT_INCLUDE_DIR})

if(QLK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  find_package(ZXing 1.4 REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(QLK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
