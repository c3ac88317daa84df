# The build's own rules, checked by configuring the tree afresh (on the build
# machine only).
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME build_config
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build_config_test.sh ${CMAKE_COMMAND}
                   ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/build_config)
  set_tests_properties(build_config PROPERTIES LABELS build TIMEOUT 300)
endif()
