kavo_add_test(support_shellops_test QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShellOpsTest.cpp
  LIBS kavo_shellops kavo_desktop_sandbox kavo_framework)
