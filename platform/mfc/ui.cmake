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
# The resource compiler is a target of the window layer, which is configured
# after this folder, so the script is compiled here by the target's name
# (resolved when the build is generated) rather than through its helper.
set(_ui_rc_out ${CMAKE_CURRENT_BINARY_DIR}/platform_mfc_ui_tests_ui_sample_rc.cpp)
add_custom_command(OUTPUT ${_ui_rc_out}
  COMMAND platform_rc -o ${_ui_rc_out} -I ${CMAKE_CURRENT_SOURCE_DIR}/tests -I ${CMAKE_SOURCE_DIR}
          -I ${CMAKE_SOURCE_DIR}/platform/user/include/platform ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_sample.rc
  DEPENDS platform_rc ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_sample.rc ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_sample_resource.h
  COMMENT "Compiling resources ui_sample.rc")
target_sources(platform_mfc_ui_tests PRIVATE ${_ui_rc_out})

# The sample programs of the frame and document tests; their script
# includes the framework's afxres.h for the standard command ids.
set(_frames_rc_out ${CMAKE_CURRENT_BINARY_DIR}/platform_mfc_ui_tests_ui_frames_rc.cpp)
add_custom_command(OUTPUT ${_frames_rc_out}
  COMMAND platform_rc -o ${_frames_rc_out} -I ${CMAKE_CURRENT_SOURCE_DIR}/include -I ${CMAKE_CURRENT_SOURCE_DIR}/tests
          -I ${CMAKE_SOURCE_DIR} -I ${CMAKE_SOURCE_DIR}/platform/user/include/platform
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_frames.rc
  DEPENDS platform_rc ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_frames.rc ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_frames_resource.h
          ${CMAKE_CURRENT_SOURCE_DIR}/include/afxres.h ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_frames_note.ico
  COMMENT "Compiling resources ui_frames.rc")
target_sources(platform_mfc_ui_tests PRIVATE ${_frames_rc_out})

# Resources of the control-bar tests (dialog bar, toolbar and its bitmap,
# indicator texts).
set(_ui_bars_rc_out ${CMAKE_CURRENT_BINARY_DIR}/platform_mfc_ui_tests_ui_bars_rc.cpp)
add_custom_command(OUTPUT ${_ui_bars_rc_out}
  COMMAND platform_rc -o ${_ui_bars_rc_out} -I ${CMAKE_CURRENT_SOURCE_DIR}/tests -I ${CMAKE_SOURCE_DIR}
          -I ${CMAKE_SOURCE_DIR}/platform/user/include/platform ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_bars.rc
  DEPENDS platform_rc ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_bars.rc ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_bars_resource.h
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_bars_toolbar.bmp
  COMMENT "Compiling resources ui_bars.rc")
target_sources(platform_mfc_ui_tests PRIVATE ${_ui_bars_rc_out})

# The sample MDI program that the whole-window-layer tests drive: its code,
# its resources (menus, toolbar and bitmap, dialogs, strings).
set(_ui_sample_app_rc_out ${CMAKE_CURRENT_BINARY_DIR}/platform_mfc_ui_tests_ui_sample_app_rc.cpp)
add_custom_command(OUTPUT ${_ui_sample_app_rc_out}
  COMMAND platform_rc -o ${_ui_sample_app_rc_out} -I ${CMAKE_CURRENT_SOURCE_DIR}/include -I ${CMAKE_CURRENT_SOURCE_DIR}/tests
          -I ${CMAKE_SOURCE_DIR} -I ${CMAKE_SOURCE_DIR}/platform/user/include/platform
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_sample_app.rc
  DEPENDS platform_rc ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_sample_app.rc
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_sample_app_resource.h
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_sample_toolbar.bmp ${CMAKE_CURRENT_SOURCE_DIR}/include/afxres.h
  COMMENT "Compiling resources ui_sample_app.rc")
target_sources(platform_mfc_ui_tests PRIVATE ${_ui_sample_app_rc_out} ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui_sample_app.cpp)
