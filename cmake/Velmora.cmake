# Every library collects the sources of its folders by glob, so that adding a
# file needs no edit here.
function(velmora_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# One test program per folder under tests/, each test case its own CTest
# entry so that the suite runs in parallel.
function(velmora_test_dir dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${dir}")
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} velmora_testkit GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VELMORA_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VELMORA_DATA_DIR="${VELMORA_DATA_DIR}"
    # Pictures a test leaves for a person to look at (contact sheets); never
    # the data set, which the tests share.
    VELMORA_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/output")
  # Tests run headless: tests/kit/HeadlessDefaults.cpp picks the null video
  # and SDL's dummy drivers unless the environment names others.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()
