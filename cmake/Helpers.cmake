# suite_add_tests(<folder-name> SOURCES a.cpp ... [LIBS x y ...] [LABELS ...])
# One GoogleTest program per folder. Its tests are registered with CTest under
# the prefix "<folder-name>.", so `ctest -R <folder-name>` runs one folder.
function(suite_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(exe ${name}_tests)
  add_executable(${exe} ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${exe} PRIVATE SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                            SUITE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${exe}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${name};${T_LABELS}" TIMEOUT 600
               # windows stay in memory even where a display is set; the
               # tests that need one start their own X server
               ENVIRONMENT "PLATFORM_HEADLESS=1")
endfunction()

# suite_add_benchmark(<name> SOURCES ... [LIBS ...]): built with the suite,
# never run by CI.
function(suite_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()

# suite_unity(<target>): unity build for a folder with many small sources.
function(suite_unity target)
  if(SUITE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# suite_add_fuzzer(<name> SOURCES ... [LIBS ...] [SEEDS <folder of seed inputs>])
# A libFuzzer target for a parser of outside input, built only in the fuzz
# build (scripts/fuzz.sh), which runs each for a bounded time starting from
# its seed inputs (a folder relative to the repository root).
if(SUITE_FUZZ AND NOT TARGET suite_fuzzers)
  add_custom_target(suite_fuzzers)
endif()
function(suite_add_fuzzer name)
  if(NOT SUITE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${F_LIBS} Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${name} PRIVATE SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(suite_fuzzers ${name})
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-seeds/${name} "${F_SEEDS}")
endfunction()
