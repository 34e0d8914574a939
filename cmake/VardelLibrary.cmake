# vardel_library(NAME [DEPS libs...] [SHARED])
# One static library per source folder, built from every .cpp in it, so adding a
# file never needs a CMake edit. Headers are included as "folder/File.h".
function(vardel_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# vardel_test_suite(NAME [DEPS libs...])
# One GoogleTest executable per test folder, from every .cpp in it; each test
# case becomes its own CTest entry. Fixtures live next to the tests.
function(vardel_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VARDEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    VARDEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VARDEL_BIN_DIR="${VARDEL_OUTPUT_DIR}")
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels core)
  endif()
  # Device tests start private JACK servers: one test at a time, so servers and
  # their clients never meet another test's.
  set(extra)
  if("device" IN_LIST labels)
    set(extra RESOURCE_LOCK jack)
  endif()
  # One label per suite: the discovered tests' properties cannot carry a list.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${labels} TIMEOUT 300 ${extra})
endfunction()
