# Read by CTest (a TEST_INCLUDE_FILES script made by zt_add_tests): the cases of one GoogleTest
# executable as CTest tests of about `cases_per_shard` cases each, in GoogleTest's own shards.
# Set before it is included: exe, name, cases_per_shard, cost, timeout.
if(NOT EXISTS "${exe}")
  add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
  return()
endif()
execute_process(COMMAND "${exe}" --gtest_list_tests OUTPUT_VARIABLE listing ERROR_VARIABLE errors
                RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  # The executable cannot even list its cases: one test that runs it, so CTest reports the failure.
  add_test("${name}" "${exe}")
  return()
endif()
# Each case is listed on a line of its own, indented under its suite's.
string(REGEX MATCHALL "\n  [^\n]+" cases "\n${listing}")
list(LENGTH cases count)
math(EXPR shards "(${count} + ${cases_per_shard} - 1) / ${cases_per_shard}")
if(shards EQUAL 0)
  return()
endif()
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  add_test("${name}:${index}" "${exe}")
  set_tests_properties("${name}:${index}" PROPERTIES TIMEOUT ${timeout} COST ${cost}
                       ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
endforeach()
