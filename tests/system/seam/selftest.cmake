# Shows that the seam check refuses what it must and passes what it may: a
# small tree with one game file that includes a host internal, one that
# includes the window library, and one that includes only a console service
# and its own header.
#
#   cmake -DWORK=<scratch folder> -DCHECK=<check_seam.cmake> -P selftest.cmake

file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/console_headers.txt "# services\nhost/ee/ee.h\n")
file(WRITE ${WORK}/tree/Global/src/demo/Good.h "#pragma once\n")
file(WRITE ${WORK}/tree/Global/src/demo/Good.cpp
     "#include \"Global/src/demo/Good.h\"\n\n#include <cstdint>\n\n#include \"host/ee/ee.h\"\n")

function(run_check expect_failure)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK}/tree -DCONSOLE_HEADERS=${WORK}/console_headers.txt
                          -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(output "${out}${err}" PARENT_SCOPE)
  if(expect_failure AND result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree that crosses the seam:\n${out}${err}")
  elseif(NOT expect_failure AND NOT result EQUAL 0)
    message(FATAL_ERROR "the check refused a tree that keeps to the seam:\n${out}${err}")
  endif()
endfunction()

run_check(FALSE)

file(WRITE ${WORK}/tree/Global/src/demo/Bad.cpp "#include \"Global/src/demo/Good.h\"\n#include \"host/gs/GsMemory.h\"\n")
file(WRITE ${WORK}/tree/psx2/src/demo/Window.cpp "#include <SDL2/SDL.h>\n")
file(WRITE ${WORK}/tree/bWare/src/Sneaky.cpp "#include \"../../host/gs/GsMemory.h\"\n")
file(MAKE_DIRECTORY ${WORK}/tree/host/gs)
file(WRITE ${WORK}/tree/host/gs/GsMemory.h "#pragma once\n")
run_check(TRUE)
foreach(expected IN ITEMS "Global/src/demo/Bad.cpp includes host/gs/GsMemory.h"
                          "psx2/src/demo/Window.cpp includes <SDL2/SDL.h>"
                          "bWare/src/Sneaky.cpp includes host/gs/GsMemory.h")
  string(FIND "${output}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check did not say \"${expected}\":\n${output}")
  endif()
endforeach()
string(FIND "${output}" "Good.cpp" at)
if(NOT at LESS 0)
  message(FATAL_ERROR "the check named a file that keeps to the seam:\n${output}")
endif()
message("the seam check names each file and header that cross the seam")
