jw_add_test(window_test window_form_test.cpp window_grid_test.cpp LIBS jw_form LABELS window)
jw_add_test(window_save_test window_save_test.cpp LIBS jw_form LABELS window)
# The grid control itself, on Win32 (under Wine in the cross build).
if(WIN32)
  jw_add_test(window_gridview_test window_gridview_test.cpp
    ${PROJECT_SOURCE_DIR}/app/win32/Grid.cpp LIBS jw_form user32 gdi32 LABELS window)
endif()
# The end-to-end test drives the program under Wine (the cross build).
if(WIN32 AND CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/window_e2e.cmake)
endif()
