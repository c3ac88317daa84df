jw_add_test(util_test util_test.cpp util_platform_test.cpp util_textfile_test.cpp LIBS jw_util LABELS util)
