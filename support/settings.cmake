# Settings and histories: TRegFile and THistoryComboBox over
# the registry store.
add_library(kavo_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Variant.h
  ${CMAKE_CURRENT_LIST_DIR}/Variant.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegFile.h
  ${CMAKE_CURRENT_LIST_DIR}/RegFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HistoryComboBox.h
  ${CMAKE_CURRENT_LIST_DIR}/HistoryComboBox.cpp)
target_include_directories(kavo_settings PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kavo_settings PUBLIC kavo_component kavo_registry Qt6::Core Qt6::Widgets)
set_target_properties(kavo_settings PROPERTIES AUTOMOC ON)
