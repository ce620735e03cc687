# Every test CTest runs has TMPDIR in this build folder: what a test killed by its timeout or a
# crash could not remove goes with the build folder, not into the machine's /tmp, and clones
# testing at once never share one. The variable is set in CTest's own process while it reads the
# list of tests, so each test inherits it wherever it was added.
set(ZT_TEST_TMPDIR ${PROJECT_BINARY_DIR}/test_tmp)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/test_tmpdir.cmake
     CONTENT "file(MAKE_DIRECTORY \"${ZT_TEST_TMPDIR}\")\nset(ENV{TMPDIR} \"${ZT_TEST_TMPDIR}\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/test_tmpdir.cmake)
