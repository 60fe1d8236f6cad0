# The seam between the game and the host, checked over the sources.
#
#   cmake -DROOT=<source tree> -DCONSOLE_HEADERS=<list> -P check_seam.cmake
#
# The game (Global/, psx2/, bSound/, bWare/) reaches the host only through
# the headers in CONSOLE_HEADERS, the ones that stand for the console's
# services. Every other include a game file makes must be a header of the
# game itself or of the C++ standard library: the window library, libpng,
# the operating system and the rest of host/ stay below the seam. Each file
# that breaks the rule is named with the header it includes, and the check
# fails.

if(NOT ROOT OR NOT CONSOLE_HEADERS)
  message(FATAL_ERROR "usage: cmake -DROOT=<tree> -DCONSOLE_HEADERS=<list> -P check_seam.cmake")
endif()

set(game_roots Global psx2 bSound bWare)

file(STRINGS ${CONSOLE_HEADERS} list_lines)
set(console_headers "")
foreach(line IN LISTS list_lines)
  string(REGEX REPLACE "#.*$" "" line "${line}")
  string(STRIP "${line}" line)
  if(line)
    list(APPEND console_headers "${line}")
  endif()
endforeach()
if(NOT console_headers)
  message(FATAL_ERROR "seam: ${CONSOLE_HEADERS} names no header")
endif()

set(sources "")
foreach(game_root IN LISTS game_roots)
  foreach(extension IN ITEMS h hpp cpp cc c inl inc)
    file(GLOB_RECURSE found ${ROOT}/${game_root}/*.${extension})
    list(APPEND sources ${found})
  endforeach()
endforeach()
list(SORT sources)

set(faults 0)
foreach(source IN LISTS sources)
  file(RELATIVE_PATH name ${ROOT} ${source})
  get_filename_component(source_dir ${source} DIRECTORY)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(include IN LISTS includes)
    if(include MATCHES "[<\"]([^>\"]+)[>\"]")
      set(header "${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    set(problem "")
    if(include MATCHES "#[ \t]*include[ \t]*<")
      # Standard headers have bare names (<cstdint>); the compiler's own
      # sanitizer interface and intrinsics are the only others the game uses.
      if(NOT header MATCHES "^[a-z_]+$" AND NOT header MATCHES "^sanitizer/[a-z_]+\\.h$"
         AND NOT header MATCHES "^[a-z0-9]*intrin\\.h$")
        set(problem "<${header}>, a library or system header, which only host/ may include")
      endif()
    else()
      # Quoted names are given from the top of the tree; one given relative to
      # the file is brought back to that form so that it cannot slip past.
      set(path "${header}")
      if(NOT EXISTS ${ROOT}/${header} AND EXISTS ${source_dir}/${header})
        get_filename_component(absolute ${source_dir}/${header} ABSOLUTE)
        file(RELATIVE_PATH path ${ROOT} ${absolute})
      endif()
      if(path MATCHES "^host/")
        list(FIND console_headers "${path}" index)
        if(index LESS 0)
          set(problem "${path}, which is not one of the console's services")
        endif()
      elseif(NOT path MATCHES "^(Global|psx2|bSound|bWare)/")
        set(problem "\"${header}\", which is no header of the game")
      endif()
    endif()
    if(problem)
      message("seam: ${name} includes ${problem}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "seam: ${faults} include(s) cross the seam; the console's services are listed in ${CONSOLE_HEADERS}")
endif()
list(LENGTH sources checked)
message("seam: ${checked} game files include only the game, the standard library and the console's services")
