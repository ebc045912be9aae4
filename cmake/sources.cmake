# The product's sources, shared by both builds. Object libraries, so that a static object such
# as the application object is always linked in.
file(GLOB FRAMEWORK_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/framework/*.cpp)
add_library(framework_objs OBJECT ${FRAMEWORK_SOURCES})
target_include_directories(framework_objs PUBLIC ${PROJECT_SOURCE_DIR}/framework)

file(GLOB SETUP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/setup/*.cpp ${PROJECT_SOURCE_DIR}/setup/logon_task/*.cpp)
add_library(setup_objs OBJECT ${SETUP_SOURCES})
target_include_directories(setup_objs PUBLIC ${PROJECT_SOURCE_DIR}/setup ${PROJECT_SOURCE_DIR}/framework)

file(GLOB LAUNCHER_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/launcher/*.cpp)
add_library(launcher_objs OBJECT ${LAUNCHER_SOURCES})
target_include_directories(launcher_objs PUBLIC ${PROJECT_SOURCE_DIR}/launcher)
