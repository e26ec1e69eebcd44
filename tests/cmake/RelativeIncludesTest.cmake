# cmake -DSCRIPT=<cmake/RelativeIncludes.cmake> -DWORK=<scratch dir> -P RelativeIncludesTest.cmake
# Runs the include check on one-line sources and fails unless it refuses
# exactly the lines it must.
# Each case: expected outcome; the include line; the fault the row guards.
set(cases
  "refused|#include \"../render/Colors.h\"|a leading parent step reached another folder"
  "refused|#include \"./Point.h\"|a leading current-folder step was taken as a folder name"
  "refused|#include \"core/../render/Colors.h\"|a parent step inside the path reached render/ from core/"
  "refused|#include \"core/./Point.h\"|a current-folder step inside the path went unseen"
  "refused|#include \"core/sub/..\"|a parent step at the end of the path went unseen"
  "refused|  #  include <../render/Colors.h>|spaces or angle brackets hid the step"
  "accepted|#include \"core/Point.h\"|a plain include by the folder was refused"
  "accepted|#include \"core/a..b.h\"|dots inside a file name were taken for a step"
  "accepted|#include \"core/.hidden.h\"|a file name starting with a dot was taken for a step"
  "accepted|#include <vector>|a system header was refused"
  "accepted|// #include \"../x.h\" in a comment|a commented-out include was refused")
file(MAKE_DIRECTORY "${WORK}")
set(failures)
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 expected)
  list(GET fields 1 line)
  list(GET fields 2 fault)
  math(EXPR n "${n} + 1")
  file(WRITE "${WORK}/case${n}.cpp" "${line}\n")
  file(WRITE "${WORK}/case${n}.files" "${WORK}/case${n}.cpp")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DFILES=${WORK}/case${n}.files -P "${SCRIPT}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(outcome accepted)
  else()
    set(outcome refused)
  endif()
  if(NOT outcome STREQUAL expected)
    list(APPEND failures "${line}: ${outcome}, expected ${expected} (${fault})")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The include check judged wrongly:\n  ${text}")
endif()
