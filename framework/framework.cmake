add_library(kavo_framework STATIC
  Application.cpp ScreenCursor.cpp Dialogs.cpp ScriptedDialogs.cpp Thread.cpp
  Notebook.cpp ButtonRoles.cpp ControlEvents.cpp HelpContext.cpp FileDialogs.cpp Anchors.cpp)
target_link_libraries(kavo_framework PUBLIC kavo_component Qt6::Widgets Threads::Threads)
set_target_properties(kavo_framework PROPERTIES AUTOMOC ON)
