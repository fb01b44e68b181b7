# TA-Lib, the C library of technical indicators, as the benchmark's outside
# anchor. Its C sources ship in the npm package `talib`; the package is
# fetched once into this build folder and the functions the benchmark calls
# (with the averages MA can choose) are compiled with the optimisation of
# the library's own build. Without npm, or when the package cannot be had,
# the benchmark is built without it and its TA-Lib cases say so.
set(FORMULARY_TALIB_VERSION 2.0.5)
# The package's digest: a download that differs is not built.
set(FORMULARY_TALIB_SHA256 b73e2a382d0937e7a9e889c6e1285d811747b3a78365f325493889cb7b302cde)
set(talib_dir ${CMAKE_CURRENT_BINARY_DIR}/talib)
set(talib_lib ${talib_dir}/package/src/lib)
find_program(NPM_EXECUTABLE npm)
if(NOT EXISTS ${talib_lib}/include/ta_libc.h)
  if(NPM_EXECUTABLE)
    file(MAKE_DIRECTORY ${talib_dir})
    execute_process(
      COMMAND ${NPM_EXECUTABLE} pack talib@${FORMULARY_TALIB_VERSION} --pack-destination ${talib_dir}
      WORKING_DIRECTORY ${talib_dir}
      RESULT_VARIABLE talib_packed
      OUTPUT_QUIET ERROR_QUIET
      TIMEOUT 60)
    set(talib_package ${talib_dir}/talib-${FORMULARY_TALIB_VERSION}.tgz)
    set(talib_digest "")
    if(talib_packed EQUAL 0 AND EXISTS ${talib_package})
      file(SHA256 ${talib_package} talib_digest)
    endif()
    if(talib_packed EQUAL 0 AND NOT talib_digest STREQUAL FORMULARY_TALIB_SHA256)
      message(STATUS "formulary_engine_bench: the npm package talib is not the one expected (SHA-256 ${talib_digest})")
      file(REMOVE ${talib_package})
    elseif(talib_packed EQUAL 0)
      execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf talib-${FORMULARY_TALIB_VERSION}.tgz
                      WORKING_DIRECTORY ${talib_dir} RESULT_VARIABLE talib_unpacked)
    endif()
  endif()
endif()
if(NOT EXISTS ${talib_lib}/include/ta_libc.h)
  if(NOT NPM_EXECUTABLE)
    message(STATUS "formulary_engine_bench: npm not found, so no TA-Lib comparison")
  else()
    message(STATUS "formulary_engine_bench: the npm package talib could not be had, so no TA-Lib comparison")
  endif()
  return()
endif()
set(talib_sources ${talib_lib}/src/ta_common/ta_global.c ${talib_lib}/src/ta_common/ta_retcode.c
                  ${talib_lib}/src/ta_common/ta_version.c)
foreach(function MA SMA EMA WMA DEMA TEMA TRIMA KAMA MAMA T3 MACD BBANDS STDDEV VAR RSI utility)
  list(APPEND talib_sources ${talib_lib}/src/ta_func/ta_${function}.c)
endforeach()
add_library(formulary_talib STATIC EXCLUDE_FROM_ALL ${talib_sources})
target_include_directories(formulary_talib SYSTEM PUBLIC ${talib_lib}/include
                           PRIVATE ${talib_lib}/src/ta_common ${talib_lib}/src/ta_func)
target_compile_options(formulary_talib PRIVATE -O2 -w)
target_link_libraries(formulary_talib PUBLIC m)
target_link_libraries(formulary_engine_bench PRIVATE formulary_talib)
target_compile_definitions(formulary_engine_bench PRIVATE HAVE_TALIB)
message(STATUS "formulary_engine_bench: timed beside TA-Lib ${FORMULARY_TALIB_VERSION}")
