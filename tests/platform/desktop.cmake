add_library(kavo_desktop_sandbox STATIC ${CMAKE_CURRENT_LIST_DIR}/DesktopSandbox.cpp)
target_link_libraries(kavo_desktop_sandbox PUBLIC kavo_test_support)

kavo_add_test(platform_desktop_test QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopTest.cpp
  LIBS kavo_desktop_sandbox kavo_platform_launch kavo_platform_trash kavo_platform_properties
       kavo_platform_drives kavo_framework)

kavo_add_test(platform_instance_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstanceTest.cpp
  LIBS kavo_platform_instance)
