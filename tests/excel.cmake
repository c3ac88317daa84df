# The Excel connection and page export, against an in-process fake of the
# spreadsheet's object model.
if(TARGET jw_form)
add_library(jw_excel_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/excel_fake.cpp)
target_link_libraries(jw_excel_fake PUBLIC jw_form jw_excel)

jw_add_test(excel_handlers_test
  ${CMAKE_CURRENT_LIST_DIR}/excel_connect_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/excel_export_test.cpp
  LIBS jw_excel_fake)
endif()
