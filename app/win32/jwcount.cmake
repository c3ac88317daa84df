# jwcount.exe: the window program (Win32 API and common controls only).
enable_language(RC)
add_executable(jwcount WIN32
  ${CMAKE_CURRENT_LIST_DIR}/Main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jwcount.rc)
target_link_libraries(jwcount PRIVATE jw_form comctl32 gdi32 user32 ole32)
if(MINGW)
  target_link_options(jwcount PRIVATE -municode)
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/jwcount.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/jwcount.ico;${CMAKE_CURRENT_LIST_DIR}/jwcount.manifest")
