# Differential test: jwcount-cli against an independent Python model of the
# reader, the counting pass and the page layout, on generated drawings and on
# the fixtures in oracle/cases/. Runs on the build machine only.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME oracle_diff
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/oracle/diff_test.py
                   $<TARGET_FILE:jwcount-cli> --seeds 40)
  # One large drawing (code page 932, over 4 MiB and 200,000 entities), so
  # that the reader's first stage runs on a thread of its own and the count
  # is made in two halves: jwcount-cli counts block by block as it reads,
  # count_driver reads on two threads whatever the size and counts after.
  add_executable(count_driver ${CMAKE_CURRENT_SOURCE_DIR}/count_driver.cpp)
  target_link_libraries(count_driver PRIVATE jw_countcli)
  add_test(NAME oracle_diff_large
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/oracle/diff_test.py
                   $<TARGET_FILE:jwcount-cli> --seeds 0 --no-cases --large 3
                   --driver $<TARGET_FILE:count_driver>)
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
# The same for the command writer: writer_driver runs operation files, and
# oracle/writer_model.py says what the buffer and the saved files must hold.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(writer_driver ${CMAKE_CURRENT_SOURCE_DIR}/writer_driver.cpp)
  target_link_libraries(writer_driver PRIVATE jw_hostdata)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME writer_oracle_diff
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/oracle/writer_diff_test.py
                     $<TARGET_FILE:writer_driver> --seeds 20)
  endif()
endif()
# The appenders and setters through the same driver: oracle/append_model.py
# keeps the appended entities and prints the store digest the driver prints.
if(NOT CMAKE_CROSSCOMPILING AND Python3_Interpreter_FOUND)
  add_test(NAME append_oracle_diff
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/oracle/append_diff_test.py
                   $<TARGET_FILE:writer_driver> --seeds 30)
endif()
