# The registry store (DESIGN.md section 3): no Qt; the classes root is the
# desktop's associations through GIO.
add_library(kavo_registry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/registry/Registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry/RegTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry/FileStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry/DesktopClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry/DesktopEntry.cpp)
target_include_directories(kavo_registry PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_registry PUBLIC Threads::Threads kavo_platform_core PRIVATE PkgConfig::GIO)
