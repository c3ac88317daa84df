# GoogleTest: the system package natively; built from Debian's sources when
# cross-compiling (the packaged libraries are Linux-only).
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest QUIET)
endif()
set(JW_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
# With tests on, a missing GoogleTest stops the configuration: a build that
# silently had no tests would pass every test run.
if(NOT TARGET GTest::gtest_main AND NOT EXISTS ${JW_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest not found: install googletest (or libgtest-dev), set "
                      "JW_GTEST_SOURCE_DIR to its sources, or configure with -DJW_BUILD_TESTS=OFF")
endif()
if(NOT TARGET GTest::gtest_main)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${JW_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_gtest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

# jw_add_test(NAME src... [LIBS lib...] [LABELS l...])
# One executable, registered as one ctest test; under cross-compiling ctest
# runs it through CMAKE_CROSSCOMPILING_EMULATOR (Wine).
function(jw_add_test name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "JW_TESTDATA=${PROJECT_SOURCE_DIR}/tests/data"
    LABELS "${T_LABELS}")
endfunction()
