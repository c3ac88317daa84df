# The release zip, made in the cross build as part of ALL:
# dist/jwcount-<version>.zip holds one folder with the exe (stripped in Release
# builds), the batch files, the guide and the licence (tools/make_dist.py).
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(JW_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(JW_DIST_ZIP ${JW_DIST_DIR}/jwcount-${PROJECT_VERSION}.zip)
file(GLOB jw_dist_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.in)
add_custom_command(OUTPUT ${JW_DIST_ZIP}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make_dist.py
    --exe $<TARGET_FILE:jwcount> --version ${PROJECT_VERSION}
    --package ${CMAKE_CURRENT_LIST_DIR} --license ${PROJECT_SOURCE_DIR}/LICENSE
    --out ${JW_DIST_ZIP}
  DEPENDS jwcount ${jw_dist_sources} ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/tools/make_dist.py
  COMMENT "Writing jwcount-${PROJECT_VERSION}.zip"
  VERBATIM)
add_custom_target(jwcount_zip ALL DEPENDS ${JW_DIST_ZIP})
