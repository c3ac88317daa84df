# The workbook of `jwcount-cli --xlsx` read back with openpyxl against the
# tool's TSV of each page, on the fixtures, a drawing of texts a CSV would
# change and a generated field drawing; the Windows build's tool runs under
# Wine. workbook_calc does the same through LibreOffice Calc (headless) and
# is skipped where soffice is not installed.
# Debian's python3-openpyxl belongs to the system's interpreter, which a
# Python of the user's own earlier on the PATH does not see.
find_program(JW_WORKBOOK_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT JW_WORKBOOK_PYTHON)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(JW_WORKBOOK_PYTHON ${Python3_EXECUTABLE})
endif()
if(CMAKE_CROSSCOMPILING)
  set(jw_workbook_wrapper --wrapper ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  set(jw_workbook_wrapper)
endif()
foreach(kind openpyxl calc)
  set(jw_workbook_extra)
  if(kind STREQUAL "calc")
    set(jw_workbook_extra --soffice)
  endif()
  add_test(NAME workbook_${kind}
    COMMAND ${JW_WORKBOOK_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/workbook_test.py
      --cli $<TARGET_FILE:jwcount-cli> ${jw_workbook_wrapper}
      --work ${CMAKE_CURRENT_BINARY_DIR}/workbook_${kind}
      --tools ${PROJECT_SOURCE_DIR}/tools ${jw_workbook_extra}
      ${CMAKE_CURRENT_LIST_DIR}/data/count/small.txt
      ${CMAKE_CURRENT_LIST_DIR}/data/count/takeoff.txt
      ${CMAKE_CURRENT_LIST_DIR}/data/window/JWC_TEMP.TXT)
  set_tests_properties(workbook_${kind} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
                       LABELS "workbook")
endforeach()
jw_add_test(workbook_names_test ${CMAKE_CURRENT_LIST_DIR}/workbook_names_test.cpp
            LIBS jw_workbook LABELS workbook)
