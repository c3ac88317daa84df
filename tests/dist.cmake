# The release zip (cross build only): its content, and its batch files run
# under Wine the way Jw_cad runs them.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING AND TARGET jwcount_zip))
  return()
endif()
add_test(NAME dist_zip
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/dist_zip_test.py
    ${JW_DIST_ZIP} ${PROJECT_VERSION} ${CMAKE_OBJDUMP}
    ${PROJECT_SOURCE_DIR}/package ${PROJECT_SOURCE_DIR}/LICENSE)
set_tests_properties(dist_zip PROPERTIES LABELS "dist")
if(TARGET jwdrive)
  add_test(NAME dist_e2e
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/dist_e2e.sh
      ${JW_DIST_ZIP} $<TARGET_FILE:jwdrive> ${CMAKE_CURRENT_BINARY_DIR}/dist_e2e
      ${CMAKE_BINARY_DIR}/wineprefix)
  set_tests_properties(dist_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS "dist;e2e"
                       RESOURCE_LOCK wine_desktop)
endif()
