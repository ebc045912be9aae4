# The two deliverables, Setup.exe and Launcher.exe: 32-bit GUI programs with a Unicode entry
# that load on Windows XP (subsystem and OS version 5.01), are terminal-server aware (no
# compatibility shims under Remote Desktop sessions) and need no DLL that Windows does not
# carry. The compiler's C and C++ run-time is linked in statically; the win32 thread model of
# the toolchain keeps libwinpthread out.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The icons are drawn by our own script, so the tree holds no image files.
set(PROGRAM_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(PROGRAM_ICONS ${PROGRAM_ICON_DIR}/setup.ico ${PROGRAM_ICON_DIR}/launcher.ico)
add_custom_command(
  OUTPUT ${PROGRAM_ICONS}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make_icons.py ${PROGRAM_ICON_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_icons.py
  COMMENT "Drawing the program icons")
add_custom_target(program_icons DEPENDS ${PROGRAM_ICONS})

set(PROGRAM_LINK_OPTIONS
  -municode -mwindows -static
  -Wl,--subsystem,windows:5.01
  -Wl,--major-os-version,5 -Wl,--minor-os-version,1
  -Wl,--dynamicbase -Wl,--nxcompat -Wl,--tsaware
  $<$<CONFIG:MinSizeRel,Release>:-s>)

# add_program(<target> <resource script> <icon> <object libraries...>)
function(add_program target rc icon)
  get_filename_component(rc_dir ${rc} DIRECTORY)
  add_executable(${target} WIN32 ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${PROGRAM_ICON_DIR}/${icon})
  target_include_directories(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:RC>:${rc_dir}> $<$<COMPILE_LANGUAGE:RC>:${PROGRAM_ICON_DIR}>)
  add_dependencies(${target} program_icons)
  # Windows' own import libraries; the linker names in the program only the DLLs it uses.
  target_link_libraries(${target} PRIVATE ${ARGN}
    shlwapi psapi ole32 oleaut32 uuid shell32 advapi32 user32 kernel32)
  target_link_options(${target} PRIVATE ${PROGRAM_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target})
endfunction()

add_program(Setup ${PROJECT_SOURCE_DIR}/setup/res/setup.rc setup.ico framework_objs setup_objs)

add_program(Launcher ${PROJECT_SOURCE_DIR}/launcher/res/launcher.rc launcher.ico launcher_objs)
