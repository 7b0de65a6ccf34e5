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
  velmora_test_o0(${name})
  velmora_unity_batches(${name})
  velmora_discover_suites(${name})
endfunction()

# CTest entries for a test program: one per test suite, or per run of at
# most eight cases of a long suite (cmake/SuiteTests.cmake says why), found
# when CTest starts, after the program was built. Each case keeps the
# time the suite's --timeout gives one test. A program whose suites run for
# minutes sets the target property VELMORA_TEST_COST (say 1000) so that
# CTest starts them first instead of leaving them alone at the end.
#   velmora_discover_suites(target [PREFIX text])
function(velmora_discover_suites target)
  cmake_parse_arguments(ARG "" "PREFIX" "" ${ARGN})
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(exe \"$<TARGET_FILE:${target}>\")
if(EXISTS \"\${exe}\")
  if(NOT EXISTS \"${ctest_file}\" OR \"\${exe}\" IS_NEWER_THAN \"${ctest_file}\")
    set(ctest_file \"${ctest_file}\")
    set(prefix \"${ARG_PREFIX}\")
    set(chunk 8)
    set(per_case_timeout 300)
    set(cost \"$<TARGET_PROPERTY:${target},VELMORA_TEST_COST>\")
    set(work_dir \"${CMAKE_CURRENT_BINARY_DIR}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake\")
  endif()
  include(\"${ctest_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# In the sanitizer build the test programs' own code is compiled without
# optimisation: the checks, macros and fixtures of a test file compile in
# half the time at -O0, and the tests spend their time in the game's
# libraries (and the test kit), which stay at -O1. Sanitizer checks are the
# same at every level.
function(velmora_test_o0 target)
  if(VELMORA_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# A unity build (-DCMAKE_UNITY_BUILD=ON, as scripts/test configures) compiles
# each library and test program in batches of files, which parses the shared
# headers once a batch instead of once a file. Files that define the same
# file-local name (an anonymous namespace's constant, a static helper) must
# not share a batch: tools/unity/clashes.py reads the sources and sorts them
# into batches without such a clash. Without Python the files are compiled
# one by one.
find_package(Python3 QUIET COMPONENTS Interpreter)
function(velmora_unity_batches target)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  if(NOT Python3_Interpreter_FOUND)
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.unity-sources)
  list(JOIN srcs "\n" text)
  file(WRITE ${list_file} "${text}\n")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/unity/clashes.py --groups 8 ${list_file}
    OUTPUT_VARIABLE rows RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "unity batches of ${target} not found: compiled file by file")
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    return()
  endif()
  string(REPLACE "\n" ";" rows "${rows}")
  foreach(row ${rows})
    if(row MATCHES "^([0-9]+)[|](.+)$")
      set_source_files_properties(${CMAKE_MATCH_2} PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()
