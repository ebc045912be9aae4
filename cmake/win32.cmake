# The real build: 32-bit Windows programs for Windows XP and later, their checks, and the
# end-to-end tests under Wine.
enable_testing()
# Warnings on for everything built here: product, framework, probes and test tools.
add_compile_options(-Wall -Wextra)
include(cmake/sources.cmake)
foreach(part cmake/programs.cmake)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${part})
    include(${part})
  endif()
endforeach()
foreach(dir tests/pe tests/probes tests/e2e)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endforeach()
