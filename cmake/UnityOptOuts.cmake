# Sources that clash with a neighbour when the unity build (SUITE_UNITY)
# compiles them in one batch: helpers, constants or types of the same name in
# anonymous namespaces or at file scope, macros of the same name. Each listed
# source compiles on its own, as without the unity build, in the folder whose
# targets compile it.
#
# The private X server (xserver.cpp) and the tests and sources that talk to
# Xlib: its macros (None, Bool, Status, True, ...).
suite_unity_skip(client/controls ../../platform/present/tests/xserver.cpp)
suite_unity_skip(client/fixing ../../platform/present/tests/xserver.cpp)
suite_unity_skip(client/pledge ../../platform/present/tests/xserver.cpp)
# The trade shell tests' support source calls the loopback peers'
# ProgramFolder, ambiguous beside the settings tests' ProgramFolder class.
suite_unity_skip(client/settings ../../platform/present/tests/xserver.cpp ../shell/tests/support.cpp)
suite_unity_skip(client/shell ../../platform/present/tests/xserver.cpp)
# The controls: hundreds of static message handlers of the same names.
suite_unity_skip(platform/controls src/combobox.cpp src/edit.cpp src/header.cpp src/listbox.cpp src/listview.cpp
  src/progress.cpp src/rebar.cpp src/richedit.cpp src/richedit_rtf.cpp src/scrollbar.cpp src/static.cpp
  src/statusbar.cpp src/tab.cpp src/toolbar.cpp src/tooltips.cpp src/trackbar.cpp src/treeview.cpp src/updown.cpp)
# The view's weak print stubs, which the print source defines for real.
suite_unity_skip(platform/mfc src/ui/view.cpp)
suite_unity_skip(platform/present src/x11.cpp tests/x11_test.cpp tests/xserver.cpp)
suite_unity_skip(platform/user ../present/tests/xserver.cpp tests/x11_test.cpp)
suite_unity_skip(quotation/chart ../../platform/present/tests/xserver.cpp)
suite_unity_skip(quotation/controls ../../platform/present/tests/xserver.cpp tests/x11_bars_test.cpp
  tests/x11_dialogs_test.cpp tests/x11_gallery_test.cpp tests/x11_kit_test.cpp)
suite_unity_skip(quotation/grid ../../platform/present/tests/xserver.cpp tests/x11_clipboard_test.cpp)
# The child frame test: ExRightsBackward of the frame's commands and of the
# finance records, both seen through its namespaces.
suite_unity_skip(quotation/shell tests/childframe_test.cpp)
suite_unity_skip(quotation/views ../../platform/present/tests/xserver.cpp tests/x11_split_test.cpp)
suite_unity_skip(quotecomm ../platform/present/tests/xserver.cpp)
suite_unity_skip(updaters/vantor1 ../../platform/present/tests/xserver.cpp tests/xserver_run_test.cpp)
