# The fuzzing build: clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
# Every library is instrumented for coverage so the fuzzer sees inside the parsers; only
# the fuzz targets link libFuzzer's main (tests/fuzz). Warnings are gcc's business: the
# ordinary build keeps them errors.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KESTREL_FUZZ needs clang (cmake --preset fuzz)")
endif()
# The function-type check is left out: with coverage it cannot compile coroutines (clang 14).
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
list(REMOVE_ITEM KESTREL_WARNINGS -Werror)
