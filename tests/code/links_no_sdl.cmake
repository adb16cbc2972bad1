# Fails when anything in LINKS (a target's link closure, separated by |) matches FORBIDDEN (a
# regular expression, "SDL" unless given), or when PROGRAM, or a library it loads, does. WHAT
# names what is checked in the messages.
#   cmake -DLINKS=a|b|c -DPROGRAM=path [-DFORBIDDEN=regex] [-DWHAT=name] -P links_no_sdl.cmake
if(NOT FORBIDDEN)
  set(FORBIDDEN "SDL")
endif()
if(NOT WHAT)
  set(WHAT "the forms model")
endif()
string(REPLACE "|" ";" links "${LINKS}")
set(found "")
foreach(item IN LISTS links)
  if(item MATCHES "${FORBIDDEN}")
    list(APPEND found "${item}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${WHAT} links ${found}: it must not need them")
endif()

file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PROGRAM}"
     RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(lib IN LISTS resolved unresolved)
  get_filename_component(name "${lib}" NAME)
  if(name MATCHES "${FORBIDDEN}")
    list(APPEND found "${name}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${PROGRAM} (${WHAT}) loads ${found}")
endif()
list(LENGTH resolved count)
message(STATUS "${WHAT} links ${LINKS}; ${PROGRAM} loads ${count} libraries, none matching ${FORBIDDEN}")
