jw_add_test(util_test util_test.cpp util_platform_test.cpp util_textfile_test.cpp util_growarray_test.cpp
            util_scan_test.cpp
            LIBS jw_util LABELS util)
# The code page 932 table against MultiByteToWideChar, under Wine.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  jw_add_test(util_cp932_wine_test util_cp932_wine_test.cpp LIBS jw_util LABELS util)
endif()
