# kavo_shellns: the shell namespace (desktop, Home, Computer and its volumes,
# Trash), item id lists, type names and the shared icon list, on GIO.
add_library(kavo_shellns STATIC
  ${CMAKE_CURRENT_LIST_DIR}/shellns/FileDetails.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shellns/FileSystemFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shellns/FileTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shellns/FolderBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shellns/IconList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shellns/ItemId.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shellns/ItemMenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shellns/Locations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shellns/Malloc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shellns/SystemIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shellns/VirtualFolders.cpp
)
target_include_directories(kavo_shellns PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_shellns
  PUBLIC Qt6::Widgets
  PRIVATE kavo_platform_launch kavo_platform_properties kavo_platform_trash PkgConfig::GIO)

# kavo_platform_watch: directory change notifications on inotify (no Qt).
add_library(kavo_platform_watch STATIC ${CMAKE_CURRENT_LIST_DIR}/shellns/ChangeNotification.cpp)
target_include_directories(kavo_platform_watch PUBLIC ${CMAKE_SOURCE_DIR})
