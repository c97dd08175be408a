# Project-wide compile settings and helper functions.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-Wall -Wextra)
# g++ 12 reports false -Wrestrict and -Wfree-nonheap-object findings inside libstdc++'s string
# and vector code once inlined at -O2 and above (GCC bugs 105329, 105651).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict -Wno-free-nonheap-object)
endif()
if(TW4800_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# With libFuzzer every library of the tree carries the coverage instrumentation, so the fuzzer
# sees the code under test and not only its harness; the fuzz targets add the driver itself.
option(TW4800_LIBFUZZER "Build fuzz targets with libFuzzer (clang only)" OFF)
if(TW4800_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TW4800_LIBFUZZER needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
  # One line per fuzz target, its name and its seed folder (tab apart), for scripts/fuzz.sh.
  set(TW4800_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzz-targets.txt)
  file(WRITE ${TW4800_FUZZ_LIST} "")
endif()

# Output folders. The application folder bin/ holds what an installation holds: the shared
# libraries, the programs that tw_deliverable names (TW4800Setup, tw4800-install, TW4800/emulator)
# and the working folders. Tests go to tests/, benchmarks to bench/, fuzz targets to fuzz/, and
# every other program (generators, renderers) to tools/.
set(TW4800_APP_DIR ${CMAKE_BINARY_DIR}/bin)
set(TW4800_TESTS_DIR ${CMAKE_BINARY_DIR}/tests)
set(TW4800_BENCH_DIR ${CMAKE_BINARY_DIR}/bench)
set(TW4800_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(TW4800_TOOLS_DIR ${CMAKE_BINARY_DIR}/tools)

# tw_deliverable(target [FOLDER sub]): a program of the installation, in the application folder
# (or the given sub-folder of it: `tw_deliverable(emulator FOLDER TW4800)`).
function(tw_deliverable target)
  cmake_parse_arguments(D "" "FOLDER" "" ${ARGN})
  set(dir ${TW4800_APP_DIR})
  if(D_FOLDER)
    set(dir ${TW4800_APP_DIR}/${D_FOLDER})
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
endfunction()

# tw_add_test(name SOURCES ... LIBS ... [ENV k=v ...])
# A GoogleTest executable whose cases are registered with CTest one by one.
function(tw_add_test name)
  if(NOT TW4800_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TW4800_TESTS_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(props "")
  if(T_ENV)
    set(props PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${props})
endfunction()

# tw_add_benchmark(name SOURCES ... LIBS ...): a Google Benchmark program (not run by CTest).
function(tw_add_benchmark name)
  if(NOT TW4800_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TW4800_BENCH_DIR})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# tw_add_fuzz_target(name SOURCES ... LIBS ... [SEEDS dir] [RUNS n])
# The sources define LLVMFuzzerTestOneInput. With clang and TW4800_LIBFUZZER the target is a
# libFuzzer binary; otherwise it links our small driver, which replays the seeds and then runs
# a fixed number of deterministic mutations of them. CTest runs it briefly either way.
function(tw_add_fuzz_target name)
  if(NOT TW4800_TESTS)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TW4800_FUZZ_DIR})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(TW4800_LIBFUZZER)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # libFuzzer adds what it finds to its first corpus folder: one in the build tree, so the
    # committed seeds stay as they are.
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    file(MAKE_DIRECTORY ${corpus})
    set(run_args -runs=${F_RUNS} ${corpus})
    file(APPEND ${TW4800_FUZZ_LIST} "${name}\t${F_SEEDS}\n")
    # The seeds must reach instrumented code of the libraries, not only the harness.
    if(F_SEEDS)
      add_test(NAME fuzz.${name}.coverage
               COMMAND ${CMAKE_COMMAND} -DTARGET=$<TARGET_FILE:${name}> -DSEEDS=${F_SEEDS}
                       "-DHARNESS=${F_SOURCES}" -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/FuzzCoverage.cmake)
      set_tests_properties(fuzz.${name}.coverage PROPERTIES TIMEOUT 300 LABELS fuzz)
    endif()
  else()
    target_link_libraries(${name} PRIVATE tw4800_fuzz_driver)
    set(run_args --runs=${F_RUNS})
  endif()
  if(F_SEEDS)
    list(APPEND run_args ${F_SEEDS})
  endif()
  add_test(NAME fuzz.${name} COMMAND ${name} ${run_args})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
endfunction()
