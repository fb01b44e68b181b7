# Compiler settings shared by every target of the suite.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Programs, shared libraries and test programs all land in one folder, so a
# program finds the libraries it loads by name beside itself.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE CI CACHE STRING "Build type" FORCE)
endif()
# CI: modest optimisation and no debug information keep the full build and
# test run short on a small machine.
set(CMAKE_CXX_FLAGS_CI "-O1 -g0" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_CI "-O1 -g0" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_CI "" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS_CI "" CACHE STRING "" FORCE)

option(SUITE_ASAN "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SUITE_TSAN "Build with ThreadSanitizer" OFF)
# Precompiled headers for the folders over the window layer. On two cores
# with a cold compiler cache they cut the compile time by about two fifths;
# on eight busy cores loading the header costs more than it saves.
option(SUITE_PCH "Precompiled headers for the folders over the window layer" OFF)
# Fuzz targets only (scripts/fuzz.sh): clang with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, over a copy of the tree whose sources are
# GBK already; only the target suite_fuzzers is built there.
option(SUITE_FUZZ "Build the fuzz targets with clang and libFuzzer" OFF)
# Unity builds: each target's sources compile in batches, one compiler run a
# batch, so the standard library, GoogleTest and the window layer's headers
# are parsed once a batch instead of once a source. On by default in the CI
# build type (CI's and the developers' builds, which share the compiler
# cache); a target opts out with UNITY_BUILD OFF, a source that clashes with
# its neighbours with SKIP_UNITY_BUILD_INCLUSION. The fuzz build batches as
# well: its 446 compiles became 109, in 994 processor-seconds instead of
# about 1,560.
if(CMAKE_BUILD_TYPE STREQUAL "CI")
  set(_suite_unity_default ON)
else()
  set(_suite_unity_default OFF)
endif()
option(SUITE_UNITY "Unity builds (sources compiled in batches)" ${_suite_unity_default})
set(SUITE_UNITY_BATCH 8 CACHE STRING "Sources in one unity batch")
if(SUITE_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${SUITE_UNITY_BATCH})
  # A batch includes its sources by their absolute paths, so __FILE__ (in
  # GoogleTest's and assert's messages) would name the checkout and a clone
  # in another folder would miss the compiler cache; it names the source
  # relative to the tree instead.
  add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
  # A test's class deriving from its file's fixture in an anonymous namespace
  # is fine in the file's own compile; included in a batch GCC warns of it
  # (clang knows no such warning).
  add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
endif()
if(SUITE_ASAN AND SUITE_TSAN)
  message(FATAL_ERROR "SUITE_ASAN and SUITE_TSAN exclude each other")
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # The compiler cache takes sources built over a precompiled header only
  # with these sloppiness settings (the header's macros and time stamps are
  # hashed with it).
  # Paths below the source tree are hashed relative to it, so that a clone in
  # another folder (CI's fresh clone, a developer's second checkout) finds
  # what this machine compiled before.
  # The fuzz build's folder lies beside its source copy, not inside it, and
  # its unity batches are generated there: the base is the folder holding
  # both, so that those paths are relative too.
  set(_suite_cache_base ${CMAKE_SOURCE_DIR})
  string(FIND "${CMAKE_BINARY_DIR}/" "${_suite_cache_base}/" _suite_inside)
  while(NOT _suite_inside EQUAL 0 AND NOT _suite_cache_base MATCHES "^/?$")
    get_filename_component(_suite_cache_base "${_suite_cache_base}" DIRECTORY)
    string(FIND "${CMAKE_BINARY_DIR}/" "${_suite_cache_base}/" _suite_inside)
  endwhile()
  if(_suite_cache_base MATCHES "^/?$")
    set(_suite_cache_base ${CMAKE_SOURCE_DIR})
  endif()
  set(launcher env CCACHE_BASEDIR=${_suite_cache_base})
  if(SUITE_PCH)
    list(APPEND launcher CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
  endif()
  list(APPEND launcher ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# Sources are UTF-8; every narrow string literal is stored as GBK bytes, as
# the suite's files and peers expect.
if(SUITE_FUZZ)
  # The fuzz build's sources are converted to GBK before clang reads them.
  add_compile_options(-Wno-invalid-source-encoding -fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # clang links the sanitizer runtime into programs only: a shared library
  # leaves its references for the program to satisfy.
  set(SUITE_NO_UNDEFINED "")
else()
  set(SUITE_NO_UNDEFINED "LINKER:--no-undefined")
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8;-fexec-charset=GBK>"
    "$<$<COMPILE_LANGUAGE:C>:-finput-charset=UTF-8;-fexec-charset=GBK>")
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  -fno-strict-aliasing)

if((SUITE_ASAN OR SUITE_TSAN) AND CMAKE_BUILD_TYPE STREQUAL "CI")
  # The sanitizers' checks make the optimiser's work at -O1 twice what it is
  # plainly (a window layer batch: 74 processor-seconds under
  # AddressSanitizer and UndefinedBehaviorSanitizer, 37 with AddressSanitizer
  # alone, 17 plain); -Og keeps every check and the tests' speed and compiles
  # that batch in 37 s, a client batch in 19 s instead of 34 (under
  # ThreadSanitizer in 9 instead of 11).
  set(CMAKE_CXX_FLAGS_CI "-Og -g0")
  set(CMAKE_C_FLAGS_CI "-Og -g0")
endif()
if(SUITE_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Programs are linked at a fixed address: a position-independent test
  # program carries the sanitizers' data with most of a million relocations,
  # which the loader applies at every start, and CTest starts the program once
  # for each test (1.2 CPU-s a start before, 0.8 after, for the messages' tests).
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
endif()
if(SUITE_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

# The sanitizer and fuzz trees link with lld where it is installed: their
# programs carry the sanitizers' code and data, and the default linker spent
# half of a warm AddressSanitizer build linking them (232 of 453
# job-seconds; the views' test program 5.0 s, 1.7 with lld, 2.4 with gold).
# -DSUITE_LLD=OFF keeps the compiler's default linker.
option(SUITE_LLD "Link the sanitizer and fuzz trees with lld where it is installed" ON)
if(SUITE_LLD AND (SUITE_ASAN OR SUITE_TSAN OR SUITE_FUZZ))
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld SUITE_HAVE_LLD)
  if(SUITE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# GCC collects its garbage each time its heap has grown by its own measure
# (a few hundred megabytes on this machine); a sanitizer batch allocates two
# gigabytes and more, and collecting took about a tenth of its compile. With
# SUITE_GCC_HEAP_MB set (megabytes, 0 leaves GCC's own), GCC collects only
# above that heap: four sanitizer batches compiled side by side took 12 %
# fewer processor-seconds with 4096 (twice over: 196 against 174, 171
# against 150), each compile using up to 1.9 GB instead of 1.2. CI sets it
# where it runs few build jobs (.ci/run); it changes no object's code.
set(SUITE_GCC_HEAP_MB 0 CACHE STRING "GCC's heap in megabytes before it collects garbage (0: GCC's own)")
if(SUITE_GCC_HEAP_MB GREATER 0)
  math(EXPR _suite_gcc_heap_kb "${SUITE_GCC_HEAP_MB} * 1024")
  add_compile_options("$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:--param=ggc-min-heapsize=${_suite_gcc_heap_kb}>"
                      "$<$<AND:$<COMPILE_LANGUAGE:C>,$<C_COMPILER_ID:GNU>>:--param=ggc-min-heapsize=${_suite_gcc_heap_kb}>")
endif()

# Every target sees the repository root, so code includes "utility/...",
# "tradeapi/..." and so on.
include_directories(${CMAKE_SOURCE_DIR})
