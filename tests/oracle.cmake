# Differential test: jwcount-cli against an independent Python model of the
# reader, the counting pass and the page layout, on generated drawings and on
# the fixtures in oracle/cases/. Runs on the build machine only.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME oracle_diff
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/oracle/diff_test.py
                   $<TARGET_FILE:jwcount-cli> --seeds 40)
endif()
