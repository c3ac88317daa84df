# Differential test: jwcount-cli against an independent Python model of the
# reader, the counting pass and the page layout, on generated drawings and on
# the fixtures in oracle/cases/. Runs on the build machine only.
if(NOT CMAKE_CROSSCOMPILING AND TARGET jwcount-cli)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME oracle_diff
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/oracle/diff_test.py
                     $<TARGET_FILE:jwcount-cli> --seeds 40)
  endif()
endif()
# The re-emission walks against the Python model of them, and the round trip
# of each drawing through the saved reply.
if(NOT CMAKE_CROSSCOMPILING AND TARGET walk-driver)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME walks_diff
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/oracle/walks_test.py
                     $<TARGET_FILE:walk-driver> --seeds 40)
  endif()
endif()
