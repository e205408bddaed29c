# cmake -DROOT=<repository> -P render/CheckFloors.cmake: fails naming every include under
# ROOT/render that crosses a floor (RenderFloors.cmake has the rule).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RenderFloors.cmake)
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "CheckFloors.cmake: pass -DROOT=<repository>")
endif()
kestrel_render_include_faults(${ROOT} faults)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "render/ floors crossed (a family stands only on render/framework):\n  ${text}")
endif()
