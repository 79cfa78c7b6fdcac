# kavo_platform_trash: deleting to the freedesktop Trash (GIO) or for good.
add_library(kavo_platform_trash STATIC ${CMAKE_CURRENT_LIST_DIR}/trash/Trash.cpp)
target_include_directories(kavo_platform_trash PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_platform_trash PUBLIC Qt6::Core PRIVATE PkgConfig::GIO)
target_compile_definitions(kavo_platform_trash PRIVATE QT_NO_KEYWORDS)
