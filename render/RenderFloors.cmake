# The two floors of render/: framework/ below, the effect families side by side above it.
# A family includes and links only its own folder and the framework, never another
# family; the framework stands on no family. effects/ and showcase/ stand above the
# families and may use them all. Used at configure time (links) by render/CMakeLists.txt
# and in script mode (includes) by CheckFloors.cmake.

set(KESTREL_RENDER_FAMILIES lights blur volumetric masks shadows screen components finalpost)

# Every `#include "render/<folder>/..."` under <root>/render that crosses a floor, one
# "<file>: includes render/<folder>/" a fault, into <out>.
function(kestrel_render_include_faults root out)
  set(faults)
  foreach(folder framework ${KESTREL_RENDER_FAMILIES})
    file(GLOB_RECURSE sources RELATIVE ${root} ${root}/render/${folder}/*.h ${root}/render/${folder}/*.cpp)
    list(SORT sources)
    foreach(source IN LISTS sources)
      file(STRINGS ${root}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"render/[^/\"]+/")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"render/([^/\"]+)/.*$" "\\1" used "${line}")
        if(NOT used STREQUAL folder AND (folder STREQUAL "framework" OR NOT used STREQUAL "framework"))
          list(APPEND faults "${source}: includes render/${used}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# Every render library a family's (or the framework's) library links that crosses a
# floor, into <out>.
function(kestrel_render_link_faults out)
  set(faults)
  foreach(folder framework ${KESTREL_RENDER_FAMILIES})
    set(target kestrel_render_${folder})
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(link MATCHES "^kestrel_render_(.+)$")
        set(used ${CMAKE_MATCH_1})
        if(NOT used STREQUAL folder AND (folder STREQUAL "framework" OR NOT used STREQUAL "framework"))
          list(APPEND faults "${target} links ${link}")
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES faults)
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()
