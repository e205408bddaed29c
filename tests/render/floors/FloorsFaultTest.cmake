# cmake -DCHECK=<render/CheckFloors.cmake> -DWORK=<scratch folder> -P FloorsFaultTest.cmake:
# a small tree with one file per case; the check must fail naming exactly the crossings.
cmake_minimum_required(VERSION 3.25)

# file | its include line | the fault the check reports, or "-" for none
set(cases
  "render/blur/Own.cpp|#include \"render/blur/DualBlurPass.h\"|-"
  "render/blur/Floor.cpp|#include \"render/framework/EffectPass.h\"|-"
  "render/screen/Anim.cpp|#include \"render/blur/DualBlur.h\"|render/screen/Anim.cpp: includes render/blur/"
  "render/finalpost/Passes.h|  #  include \"render/screen/ScreenCopy.h\"|render/finalpost/Passes.h: includes render/screen/"
  "render/masks/Family.cpp|#include \"render/showcase/BattleTestScene.h\"|render/masks/Family.cpp: includes render/showcase/"
  "render/framework/Up.h|#include \"render/lights/LightsFamily.h\"|render/framework/Up.h: includes render/lights/"
  "render/volumetric/Note.cpp|// #include \"render/shadows/BattleTestScene.h\"|-"
  "render/effects/All.cpp|#include \"render/blur/BlurFamily.h\"|-"
  "render/showcase/Scene.cpp|#include \"render/shadows/ProjShadow.h\"|-")

file(REMOVE_RECURSE ${WORK})
set(expected)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 path)
  list(GET fields 1 line)
  list(GET fields 2 fault)
  file(WRITE ${WORK}/${path} "// case\n${line}\n")
  if(NOT fault STREQUAL "-")
    list(APPEND expected "${fault}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK} RESULT_VARIABLE rc ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with crossings:\n${out}")
endif()
string(REGEX MATCHALL "render/[^ \n]+: includes render/[a-z]+/" reported "${out}")
list(SORT reported)
list(SORT expected)
if(NOT reported STREQUAL expected)
  list(JOIN expected "\n  " want)
  list(JOIN reported "\n  " got)
  message(FATAL_ERROR "expected the crossings\n  ${want}\nreported\n  ${got}\nfrom\n${out}")
endif()
