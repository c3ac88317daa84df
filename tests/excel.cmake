# The Excel connection and page export, against an in-process fake of the
# spreadsheet's object model.
if(TARGET jw_form)
add_library(jw_excel_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/excel_fake.cpp)
target_link_libraries(jw_excel_fake PUBLIC jw_form jw_excel)

jw_add_test(excel_handlers_test
  ${CMAKE_CURRENT_LIST_DIR}/excel_connect_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/excel_export_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/excel_value_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/excel_bulk_test.cpp
  LIBS jw_excel_fake)
endif()

# Under Wine (the cross build): the stand-in Excel, registered in a Wine
# prefix of these tests' own, and the handlers over real COM against it.
if(WIN32 AND CMAKE_CROSSCOMPILING AND TARGET jw_form)
  add_executable(excel-standin WIN32 ${CMAKE_CURRENT_LIST_DIR}/excel_standin/ExcelStandin.cpp)
  target_link_libraries(excel-standin PRIVATE ole32 oleaut32 uuid user32 advapi32)
  if(MINGW)
    target_link_options(excel-standin PRIVATE -municode)
  endif()

  set(JW_EXCEL_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-excel)
  add_test(NAME excel_prefix
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/excel_standin/prepare-prefix.sh
            ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh $<TARGET_FILE:excel-standin>)
  set_tests_properties(excel_prefix PROPERTIES
    ENVIRONMENT "JW_WINEPREFIX=${JW_EXCEL_PREFIX}"
    FIXTURES_SETUP excel_prefix)

  jw_add_test(excel_com_test ${CMAKE_CURRENT_LIST_DIR}/excel_com_test.cpp LIBS jw_excel_fake)
  add_dependencies(excel_com_test excel-standin)
  set_tests_properties(excel_com_test PROPERTIES
    ENVIRONMENT "JW_WINEPREFIX=${JW_EXCEL_PREFIX}"
    FIXTURES_REQUIRED excel_prefix
    RUN_SERIAL ON
    TIMEOUT 300)
endif()

# End to end: the window program driven from outside against the stand-in
# (needs an X display; skipped without one).
if(WIN32 AND CMAKE_CROSSCOMPILING AND TARGET jwcount AND TARGET jwdrive AND TARGET jwcount-cli)
  add_executable(excel-drive ${CMAKE_CURRENT_LIST_DIR}/excel_standin/ExcelDrive.cpp)
  target_include_directories(excel-drive PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(excel-drive PRIVATE user32)
  if(MINGW)
    target_link_options(excel-drive PRIVATE -municode)
  endif()
  add_test(NAME excel_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/excel_e2e.sh
      $<TARGET_FILE:jwcount> $<TARGET_FILE:jwdrive> $<TARGET_FILE:excel-drive>
      $<TARGET_FILE:excel-standin> $<TARGET_FILE:jwcount-cli>
      ${CMAKE_CURRENT_BINARY_DIR}/excel_e2e ${CMAKE_CURRENT_LIST_DIR}/data/window/JWC_TEMP.TXT)
  set_tests_properties(excel_e2e PROPERTIES
    ENVIRONMENT "JW_WINEPREFIX=${JW_EXCEL_PREFIX}"
    FIXTURES_REQUIRED excel_prefix
    SKIP_RETURN_CODE 77 RUN_SERIAL ON TIMEOUT 900 LABELS "excel;e2e")
endif()
