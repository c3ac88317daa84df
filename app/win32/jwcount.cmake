# jwcount.exe: the window program (Win32 API and common controls only).
enable_language(RC)
add_executable(jwcount WIN32
  ${CMAKE_CURRENT_LIST_DIR}/Main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkbookPlatformWin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jwcount.rc)
target_link_libraries(jwcount PRIVATE jw_form comctl32 comdlg32 gdi32 user32 ole32)
# The version information takes the project's version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/jwcount_version.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/generated/jwcount_version.h @ONLY)
target_include_directories(jwcount PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
if(MINGW)
  # Release builds are stripped, and carry no link time stamp so that the same
  # sources give the same exe.
  target_link_options(jwcount PRIVATE -municode -Wl,--no-insert-timestamp
    $<$<CONFIG:Release,MinSizeRel>:-s>)
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/jwcount.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/jwcount.ico;${CMAKE_CURRENT_LIST_DIR}/jwcount.manifest;${CMAKE_CURRENT_BINARY_DIR}/generated/jwcount_version.h")
