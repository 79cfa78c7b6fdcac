kavo_add_test(platform_core_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VolumesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FileAttrsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TempFolderTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PendingFileTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ReplacedFileHoldTest.cpp
  LIBS kavo_platform_core)
