# The window half of the framework: CWnd and message maps, dialogs with data
# exchange, control wrappers, menus, device contexts and drawing objects, the
# application object.
# Every source of src/ui/ belongs to it, every tests/ui_*_test.cpp to its tests.
file(GLOB _ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/ui/*.cpp)
add_library(platform_mfc_ui STATIC ${_ui_sources})
set_target_properties(platform_mfc_ui PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(platform_mfc_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(platform_mfc_ui PUBLIC platform_mfc platform_user platform_controls platform_gdi platform_present)

file(GLOB _ui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_*_test.cpp)
suite_add_tests(platform_mfc_ui SOURCES ${_ui_tests} LIBS platform_mfc_ui)
target_include_directories(platform_mfc_ui_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
# The tests' resource scripts. The resource compiler is a target of the
# window layer, which is configured after this folder, so each script is
# compiled here by the target's name (resolved when the build is generated)
# rather than through its helper. Scripts may include the framework's
# afxres.h for the standard command ids.
function(_ui_test_resources rc)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/platform_mfc_ui_tests_${rc}_rc.cpp)
  set(deps)
  foreach(d IN LISTS ARGN)
    list(APPEND deps ${CMAKE_CURRENT_SOURCE_DIR}/${d})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND platform_rc -o ${out} -I ${CMAKE_CURRENT_SOURCE_DIR}/include -I ${CMAKE_CURRENT_SOURCE_DIR}/tests
            -I ${CMAKE_SOURCE_DIR} -I ${CMAKE_SOURCE_DIR}/platform/user/include/platform
            ${CMAKE_CURRENT_SOURCE_DIR}/tests/${rc}.rc
    DEPENDS platform_rc ${CMAKE_CURRENT_SOURCE_DIR}/tests/${rc}.rc ${CMAKE_CURRENT_SOURCE_DIR}/include/afxres.h ${deps}
    COMMENT "Compiling resources ${rc}.rc")
  set_source_files_properties(${out} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(platform_mfc_ui_tests PRIVATE ${out})
endfunction()

# dialogs, menus and bitmaps of the dialog and control tests
_ui_test_resources(ui_sample tests/ui_sample_resource.h tests/ui_marks.bmp)
# the sample programs of the frame and document tests
_ui_test_resources(ui_frames tests/ui_frames_resource.h tests/ui_frames_note.ico)
# the control-bar tests: dialog bar, toolbar and its bitmap, indicator texts
_ui_test_resources(ui_bars tests/ui_bars_resource.h tests/ui_bars_toolbar.bmp)
# the sample MDI program that the whole-window-layer tests drive: its code and
# its resources (menus, toolbar and bitmap, dialogs, strings)
_ui_test_resources(ui_sample_app tests/ui_sample_app_resource.h tests/ui_sample_toolbar.bmp)
target_sources(platform_mfc_ui_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_sample_app.cpp)

# What drag and drop and the clipboard keep once per process is defined in
# every program that carries this half, so that the copies inside the
# libraries it loads bind to the program's (see src/ui/ole_process.h).
target_link_options(platform_mfc_ui INTERFACE "LINKER:--undefined=platform_mfc_ole_register")
# So is what the sockets keep once per process (see src/ui/socket_process.h).
target_link_options(platform_mfc_ui INTERFACE "LINKER:--undefined=platform_mfc_sock_attach")
# And the drag settings and custom colours (see src/ui/process_settings.h).
target_link_options(platform_mfc_ui INTERFACE "LINKER:--undefined=platform_mfc_drag_settings")
# Two libraries the drag and drop tests load by their Windows names
# ("OleProbeA.dll", "OleProbeB.dll"), each with its own copy of this half.
foreach(_probe OleProbeA OleProbeB)
  add_library(${_probe} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/probe/ole_probe_module.cpp)
  set_target_properties(${_probe} PROPERTIES PREFIX "lib" SUFFIX ".so")
  target_link_libraries(${_probe} PRIVATE platform_mfc_ui)
  add_dependencies(platform_mfc_ui_tests ${_probe})
endforeach()
# Two libraries the socket tests load by their Windows names
# ("SockProbeA.dll", "SockProbeB.dll"), each with its own copy of this half.
foreach(_probe SockProbeA SockProbeB)
  add_library(${_probe} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/probe/sock_probe_module.cpp)
  set_target_properties(${_probe} PROPERTIES PREFIX "lib" SUFFIX ".so")
  target_link_libraries(${_probe} PRIVATE platform_mfc_ui)
  add_dependencies(platform_mfc_ui_tests ${_probe})
endforeach()
