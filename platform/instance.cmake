# kavo_platform_instance: another running copy, by an flock on a per-user lock file.
add_library(kavo_platform_instance STATIC ${CMAKE_CURRENT_LIST_DIR}/instance/Instance.cpp)
target_include_directories(kavo_platform_instance PUBLIC ${CMAKE_SOURCE_DIR})
