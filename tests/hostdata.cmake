# The host data layer: the store, the JWC_TEMP.TXT reader, the command writer,
# the walks and the appenders.
jw_add_test(hostdata_store_test ${CMAKE_CURRENT_SOURCE_DIR}/hostdata_store_test.cpp LIBS jw_hostdata)
jw_add_test(hostdata_reader_test ${CMAKE_CURRENT_SOURCE_DIR}/hostdata_reader_test.cpp LIBS jw_hostdata)
jw_add_test(hostdata_pipeline_test ${CMAKE_CURRENT_SOURCE_DIR}/hostdata_pipeline_test.cpp LIBS jw_hostdata)
jw_add_test(hostdata_writer_test ${CMAKE_CURRENT_SOURCE_DIR}/hostdata_writer_test.cpp LIBS jw_hostdata)
jw_add_test(hostdata_append_test ${CMAKE_CURRENT_SOURCE_DIR}/hostdata_append_test.cpp LIBS jw_hostdata)
jw_add_test(hostdata_walks_test ${CMAKE_CURRENT_SOURCE_DIR}/hostdata_walks_test.cpp LIBS jw_hostdata)
# The walks' driver for the Python model's differential test (oracle.cmake).
add_executable(walk-driver ${CMAKE_CURRENT_SOURCE_DIR}/walk_driver.cpp)
target_link_libraries(walk-driver PRIVATE jw_hostdata)
