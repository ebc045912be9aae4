# The real build: 32-bit Windows programs for Windows XP and later.
enable_testing()
include(cmake/sources.cmake)
# (Setup.exe, Launcher.exe, their resources and the checks of the built programs follow.)
