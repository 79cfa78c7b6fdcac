# The registry store (DESIGN.md section 3): plain C++, no Qt.
add_library(kavo_registry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/registry/Registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry/RegTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry/FileStore.cpp)
target_include_directories(kavo_registry PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_registry PUBLIC Threads::Threads)
