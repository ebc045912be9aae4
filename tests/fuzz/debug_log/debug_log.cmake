# The debug-log target fuzzes every format Setup logs with: they are collected from Setup's
# sources into log_formats.inc whenever a source changes.
set(generated ${CMAKE_BINARY_DIR}/generated/debug_log)
add_custom_command(
  OUTPUT ${generated}/log_formats.inc
  COMMAND ${CMAKE_COMMAND} -DSETUP_DIR=${PROJECT_SOURCE_DIR}/setup -DOUTPUT=${generated}/log_formats.inc
          -P ${CMAKE_CURRENT_LIST_DIR}/collect_formats.cmake
  DEPENDS ${SETUP_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/collect_formats.cmake
  COMMENT "Collecting Setup's log formats")
target_sources(${FUZZ_TARGET} PRIVATE ${generated}/log_formats.inc)
target_include_directories(${FUZZ_TARGET} PRIVATE ${generated})
