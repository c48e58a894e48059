# Run by CTest: fails when a test that CTest lists carries a dump of its
# parameter's bytes (a parameter type without a printer) instead of words
# that say which case it is. Such a dump also holds addresses, so the name
# changes from build to build.
#   cmake -DCTEST=<ctest> -DBUILD=<build dir> -P ReadableNames.cmake
#
# Even a listing writes Testing/Temporary/LastTest.log where it runs, and this
# script runs inside a run of the whole suite, whose log that is. So the
# listing runs on a copy of the build's test files (they name the test
# programs by full path), and the run's own log is left alone.
set(copy ${BUILD}/tests/names-listing)
file(REMOVE_RECURSE ${copy})
file(GLOB_RECURSE testfiles RELATIVE ${BUILD} ${BUILD}/CTestTestfile.cmake)
foreach(f ${testfiles})
  if(NOT f MATCHES "^tests/names-listing/")
    get_filename_component(dir ${copy}/${f} DIRECTORY)
    file(COPY ${BUILD}/${f} DESTINATION ${dir})
  endif()
endforeach()
execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${copy} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${copy})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${rc})")
endif()
string(REGEX MATCHALL "Test +#[0-9]+:" listed "${listing}")
list(LENGTH listed count)
if(count LESS 2)
  message(FATAL_ERROR "ctest -N listed no tests:\n${listing}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*-byte object[^\n]*" dumps "${listing}")
list(LENGTH dumps bad)
if(bad GREATER 0)
  string(REPLACE ";" "\n" text "${dumps}")
  message(FATAL_ERROR "${bad} of ${count} test names hold a byte dump of their parameter; "
                      "give its type a PrintTo:\n${text}")
endif()
message(STATUS "${count} test names, none with a byte dump")
