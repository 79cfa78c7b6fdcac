# TEmail over the run-time-loaded Simple MAPI library.
add_library(kavo_email STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Email.h
  ${CMAKE_CURRENT_LIST_DIR}/Email.cpp)
target_include_directories(kavo_email PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_email PUBLIC kavo_component kavo_settings kavo_platform_core Qt6::Core)
