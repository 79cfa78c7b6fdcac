# libkvmapi32.so: Simple MAPI over the desktop's mail composer (the portal's
# Email interface through GIO's D-Bus, else xdg-email), loaded at run time.
# Exports the nine Simple MAPI functions and nothing else.
add_library(kvmapi32 SHARED
  ${CMAKE_CURRENT_LIST_DIR}/mapi/MailLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mapi/PortalMail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mapi/XdgEmail.cpp)
set_target_properties(kvmapi32 PROPERTIES OUTPUT_NAME kvmapi32
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/mapi/kvmapi.map)
target_include_directories(kvmapi32 PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(kvmapi32 PRIVATE PkgConfig::GIO Threads::Threads)
# nodelete: a thread of ours may still wait for a mail program when the
# program lets the library go.
target_link_options(kvmapi32 PRIVATE -Wl,--no-undefined -Wl,-z,nodelete
  -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/mapi/kvmapi.map)
