# The two deliverables, Setup.exe and Launcher.exe: 32-bit GUI programs with a Unicode entry
# that load on Windows XP (subsystem and OS version 5.01), are terminal-server aware (no
# compatibility shims under Remote Desktop sessions) and need no DLL that Windows does not
# carry. The compiler's C and C++ run-time is linked in statically; the win32 thread model of
# the toolchain keeps libwinpthread out.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The icons are drawn by our own script, so the tree holds no image files.
set(PROGRAM_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
# Setup's icon file; the Launcher's images, carried once, and the directory of its two groups.
set(PROGRAM_ICONS ${PROGRAM_ICON_DIR}/setup.ico ${PROGRAM_ICON_DIR}/launcher-group.bin)
foreach(image RANGE 1 8)
  list(APPEND PROGRAM_ICONS ${PROGRAM_ICON_DIR}/launcher-${image}.bin)
endforeach()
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

add_program(Launcher ${PROJECT_SOURCE_DIR}/launcher/res/launcher.rc launcher-group.bin launcher_objs)

# ---- Lean programs ----
# The programs carry no code they never run; nothing here changes what they do.
# --gc-sections drops every section that nothing refers to.
# libstdc++'s default terminate handler is its verbose one: it names the uncaught exception,
# demangled, on the standard error (which a GUI program does not have) and then calls abort().
# Its demangler brings the C library's ISO printf along: some 78 KB in all. libstdc++'s own
# terminate code refers to the handler by name, so neither std::set_terminate nor a compiler
# option keeps it out; defining the name as abort() does: the linker then never loads the
# handler, and an uncaught exception still ends in abort(), as it did.
set(LEAN_LINK_OPTIONS
  -Wl,--gc-sections
  -Wl,--defsym,__ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort)
foreach(program Setup Launcher)
  target_link_options(${program} PRIVATE ${LEAN_LINK_OPTIONS})
endforeach()
