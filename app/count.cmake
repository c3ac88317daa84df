# The counting pass and the page-to-cells layout: portable, no window.
add_library(jw_count STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Count.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CountEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CountTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageCells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TakeOff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TakeOffPages.cpp)
target_include_directories(jw_count PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jw_count PUBLIC jw_hostdata jw_util)

# The command-line tool: its logic as a library (tested directly), and a thin
# entry point that turns the platform's arguments into UTF-16.
add_library(jw_countcli STATIC ${CMAKE_CURRENT_LIST_DIR}/cli/CountCli.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/ReadFailure.cpp)
target_link_libraries(jw_countcli PUBLIC jw_count jw_workbook)

add_executable(jwcount-cli ${CMAKE_CURRENT_LIST_DIR}/cli/main.cpp)
target_link_libraries(jwcount-cli PRIVATE jw_countcli)
if(MINGW)
  # A console program with a wide entry point (wmain).
  target_compile_options(jwcount-cli PRIVATE -municode)
  target_link_options(jwcount-cli PRIVATE -municode)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT JW_SANITIZE AND NOT JW_TSAN
       AND JW_XLSXWRITER_STATIC)
  # Self-contained as on Windows: finding and binding the shared C++ library
  # at each start costs a run on a small file more than its whole count.
  # (Only with a static libxlsxwriter: Debian has it as a shared library.)
  target_link_options(jwcount-cli PRIVATE -static)
endif()
