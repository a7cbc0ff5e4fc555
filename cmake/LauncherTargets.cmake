# Helpers that keep each folder's CMakeLists.txt to a list of files.

# launcher_library(NAME SOURCES... DEPS ...): one static library per folder group,
# with the repository root as its include root ("Platform/Engine/GameObject.h").
function(launcher_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder whose sources have not landed yet still links as a header-only group.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# launcher_test(NAME SOURCES... DEPS ... [SUPPORT lib]): one GoogleTest executable, each case its
# own ctest test. SUPPORT picks the harness library (the full launcher harness by default).
function(launcher_test name)
  cmake_parse_arguments(ARG "" "SUPPORT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SUPPORT)
    set(ARG_SUPPORT launcher_test_support)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${ARG_SUPPORT} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
