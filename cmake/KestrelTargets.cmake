# Helpers every folder uses to declare its targets with the project's defaults.
#
# Each target sees only the headers of what it links. A library publishes its own folder's
# headers (not those of folders nested in it) through an include tree of its own in the
# build folder, build/include/<target>/, whose symlinks keep the repository-relative paths
# (build/include/kestrel_engine_core/engine/core/Log.h → engine/core/Log.h), so sources
# write `#include "engine/core/Log.h"` and a target reaches a header only through a
# library it links, as CMake propagates PUBLIC include directories. Executables, tests and
# benchmarks see their own folder's headers the same way. The trees are made at configure
# time from CONFIGURE_DEPENDS globs: a header added or removed later re-runs the configure
# step and its tree follows.

set(KESTREL_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
set(KESTREL_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
# Debug and sanitizer builds link the project's libraries as shared objects, so a hundred test
# executables do not each carry a copy of every library's code and debug information.
set(KESTREL_LIBRARY_TYPE STATIC CACHE STRING "How the project's own libraries are built: STATIC or SHARED")
set_property(CACHE KESTREL_LIBRARY_TYPE PROPERTY STRINGS STATIC SHARED)

# Precompiled headers: the test executables share one of gtest, gmock, fmt and JSON, the
# libraries one of the standard, fmt and JSON headers most of them include. gcc only: clang
# refuses a header precompiled with other -D flags than the target's, and every library has
# its own _EXPORTS macro.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(_kestrel_pch_default ON)
else()
  set(_kestrel_pch_default OFF)
endif()
option(KESTREL_PCH "Build with precompiled headers (gcc)" ${_kestrel_pch_default})
set(KESTREL_TEST_PCH <gtest/gtest.h> <gmock/gmock.h> <fmt/format.h> <nlohmann/json.hpp>)
# A debug build compiles the tests' own code unoptimised: it is most of what the tests
# compile and little of what they run; the code under test keeps the preset's flags.
set(KESTREL_TEST_OPTIONS ${KESTREL_WARNINGS} $<$<CONFIG:Debug>:-O0>)
set(KESTREL_LIBRARY_PCH
  <algorithm> <cstdint> <functional> <map> <memory> <optional> <string> <string_view> <vector>
  <fmt/format.h> <nlohmann/json.hpp>)

# ccache hashes what a source includes, and cannot see the macros and time stamps a
# precompiled header carries; it caches such builds only when told to be that sloppy.
if(KESTREL_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  list(GET CMAKE_CXX_COMPILER_LAUNCHER 0 _kestrel_ccache)
  execute_process(COMMAND ${_kestrel_ccache} --get-config sloppiness
    OUTPUT_VARIABLE _kestrel_sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE " " "" _kestrel_sloppiness "${_kestrel_sloppiness}")
  list(APPEND _kestrel_sloppiness pch_defines time_macros)
  list(REMOVE_DUPLICATES _kestrel_sloppiness)
  list(JOIN _kestrel_sloppiness "," _kestrel_sloppiness)
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=${_kestrel_sloppiness}
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# The targets whose precompiled headers the others reuse: one per set of flags, since gcc
# takes a header precompiled with -fPIC only into -fPIC code and the reverse. Called once
# the dependencies are found.
function(kestrel_precompiled_headers)
  if(NOT KESTREL_PCH)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/kestrel_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "")
  endif()
  add_library(kestrel_library_pch OBJECT ${source})
  target_compile_options(kestrel_library_pch PRIVATE ${KESTREL_WARNINGS})
  # fmt's FMT_SHARED must be defined as the libraries define it.
  target_link_libraries(kestrel_library_pch PRIVATE fmt::fmt nlohmann_json::nlohmann_json)
  target_precompile_headers(kestrel_library_pch PRIVATE ${KESTREL_LIBRARY_PCH})
  if(KESTREL_LIBRARY_TYPE STREQUAL "SHARED")
    set_target_properties(kestrel_library_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  if(TARGET GTest::gmock)
    add_library(kestrel_test_pch OBJECT ${source})
    target_compile_options(kestrel_test_pch PRIVATE ${KESTREL_TEST_OPTIONS})
    target_link_libraries(kestrel_test_pch PRIVATE GTest::gmock GTest::gtest_main fmt::fmt
      nlohmann_json::nlohmann_json)
    target_precompile_headers(kestrel_test_pch PRIVATE ${KESTREL_TEST_PCH})
  endif()
endfunction()

# The headers directly in <dir> (never in a folder nested in it).
function(_kestrel_folder_headers out dir)
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.hpp ${dir}/*.inl ${dir}/*.inc)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# Makes the include tree <tree> hold exactly symlinks to the given headers at their
# repository paths. Links already right are kept, so a build running beside a configure
# never misses a header.
function(_kestrel_link_tree tree)
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${tree}/*)
  set(wanted)
  foreach(header IN LISTS ARGN)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    set(link ${tree}/${rel})
    list(APPEND wanted ${link})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} target)
      if(target STREQUAL header)
        continue()
      endif()
    endif()
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE ${link})
    file(CREATE_LINK ${header} ${link} SYMBOLIC)
  endforeach()
  if(present)
    list(REMOVE_ITEM present ${wanted})
  endif()
  if(present)
    file(REMOVE ${present})
  endif()
  file(MAKE_DIRECTORY ${tree})
endfunction()

# Runs when the folder that declared <name> is done, so a library that names its headers
# (HEADERS) has claimed them before a sibling library takes the rest of the folder.
function(_kestrel_publish_headers name dir)
  get_target_property(headers ${name} KESTREL_HEADERS)
  if(NOT headers)
    _kestrel_folder_headers(headers ${dir})
    get_directory_property(claimed KESTREL_CLAIMED_HEADERS)
    if(claimed)
      list(REMOVE_ITEM headers ${claimed})
    endif()
  endif()
  _kestrel_link_tree(${KESTREL_INCLUDE_ROOT}/${name} ${headers})
endfunction()

# kestrel_library(<name> [SOURCES ...] [DEPS ...] [HEADERS ...]) — a library of
# KESTREL_LIBRARY_TYPE, or a
# header-only (INTERFACE) one without SOURCES. It publishes HEADERS (paths relative to its
# folder), by default every header of its folder that no sibling library names.
function(kestrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;HEADERS" ${ARGN})
  set(tree ${KESTREL_INCLUDE_ROOT}/${name})
  if(ARG_SOURCES)
    add_library(${name} ${KESTREL_LIBRARY_TYPE} ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${tree})
    target_compile_options(${name} PRIVATE ${KESTREL_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(TARGET kestrel_library_pch)
      target_precompile_headers(${name} REUSE_FROM kestrel_library_pch)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${tree})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(ARG_HEADERS)
    list(TRANSFORM ARG_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_target_properties(${name} PROPERTIES KESTREL_HEADERS "${ARG_HEADERS}")
    set_property(DIRECTORY APPEND PROPERTY KESTREL_CLAIMED_HEADERS ${ARG_HEADERS})
  endif()
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL _kestrel_publish_headers [[${name}]] [[${CMAKE_CURRENT_SOURCE_DIR}]])")
endfunction()

# The include tree of the folder an executable is declared in: all of its headers,
# shared by the folder's executables.
function(kestrel_own_folder_headers target)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "folder_${rel}" key)
  set(tree ${KESTREL_INCLUDE_ROOT}/${key})
  get_directory_property(done KESTREL_FOLDER_TREE)
  if(NOT done)
    _kestrel_folder_headers(headers ${CMAKE_CURRENT_SOURCE_DIR})
    _kestrel_link_tree(${tree} ${headers})
    set_directory_properties(PROPERTIES KESTREL_FOLDER_TREE ON)
  endif()
  target_include_directories(${target} PRIVATE ${tree})
endfunction()

# kestrel_executable(<name> SOURCES ... [DEPS ...])
function(kestrel_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kestrel_own_folder_headers(${name})
  target_compile_options(${name} PRIVATE ${KESTREL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# kestrel_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s])
# One GoogleTest executable registered with CTest as a single test carrying its labels.
function(kestrel_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kestrel_own_folder_headers(${name})
  target_compile_options(${name} PRIVATE ${KESTREL_TEST_OPTIONS})
  # fmt too, so every test defines fmt's macros as the precompiled header does.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main fmt::fmt)
  if(TARGET kestrel_test_pch)
    target_precompile_headers(${name} REUSE_FROM kestrel_test_pch)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "KESTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};KESTREL_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# kestrel_bench(<name> SOURCES ... [DEPS ...]) — Google Benchmark; never part of CTest's gate.
function(kestrel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kestrel_own_folder_headers(${name})
  target_compile_options(${name} PRIVATE ${KESTREL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  # kestrel_benches builds every benchmark and nothing else (CI builds it with the release preset).
  if(NOT TARGET kestrel_benches)
    add_custom_target(kestrel_benches)
  endif()
  add_dependencies(kestrel_benches ${name})
endfunction()
