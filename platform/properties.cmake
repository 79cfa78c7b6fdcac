# kavo_platform_properties: a file's properties sheet from the file manager over
# D-Bus, and the facts for a sheet of our own.
add_library(kavo_platform_properties STATIC ${CMAKE_CURRENT_LIST_DIR}/properties/Properties.cpp)
target_include_directories(kavo_platform_properties PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_platform_properties PUBLIC Qt6::Core Qt6::DBus PRIVATE PkgConfig::GIO)
target_compile_definitions(kavo_platform_properties PRIVATE QT_NO_KEYWORDS)
