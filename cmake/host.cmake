# The host build: product code compiled against winsim/ and tested with GoogleTest.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# The simulated Windows. Product code sees only winsim/include (the platform headers);
# tests and the simulation itself also see winsim/machine.h and the parts beside it.
file(GLOB WINSIM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/winsim/src/*.cpp)
add_library(winsim STATIC ${WINSIM_SOURCES})
target_include_directories(winsim PUBLIC ${PROJECT_SOURCE_DIR}/winsim/include PRIVATE ${PROJECT_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(winsim PUBLIC Threads::Threads)

add_library(winsim_testapi INTERFACE)
target_include_directories(winsim_testapi INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/unit)
target_link_libraries(winsim_testapi INTERFACE winsim GTest::gtest GTest::gmock GTest::gtest_main)

include(cmake/sources.cmake)
foreach(lib framework_objs setup_objs launcher_objs)
  target_link_libraries(${lib} PUBLIC winsim)
endforeach()

# One test program per deliverable, plus the simulation's own checks. Each holds every test file
# under its folder, sub-folders included (tests/unit/setup/logon_task/, say), and a file there
# includes the folder's shared headers as the files beside them do.
function(add_unit_tests name)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/${name}/*.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests} ${ARGN})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/unit/${name})
  target_link_libraries(${name}_tests PRIVATE winsim_testapi)
  gtest_discover_tests(${name}_tests PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endfunction()

add_unit_tests(setup $<TARGET_OBJECTS:setup_objs> $<TARGET_OBJECTS:framework_objs>)
if(TARGET setup_tests)
  # Setup's tests call its routines and the framework through their own headers.
  target_include_directories(setup_tests PRIVATE ${PROJECT_SOURCE_DIR}/setup ${PROJECT_SOURCE_DIR}/framework)
endif()
add_unit_tests(launcher $<TARGET_OBJECTS:launcher_objs>)
add_unit_tests(winsim)

# Probe programs built both ways; their output must agree with Windows (under Wine).
if(EXISTS ${PROJECT_SOURCE_DIR}/tests/probes/CMakeLists.txt)
  add_subdirectory(tests/probes)
endif()
