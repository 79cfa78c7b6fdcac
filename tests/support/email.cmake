# The fake desktop portal the mail tests start on their own session bus.
add_executable(fake_mail_portal ${CMAKE_CURRENT_LIST_DIR}/FakeMailPortal.cpp)
target_link_libraries(fake_mail_portal PRIVATE PkgConfig::GIO)

kavo_add_test(support_email_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmailTest.cpp
  LIBS kavo_email kavo_platform_core PkgConfig::GIO)
add_dependencies(support_email_test kvmapi32 fake_mail_portal)
