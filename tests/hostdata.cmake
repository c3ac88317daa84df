# The drawing data store and the JWC_TEMP.TXT reader.
jw_add_test(hostdata_store_test ${CMAKE_CURRENT_SOURCE_DIR}/hostdata_store_test.cpp LIBS jw_hostdata)
jw_add_test(hostdata_reader_test ${CMAKE_CURRENT_SOURCE_DIR}/hostdata_reader_test.cpp LIBS jw_hostdata)
