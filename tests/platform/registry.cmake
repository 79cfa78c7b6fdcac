kavo_add_test(platform_registry_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryFormatTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RegistryStoreTest.cpp
  LIBS kavo_registry)

kavo_add_test(platform_classes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopClassesTest.cpp
  LIBS kavo_registry kavo_desktop_sandbox PkgConfig::GIO)
