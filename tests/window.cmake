jw_add_test(window_test window_form_test.cpp window_grid_test.cpp LIBS jw_form LABELS window)
# The end-to-end test drives the program under Wine (the cross build).
if(WIN32 AND CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/window_e2e.cmake)
endif()
