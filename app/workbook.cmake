# The workbook writer (libxlsxwriter). A static build of the library under
# JW_XLSXWRITER_PREFIX is taken when it is there (./build.sh makes one for
# the Windows build and one for the optimised Linux build); otherwise the
# system's: Debian's libxlsxwriter-dev, or vcpkg's through its toolchain
# file.
set(JW_XLSXWRITER_PREFIX "" CACHE PATH "A static libxlsxwriter's install folder")
set(JW_XLSXWRITER_STATIC OFF)
add_library(jw_workbook STATIC ${CMAKE_CURRENT_LIST_DIR}/Workbook.cpp)
target_include_directories(jw_workbook PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jw_workbook PUBLIC jw_count jw_util)
if(JW_XLSXWRITER_PREFIX AND EXISTS "${JW_XLSXWRITER_PREFIX}/lib/libxlsxwriter.a")
  set(JW_XLSXWRITER_STATIC ON)
  target_include_directories(jw_workbook SYSTEM PRIVATE "${JW_XLSXWRITER_PREFIX}/include")
  find_library(JW_ZLIB_STATIC NAMES libz.a z REQUIRED)
  target_link_libraries(jw_workbook PRIVATE "${JW_XLSXWRITER_PREFIX}/lib/libxlsxwriter.a"
    ${JW_ZLIB_STATIC})
else()
  find_path(JW_XLSXWRITER_INCLUDE xlsxwriter.h)
  find_library(JW_XLSXWRITER_LIBRARY NAMES xlsxwriter)
  if(NOT JW_XLSXWRITER_INCLUDE OR NOT JW_XLSXWRITER_LIBRARY)
    message(FATAL_ERROR "libxlsxwriter not found (JW_XLSXWRITER_PREFIX: "
      "'${JW_XLSXWRITER_PREFIX}'): ./build.sh builds it there for its presets; on Debian "
      "install libxlsxwriter-dev, on Windows `vcpkg install libxlsxwriter` and configure "
      "with vcpkg's toolchain file")
  endif()
  find_package(ZLIB REQUIRED)
  target_include_directories(jw_workbook SYSTEM PRIVATE ${JW_XLSXWRITER_INCLUDE})
  target_link_libraries(jw_workbook PRIVATE ${JW_XLSXWRITER_LIBRARY} ZLIB::ZLIB)
endif()
