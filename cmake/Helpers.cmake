# suite_test_paths: where test programs, benchmarks and their helpers find
# the repository and the build folder, at run time. Compiling the two folders
# in would make every test object differ between checkouts, so a clone in
# another folder would miss the compiler cache for all of them.
# It also makes the tests' private temporary folders (temp_folder.h), starts
# their private X servers, which end with the program that started them
# (x_server_start.h), ends them without leaving their sockets
# (x_server_end.h), and makes the environment of the programs they start
# (child_environment.h).
add_library(suite_test_paths STATIC ${CMAKE_SOURCE_DIR}/platform/base/tests/suite_paths.cpp
                                    ${CMAKE_SOURCE_DIR}/platform/base/tests/temp_folder.cpp
                                    ${CMAKE_SOURCE_DIR}/platform/base/tests/x_server_start.cpp
                                    ${CMAKE_SOURCE_DIR}/platform/base/tests/x_server_end.cpp
                                    ${CMAKE_SOURCE_DIR}/platform/base/tests/child_environment.cpp)

# suite_test_runtime: linked whole into every test program, benchmark and
# fuzz target; one started without XDG_RUNTIME_DIR (by hand) makes a runtime
# folder of its own and removes it at its end, so that the lock files of the
# profiles and named mutexes it uses do not stay in /tmp. Its user
# configuration (the registry) lies inside the runtime folder, never the
# user's own, and so does the registry's machine part, never beside the
# program in the bin/ folder that all test programs share.
add_library(suite_test_runtime OBJECT ${CMAKE_SOURCE_DIR}/platform/base/tests/suite_runtime.cpp)

# Under CTest the whole run shares one runtime folder in the build folder, as
# the programs of a user's session share theirs (their lock files must meet
# for the locks to hold between the tests running at once). The folder is
# made before the first test and removed after the last, whichever tests
# the run selects.
set(SUITE_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
function(suite_add_test_runtime_fixture)
  add_test(NAME suite.runtime.make COMMAND ${CMAKE_COMMAND} -E make_directory ${SUITE_TEST_RUNTIME_DIR})
  add_test(NAME suite.runtime.remove COMMAND ${CMAKE_COMMAND} -E rm -rf ${SUITE_TEST_RUNTIME_DIR})
  set_tests_properties(suite.runtime.make PROPERTIES FIXTURES_SETUP suite_runtime)
  set_tests_properties(suite.runtime.remove PROPERTIES FIXTURES_CLEANUP suite_runtime)
endfunction()

# suite_add_tests(<folder-name> SOURCES a.cpp ... [LIBS x y ...] [LABELS ...])
# One GoogleTest program per folder. Its tests are registered with CTest under
# the prefix "<folder-name>.", so `ctest -R <folder-name>` runs one folder.
function(suite_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(exe ${name}_tests)
  add_executable(${exe} ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE ${T_LIBS} suite_test_runtime suite_test_paths GTest::gtest GTest::gtest_main
                                       GTest::gmock Threads::Threads)
  if(SUITE_ASAN)
    # Under the sanitizers a test source costs two to three times its plain
    # compile, most of it optimising GoogleTest's expanded macros; unoptimised
    # the sanitizers still check every access and operation (the code under
    # test keeps the build type's optimisation), and the market program's
    # views and the client's shell and panels compiled in half the time.
    # Their memory accesses are checked through the runtime's calls instead
    # of inline code: every access is still checked, the code under test
    # keeps the inline checks, and a test batch compiles in about an eighth
    # less (five batches compiled side by side each way: 9 to 17 % less, the
    # client foundation's 27.5 processor-seconds against 22.7).
    target_compile_options(${exe} PRIVATE -O0
                           $<$<CXX_COMPILER_ID:GNU>:--param=asan-instrumentation-with-call-threshold=0>)
  endif()
  gtest_discover_tests(${exe}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${name};${T_LABELS}" TIMEOUT 600
               # the run's runtime folder, made before the first test
               FIXTURES_REQUIRED suite_runtime
               # windows stay in memory even where a display is set; the
               # tests that need one start their own X server
               # the folders the tests read (platform/base/tests/suite_paths.h),
               # the run's runtime folder and, inside it, the run's own user
               # configuration (the registry), so that the user's stays as it
               # was, and the registry's folder there for both its parts
               ENVIRONMENT "PLATFORM_HEADLESS=1;SUITE_SOURCE_DIR=${CMAKE_SOURCE_DIR};SUITE_BINARY_DIR=${CMAKE_BINARY_DIR};XDG_RUNTIME_DIR=${SUITE_TEST_RUNTIME_DIR};XDG_CONFIG_HOME=${SUITE_TEST_RUNTIME_DIR}/config;PLATFORM_REGISTRY_DIR=${SUITE_TEST_RUNTIME_DIR}/config/BullionSuite")
endfunction()

# suite_add_benchmark(<name> SOURCES ... [LIBS ...]): built with the suite,
# never run by CI.
function(suite_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} suite_test_runtime suite_test_paths benchmark::benchmark
                                        benchmark::benchmark_main Threads::Threads)
  if(SUITE_ASAN)
    # The sanitizer tree compiles them only to keep them building (their
    # figures mean nothing there): unoptimised, as the test programs' own
    # sources, in about half the time.
    target_compile_options(${name} PRIVATE -O0
                           $<$<CXX_COMPILER_ID:GNU>:--param=asan-instrumentation-with-call-threshold=0>)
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
  target_link_libraries(${name} PRIVATE ${F_LIBS} suite_test_runtime suite_test_paths Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(suite_fuzzers ${name})
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-seeds/${name} "${F_SEEDS}")
endfunction()

# suite_pch_over_layer(<folders...>): after every folder is added, gives each
# C++ target of the folders that links the MFC layer (directly or through
# another library) a precompiled header of the layer's large headers and the
# standard library parts most sources use; test programs add GoogleTest.
# Parsing those headers is about a third of a source's compile time.
function(_suite_reaches_mfc target out)
  get_property(known GLOBAL PROPERTY _suite_mfc_${target} SET)
  if(known)
    get_property(value GLOBAL PROPERTY _suite_mfc_${target})
    set(${out} ${value} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _suite_mfc_${target} FALSE)
  set(value FALSE)
  if(target STREQUAL "platform_mfc")
    set(value TRUE)
  elseif(TARGET ${target})
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      if(lib AND TARGET ${lib})
        _suite_reaches_mfc(${lib} reached)
        if(reached)
          set(value TRUE)
          break()
        endif()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY _suite_mfc_${target} ${value})
  set(${out} ${value} PARENT_SCOPE)
