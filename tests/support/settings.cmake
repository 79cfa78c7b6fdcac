# A second copy of the program as far as settings go, for the race test.
add_executable(kavo_settings_writer ${CMAKE_CURRENT_LIST_DIR}/SettingsWriter.cpp)
target_link_libraries(kavo_settings_writer PRIVATE kavo_settings)

kavo_add_test(support_settings_test QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegFileTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/HistoryComboBoxTest.cpp
  LIBS kavo_settings Qt6::Test)
add_dependencies(support_settings_test kavo_settings_writer)
