# Run by CTest before the tests (see velmora_discover_suites in
# Velmora.cmake): lists a test program's cases and writes one CTest entry
# per test suite, or per run of at most `chunk` cases of a long suite.
#
# Every test process of the sanitizer build pays a fixed start (mapping the
# program, registering its globals, the leak scan at the end) that is as
# long as a typical test, so a process per case spent more time starting
# than testing. A suite's cases share their fixture and were always meant
# to run in one program; a failure still names the case in the output.
#
# In: exe, ctest_file, prefix, chunk, per_case_timeout, work_dir, cost
# (empty, or how early CTest should start the program's suites).

execute_process(COMMAND "${exe}" --gtest_list_tests
                WORKING_DIRECTORY "${work_dir}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_VARIABLE errors
                TIMEOUT 60)
if(failed)
  message(FATAL_ERROR "${exe} --gtest_list_tests failed (${failed}):\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(content "")
set(suite "")
set(cases "")
macro(flush_suite)
  if(NOT suite STREQUAL "")
    list(LENGTH cases count)
    if(count GREATER 0)
      math(EXPR runs "(${count} + ${chunk} - 1) / ${chunk}")
      set(run 0)
      set(filter "")
      set(in_run 0)
      foreach(name IN LISTS cases)
        if(filter STREQUAL "")
          set(filter "${suite}${name}")
        else()
          string(APPEND filter ":${suite}${name}")
        endif()
        math(EXPR in_run "${in_run} + 1")
        if(in_run EQUAL chunk)
          math(EXPR run "${run} + 1")
          flush_run()
        endif()
      endforeach()
      if(in_run GREATER 0)
        math(EXPR run "${run} + 1")
        flush_run()
      endif()
    endif()
  endif()
endmacro()
macro(flush_run)
  string(REGEX REPLACE "\\.$" "" title "${suite}")
  if(runs GREATER 1)
    string(APPEND title "#${run}")
  endif()
  if(runs EQUAL 1)
    set(filter "${suite}*")
  endif()
  # A case of the X-server suites drives the real program and waits on its
  # frames: on a small machine busy with the rest of the suite one has taken
  # 300 s; a hung one still ends within ten minutes.
  set(case_limit ${per_case_timeout})
  if(title MATCHES "OnX(#[0-9]+)?$" AND case_limit LESS 600)
    set(case_limit 600)
  endif()
  math(EXPR limit "${in_run} * ${case_limit}")
  string(APPEND content
    "add_test([=[${prefix}${title}]=] \"${exe}\" [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${prefix}${title}]=] PROPERTIES WORKING_DIRECTORY \"${work_dir}\" TIMEOUT ${limit})\n")
  # The X-server suites run for minutes each: started first, they overlap
  # the many short suites instead of trailing after them on a small machine.
  set(run_cost "${cost}")
  if(title MATCHES "OnX(#[0-9]+)?$")
    set(run_cost 100000)
  endif()
  if(NOT run_cost STREQUAL "")
    string(APPEND content "set_tests_properties([=[${prefix}${title}]=] PROPERTIES COST ${run_cost})\n")
  endif()
  set(filter "")
  set(in_run 0)
endmacro()

foreach(line IN LISTS lines)
  # Drop the parameter notes gtest writes after a name ("  # GetParam() = ...").
  string(REGEX REPLACE "[ ]+#.*$" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^  (.+)$")
    list(APPEND cases "${CMAKE_MATCH_1}")
  else()
    flush_suite()
    set(suite "${line}")
    set(cases "")
  endif()
endforeach()
flush_suite()

file(WRITE "${ctest_file}" "${content}")
