# The layers, lowest first. A layer may include its own headers and those of
# the layers before it in this list, never those after it, and the build
# holds it to that:
# - a layer's target compiles against one directory that holds links to the
#   folders it may include and no others, so `#include "ui/uMain.h"` in
#   actions/ names a file that is not there (the include style "core/Point.h"
#   is what makes this work; a "." or ".." step anywhere in the path would
#   step around it and is refused);
# - every header of a layer is compiled alone against that directory, so a
#   header that no file of its own layer includes is held to it as well (and
#   each header includes what it uses);
# - a layer links only layers before it (checked once all targets exist), so
#   that no higher layer's directory reaches it through a link.
# Qt is linked by render/ and the layers after it only: core/ and io/ have no
# Qt include directory at all.
set(PELORIN_LAYERS core io render actions cli ui)

# The directory of links layer `layer` compiles against.
function(pelorin_layer_dir layer out)
  set(${out} "${PROJECT_BINARY_DIR}/layers/${layer}" PARENT_SCOPE)
endfunction()

foreach(layer IN LISTS PELORIN_LAYERS)
  pelorin_layer_dir(${layer} dir)
  file(MAKE_DIRECTORY "${dir}")
  foreach(seen IN LISTS PELORIN_LAYERS)
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${seen}" "${dir}/${seen}" SYMBOLIC)
    if(seen STREQUAL layer)
      break()
    endif()
  endforeach()
endforeach()

# Makes target a part of layer: it sees the layer's directory (and hands it
# on to what links it), and the layer's headers are compiled alone with the
# target's own settings. Call once per layer, for its library.
function(pelorin_layer target layer)
  if(NOT layer IN_LIST PELORIN_LAYERS)
    message(FATAL_ERROR "${target}: ${layer} is not a layer (${PELORIN_LAYERS})")
  endif()
  pelorin_layer_dir(${layer} dir)
  target_include_directories(${target} PUBLIC "${dir}")
  set_property(GLOBAL APPEND PROPERTY PELORIN_LAYER_TARGETS ${target})
  set_property(TARGET ${target} PROPERTY PELORIN_LAYER ${layer})

  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/${layer}/*.h")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${layer}/*.h" "${PROJECT_SOURCE_DIR}/${layer}/*.cpp")
  set(checks)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${header}" name)
    set(check "${PROJECT_BINARY_DIR}/layers/headers/${name}.cpp")
    file(CONFIGURE OUTPUT "${check}" CONTENT "#include \"${header}\"\n")
    list(APPEND checks "${check}")
  endforeach()
  add_library(${target}_headers OBJECT ${checks})
  target_link_libraries(${target}_headers PRIVATE ${target})
  set_target_properties(${target}_headers PROPERTIES AUTOMOC OFF)

  # Run again whenever a file of the layer changes, before the layer compiles.
  set(list "${PROJECT_BINARY_DIR}/layers/${layer}.files")
  set(stamp "${PROJECT_BINARY_DIR}/layers/${layer}.checked")
  file(CONFIGURE OUTPUT "${list}" CONTENT "${sources}")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DFILES=${list} -P "${PROJECT_SOURCE_DIR}/cmake/RelativeIncludes.cmake"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${sources} "${list}" "${PROJECT_SOURCE_DIR}/cmake/RelativeIncludes.cmake"
    COMMENT "No relative includes in ${layer}/"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_includes)
endfunction()

# Fails the configuration when a layer's target links a layer after its own.
function(pelorin_check_layer_links)
  get_property(targets GLOBAL PROPERTY PELORIN_LAYER_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(layer ${target} PELORIN_LAYER)
    list(FIND PELORIN_LAYERS ${layer} own)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(NOT TARGET "${link}")
        continue()
      endif()
      get_target_property(other ${link} PELORIN_LAYER)
      if(other)
        list(FIND PELORIN_LAYERS ${other} theirs)
        if(theirs GREATER own)
          message(FATAL_ERROR "${target} (layer ${layer}) links ${link} (layer ${other}): "
                              "a layer links only the layers before it")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
