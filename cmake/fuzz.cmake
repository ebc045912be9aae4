# Coverage-guided fuzz targets (libFuzzer), built by the fuzz preset alone: clang, with the
# simulation, the product objects and the targets instrumented by the preset's
# -fsanitize=fuzzer-no-link,address,undefined, and each target linked with libFuzzer's main.
#
# A target is a folder tests/fuzz/<name>/ that holds <name>.cpp (LLVMFuzzerTestOneInput) and
# corpus/ (its seed inputs), and may hold <name>.cmake, included with FUZZ_TARGET set, for
# anything more the target needs. A target whose name begins with "launcher_" is linked with
# the Launcher's objects, any other with Setup's and the framework's.
#
# Each target gives these tests, label "fuzz":
#   fuzz.<name>.corpus  every seed input once: a regression test
#   fuzz.<name>.run     the fuzzer for FUZZ_SECONDS from the seeds alone, its finds kept in
#                       <build>/fuzz/<name>/run, which fuzz.<name>.fresh empties first (what long
#                       runs found, in <build>/fuzz/<name>/corpus, would lengthen it without
#                       bound); a failing input is written to <build>/fuzz/<name>/ and the test
#                       fails
set(FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzz target runs in the test command")
set(FUZZ_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz)

add_library(fuzz_support STATIC ${FUZZ_DIR}/fuzz_input.cpp)
target_include_directories(fuzz_support PUBLIC ${FUZZ_DIR} PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(fuzz_support PUBLIC winsim)

file(GLOB fuzz_folders LIST_DIRECTORIES true CONFIGURE_DEPENDS ${FUZZ_DIR}/*)
foreach(folder ${fuzz_folders})
  get_filename_component(name ${folder} NAME)
  if(NOT EXISTS ${folder}/${name}.cpp)
    continue()
  endif()
  set(FUZZ_TARGET fuzz_${name})
  add_executable(${FUZZ_TARGET} ${folder}/${name}.cpp)
  if(name MATCHES "^launcher_")
    target_link_libraries(${FUZZ_TARGET} PRIVATE launcher_objs)
  else()
    target_link_libraries(${FUZZ_TARGET} PRIVATE setup_objs framework_objs)
  endif()
  # The targets read back the machine through the test-facing API beside winsim/include.
  target_include_directories(${FUZZ_TARGET} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${FUZZ_TARGET} PRIVATE fuzz_support)
  target_link_options(${FUZZ_TARGET} PRIVATE -fsanitize=fuzzer,address,undefined)
  if(EXISTS ${folder}/${name}.cmake)
    include(${folder}/${name}.cmake)
  endif()

  set(work ${CMAKE_BINARY_DIR}/fuzz/${name})
  add_test(NAME fuzz.${name}.corpus COMMAND ${FUZZ_TARGET} -runs=0 ${folder}/corpus)
  add_test(NAME fuzz.${name}.fresh COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}/run)
  add_test(NAME fuzz.${name}.run
           COMMAND ${FUZZ_TARGET} -max_total_time=${FUZZ_SECONDS} -print_final_stats=1 -create_missing_dirs=1
                   -artifact_prefix=${work}/ ${work}/run ${folder}/corpus)
  set_tests_properties(fuzz.${name}.fresh PROPERTIES FIXTURES_SETUP fuzz.${name}.run)
  set_tests_properties(fuzz.${name}.run PROPERTIES FIXTURES_REQUIRED fuzz.${name}.run)
  set_tests_properties(fuzz.${name}.corpus fuzz.${name}.fresh fuzz.${name}.run PROPERTIES LABELS fuzz)
  math(EXPR limit "${FUZZ_SECONDS} + 120")
  set_tests_properties(fuzz.${name}.run PROPERTIES TIMEOUT ${limit})
endforeach()
