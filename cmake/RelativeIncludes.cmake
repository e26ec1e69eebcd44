# cmake -DFILES=<file holding a list of sources> -P RelativeIncludes.cmake
# Fails when a source includes a path with a "." or ".." component ("../x.h",
# "./x.h", "core/../render/x.h"): such an include could reach a folder its
# layer may not see.
file(READ "${FILES}" sources)
set(found)
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines
       REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?[.][.]?[/\">]")
  foreach(line IN LISTS lines)
    list(APPEND found "${source}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "Relative includes step around the layer check; include by the folder, "
                      "as \"core/Point.h\":\n  ${text}")
endif()
