# qlk_copy_program_files(<target> <program folder> <source root> <folder>...)
#
# Copies every file of the given folders (relative to <source root>) into the
# build's program folder, the folder where <target>'s executable is made: one
# build rule per file, so a file is copied again exactly when it changed, and
# the glob notices a file that appears later. The folders are also installed
# into the installation's program folder. A missing or empty folder stops the
# configuration: a program without its templates or images is no program.
function(qlk_copy_program_files target destination root)
  set(copies)
  foreach(folder IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${root}/${folder})
      message(FATAL_ERROR "The program folder needs ${root}/${folder}, which is missing")
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${root} ${root}/${folder}/*)
    if(NOT files)
      message(FATAL_ERROR "${root}/${folder} holds no file")
    endif()
    foreach(file IN LISTS files)
      add_custom_command(OUTPUT ${destination}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${root}/${file} ${destination}/${file}
        DEPENDS ${root}/${file}
        COMMENT "Copying ${file}"
        VERBATIM)
      list(APPEND copies ${destination}/${file})
    endforeach()
    install(DIRECTORY ${root}/${folder} DESTINATION .
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
            DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  add_custom_target(${target}_program_files ALL DEPENDS ${copies})
  add_dependencies(${target} ${target}_program_files)
endfunction()
