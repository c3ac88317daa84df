# The counting pass, the page layout and the command-line tool.
jw_add_test(count_pass_test ${CMAKE_CURRENT_LIST_DIR}/count_pass.cpp LIBS jw_count)
jw_add_test(takeoff_test ${CMAKE_CURRENT_LIST_DIR}/takeoff_test.cpp LIBS jw_count)
jw_add_test(count_layout_test ${CMAKE_CURRENT_LIST_DIR}/count_layout.cpp LIBS jw_count)
jw_add_test(count_takeoff_pages_test ${CMAKE_CURRENT_LIST_DIR}/count_takeoff_pages.cpp LIBS jw_count)
jw_add_test(count_cli_test ${CMAKE_CURRENT_LIST_DIR}/count_cli.cpp LIBS jw_countcli)
jw_add_test(draw_table_test ${CMAKE_CURRENT_LIST_DIR}/draw_table_test.cpp LIBS jw_countcli)
jw_add_test(count_append_test ${CMAKE_CURRENT_LIST_DIR}/count_append_test.cpp LIBS jw_countcli)
jw_add_test(blocks_return_test ${CMAKE_CURRENT_LIST_DIR}/blocks_return_test.cpp LIBS jw_count)

# The real program once, on a copy of the fixture under a Japanese name: the
# name must reach the reader intact through the program's entry point.
configure_file(${CMAKE_CURRENT_LIST_DIR}/data/count/small.txt
               ${CMAKE_CURRENT_BINARY_DIR}/count_data/図面.txt COPYONLY)
add_test(NAME count_cli_program
         COMMAND jwcount-cli --page 1 ${CMAKE_CURRENT_BINARY_DIR}/count_data/図面.txt)
set_tests_properties(count_cli_program PROPERTIES
  PASS_REGULAR_EXPRESSION "\n円・円弧・楕円・楕円弧\t2\n文字\t1\n")
add_test(NAME count_cli_program_missing_file
         COMMAND jwcount-cli ${CMAKE_CURRENT_BINARY_DIR}/count_data/none.txt)
set_tests_properties(count_cli_program_missing_file PROPERTIES WILL_FAIL TRUE)
# Its message names the reason: the system's text, in the user's language on
# Windows.
add_test(NAME count_cli_program_missing_file_reason
         COMMAND jwcount-cli ${CMAKE_CURRENT_BINARY_DIR}/count_data/none.txt)
if(WIN32)
  set(jw_missing_reason "[^\n]+")
else()
  set(jw_missing_reason "No such file or directory")
endif()
set_tests_properties(count_cli_program_missing_file_reason PROPERTIES
  PASS_REGULAR_EXPRESSION "jwcount-cli: cannot read [^\n]*none\\.txt: ${jw_missing_reason}\n")

# On a POSIX system: file names that are not UTF-8, files that cannot be read
# and a full disk.
if(NOT WIN32)
  add_test(NAME count_cli_program_posix
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cli_program.sh $<TARGET_FILE:jwcount-cli>
                   ${CMAKE_CURRENT_LIST_DIR}/data/count/small.txt
                   ${CMAKE_CURRENT_BINARY_DIR}/count_cli_posix)
endif()

# The drawn table rendered into PNGs (tools/render_reply.py), which must show
# ink: pages 1, 3 and 7 of the sample drawing, left in draw_render/.
if(NOT WIN32)
  add_test(NAME draw_render
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/draw_render.sh $<TARGET_FILE:jwcount-cli>
                   ${PROJECT_SOURCE_DIR}/samples/sample.txt ${CMAKE_CURRENT_BINARY_DIR}/draw_render)
  set_tests_properties(draw_render PROPERTIES SKIP_RETURN_CODE 77)
endif()
