# kavo_platform_core: the Qt-free, GIO-free part of the platform layer
# (volumes, file attributes, paths, touched pages of a map).  Static and position-independent, so the
# engine libraries (shared objects) can link it.
add_library(kavo_platform_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/FileAttrs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/FileStamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/PathUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/PendingFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/ProgramLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/ReplacedFileHold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/TempFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/Volumes.cpp
)
set_target_properties(kavo_platform_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(kavo_platform_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_platform_core PUBLIC ${CMAKE_DL_LIBS})
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/core/ProgramLibrary.cpp PROPERTIES
  COMPILE_DEFINITIONS KAVO_LIBS_FROM_BIN="${KAVO_LIBS_FROM_BIN}")
