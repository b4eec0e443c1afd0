# Run by ctest (see mfd_test in Project.cmake): lists a test program's tests
# and writes one ctest test per batch of them, each batch one process that
# runs its tests in order. A test program's start-up (loading its libraries,
# the sanitizer's set-up, its sandbox) then costs once a batch instead of once
# a test; every test still gets a sandbox of its own (tests/support/test_main.cc),
# and a failing batch's output names the failing test.
#
# mfd_write_test_batches(PROGRAM <file> NAME <program name> OUTPUT <file>
#                        BATCH <tests per batch> TIMEOUT <seconds per test>
#                        PROPERTIES <name value...>)

function(_mfd_listed_tests program out)
  execute_process(COMMAND "${program}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${status}):\n${listing}${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(tests "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*\\.)( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ]+)" AND suite)
      set(test "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "^DISABLED_|/DISABLED_" AND NOT test MATCHES "^DISABLED_")
        list(APPEND tests "${suite}${test}")
      endif()
    endif()
  endforeach()
  set(${out} "${tests}" PARENT_SCOPE)
endfunction()

function(mfd_write_test_batches)
  cmake_parse_arguments(ARG "" "PROGRAM;NAME;OUTPUT;BATCH;TIMEOUT" "PROPERTIES" ${ARGN})
  _mfd_listed_tests("${ARG_PROGRAM}" tests)
  set(script "")
  list(LENGTH tests count)
  set(first 0)
  while(first LESS count)
    math(EXPR last "${first} + ${ARG_BATCH} - 1")
    if(last GREATER_EQUAL count)
      math(EXPR last "${count} - 1")
    endif()
    set(batch "")
    foreach(index RANGE ${first} ${last})
      list(GET tests ${index} test)
      list(APPEND batch "${test}")
    endforeach()
    list(LENGTH batch size)
    list(GET batch 0 head)
    set(name "${head}")
    if(size GREATER 1)
      math(EXPR more "${size} - 1")
      string(APPEND name " (+${more})")
    endif()
    list(JOIN batch ":" filter)
    math(EXPR timeout "${ARG_TIMEOUT} * ${size}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${ARG_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES")
    foreach(part IN LISTS ARG_PROPERTIES)
      string(APPEND script " [==[${part}]==]")
    endforeach()
    string(APPEND script " TIMEOUT ${timeout})\n")
    math(EXPR first "${last} + 1")
  endwhile()
  if(count EQUAL 0)
    string(APPEND script "# ${ARG_NAME} has no tests\n")
  endif()
  file(WRITE "${ARG_OUTPUT}" "${script}")
endfunction()
