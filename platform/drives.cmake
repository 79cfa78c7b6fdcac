# kavo_platform_drives: drive kind with GIO's view of removable drives, on top of
# the core's mountinfo and sysfs answer.
add_library(kavo_platform_drives STATIC ${CMAKE_CURRENT_LIST_DIR}/drives/Drives.cpp)
target_include_directories(kavo_platform_drives PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_platform_drives PUBLIC kavo_platform_core PRIVATE PkgConfig::GIO)
