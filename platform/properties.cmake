# kavo_platform_properties: a file's properties, from the file manager over D-Bus
# or in a dialog of our own.
add_library(kavo_platform_properties STATIC ${CMAKE_CURRENT_LIST_DIR}/properties/Properties.cpp)
target_include_directories(kavo_platform_properties PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_platform_properties PUBLIC kavo_platform_launch Qt6::Widgets Qt6::DBus PRIVATE PkgConfig::GIO)
target_compile_definitions(kavo_platform_properties PRIVATE QT_NO_KEYWORDS)
