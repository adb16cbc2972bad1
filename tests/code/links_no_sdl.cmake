# Fails when anything in LINKS (a target's link closure, separated by |) is SDL, or when
# PROGRAM, or a library it loads, is an SDL library.
#   cmake -DLINKS=a|b|c -DPROGRAM=path -P links_no_sdl.cmake
string(REPLACE "|" ";" links "${LINKS}")
set(sdl "")
foreach(item IN LISTS links)
  if(item MATCHES "SDL")
    list(APPEND sdl "${item}")
  endif()
endforeach()
if(sdl)
  message(FATAL_ERROR "the target links ${sdl}: it must not need SDL")
endif()

file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PROGRAM}"
     RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(lib IN LISTS resolved unresolved)
  get_filename_component(name "${lib}" NAME)
  if(name MATCHES "SDL")
    list(APPEND sdl "${name}")
  endif()
endforeach()
if(sdl)
  message(FATAL_ERROR "${PROGRAM}, which must need no SDL, loads ${sdl}")
endif()
list(LENGTH resolved count)
message(STATUS "the target links ${LINKS}; ${PROGRAM} loads ${count} libraries, none of them SDL")