endfunction()

function(suite_pch_over_layer)
  if(NOT SUITE_PCH OR SUITE_FUZZ)
    return()
  endif()
  foreach(folder IN LISTS ARGN)
    if(folder MATCHES "^platform/" OR NOT EXISTS "${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt")
      continue()
    endif()
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      if(NOT sources MATCHES "\\.cpp")
        continue()
      endif()
      _suite_reaches_mfc(${target} reached)
      if(NOT reached)
        continue()
      endif()
      set(headers <string> <vector> <map> <functional> <algorithm> <memory> <afxwin.h> <afxcmn.h>)
      get_target_property(libs ${target} LINK_LIBRARIES)
      if(libs MATCHES "GTest::")
        list(APPEND headers <gtest/gtest.h>)
      endif()
      target_precompile_headers(${target} PRIVATE ${headers})
    endforeach()
  endforeach()
endfunction()

# suite_unity_skip(<folder> <sources...>): the sources, compiled by targets of
# the folder (paths relative to it), stay out of the folder's unity batches
# (cmake/UnityOptOuts.cmake lists them).
function(suite_unity_skip folder)
  if(NOT SUITE_UNITY OR NOT EXISTS "${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt")
    return()
  endif()
  set(files "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${CMAKE_SOURCE_DIR}/${folder}/${source}" ABSOLUTE)
    list(APPEND files "${path}")
  endforeach()
  set_source_files_properties(${files} DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}" PROPERTIES
                              SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# suite_add_setting_file(<target> <file> <generator sources...>)
# A file the program ships in its folder's Setting, written at build time by
# a small generator (the sources, a program taking the file to write): the
# generator is <target> with dashes for underscores, and <target> builds the
# file, with every build. The generator ends with WriteGeneratedFile of
# cmake/tools/GeneratedFile.h.
function(suite_add_setting_file target file)
  string(REPLACE "_" "-" generator ${target})
  add_executable(${generator} ${ARGN})
  set(output ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Setting/${file})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Setting
    COMMAND ${generator} ${output}
    DEPENDS ${generator}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
