# kavo_shellops: TFileOperator, TGetAppInst and the shell routines over the
# platform layer.
add_library(kavo_shellops STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FileOperator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileOperation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GetAppInst.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellRoutines.cpp)
target_include_directories(kavo_shellops PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_shellops PUBLIC kavo_component kavo_framework kavo_platform_core
  kavo_platform_drives kavo_platform_launch kavo_platform_trash kavo_platform_instance
  kavo_platform_properties Qt6::Widgets)
