# Run by CPack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): the
# Debian package lists no folder that every Debian system has, so that dpkg
# never counts it among their owners, nor removes one of them with it (see
# leave_standard_folders.py).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    execute_process(COMMAND ${CPACK_QLK_PYTHON} ${CPACK_QLK_LEAVE_STANDARD_FOLDERS} ${package}
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${package}: the standard folders could not be taken out of it")
    endif()
  endif()
endforeach()
