# The Excel connection: the portable automation layer (tested against a fake
# object model) and, on Windows, its COM implementation and the Win32 side of
# the connection handlers.
add_library(jw_excel STATIC ${CMAKE_CURRENT_LIST_DIR}/Automation.cpp)
target_include_directories(jw_excel PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jw_excel PUBLIC jw_util)

if(WIN32)
  target_sources(jw_excel PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/win32/ComAutomation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/ExcelPlatformWin.cpp)
  target_link_libraries(jw_excel PUBLIC ole32 oleaut32 uuid comdlg32 user32)
endif()

# The window's handlers of ButtonExe and Button3 live in jw_form.
if(TARGET jw_form)
  target_link_libraries(jw_form PUBLIC jw_excel)
endif()
