# kavo_platform_launch: opening documents and folders, starting programs, the
# applications for a type (GIO, with xdg-open as the fall-back; D-Bus for the file manager).
add_library(kavo_platform_launch STATIC
  ${CMAKE_CURRENT_LIST_DIR}/launch/Launch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launch/OpenWith.cpp
)
target_include_directories(kavo_platform_launch PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_platform_launch PUBLIC Qt6::Gui Qt6::DBus PRIVATE PkgConfig::GIO)
target_compile_definitions(kavo_platform_launch PRIVATE QT_NO_KEYWORDS)
