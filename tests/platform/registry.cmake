kavo_add_test(platform_registry_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryFormatTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RegistryStoreTest.cpp
  LIBS kavo_registry)
