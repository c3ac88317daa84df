# End-to-end test of the window program under Wine: needs an X display
# (build.sh test starts Xvfb) and is skipped without one.
add_executable(jwdrive window_e2e_driver.cpp)
target_include_directories(jwdrive PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(jwdrive PRIVATE user32)
if(MINGW)
  target_link_options(jwdrive PRIVATE -municode)
endif()
add_test(NAME window_e2e
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window_e2e.sh
    $<TARGET_FILE:jwcount> $<TARGET_FILE:jwdrive>
    ${CMAKE_CURRENT_BINARY_DIR}/window_e2e ${CMAKE_CURRENT_SOURCE_DIR}/data/window/JWC_TEMP.TXT)
# The windowed end-to-end runs share the display and the Wine prefix: one at a time.
set_tests_properties(window_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS "window;e2e"
                     RESOURCE_LOCK wine_desktop)
