# The main window: its portable part (handlers, settings file, control models)
# as a library tested with fakes, and on Windows the program itself.
add_library(jw_form STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Unit1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Unit1Excel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Unit1Save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CellBlocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Unit1Draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridSelection.cpp)
target_include_directories(jw_form PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jw_form PUBLIC jw_count jw_workbook jw_hostdata jw_util)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/win32/jwcount.cmake)
endif()
