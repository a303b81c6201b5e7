# The interpreter of both dialects and the differential check: test code only, never installed
# and never linked into the program. Built for the tests and for the fuzz targets.
if(QUORLEN_TESTS OR QUORLEN_FUZZ)
  file(GLOB basic_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/basic/*.cpp)
  add_library(quorlen_basic STATIC ${basic_sources})
  target_include_directories(quorlen_basic PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                                  ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(quorlen_basic PUBLIC quorlen_calc)
  quorlen_warnings(quorlen_basic)

  # The check: translates as `quorlen convert` does, runs both sides and compares them; and the
  # generator of programs.
  file(GLOB difftest_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/difftest/*.cpp)
  add_library(quorlen_difftest STATIC ${difftest_sources})
  target_link_libraries(quorlen_difftest PUBLIC quorlen_basic quorlen_convert)
  quorlen_warnings(quorlen_difftest)

  # `difftest SOURCE [--keys FILE] [--seed N] [--steps N]`, in the build tree only.
  add_executable(difftest ${CMAKE_CURRENT_SOURCE_DIR}/tests/difftest/difftest_main.cpp)
  target_link_libraries(difftest PRIVATE quorlen_difftest)
  quorlen_warnings(difftest)
  # `difftest-generator [--seconds N] [--seed N] [--count N] [--keep DIR]`: generated programs
  # through the check, for a time or a count (CI runs it for a minute).
  add_executable(difftest-generator ${CMAKE_CURRENT_SOURCE_DIR}/tests/difftest/generator_main.cpp)
  target_link_libraries(difftest-generator PRIVATE quorlen_difftest)
  quorlen_warnings(difftest-generator)
endif()

if(QUORLEN_TESTS)
  # The interpreter's own tests, and the check on the programs of the tests.
  file(GLOB basic_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/basic/*.cpp)
  add_executable(basic_tests ${basic_test_sources})
  target_link_libraries(basic_tests PRIVATE quorlen_difftest quorlen_test_support GTest::gtest
                                            GTest::gtest_main)
  target_compile_definitions(basic_tests PRIVATE QUORLEN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
                                                 DIFFTEST_BINARY="$<TARGET_FILE:difftest>")
  add_dependencies(basic_tests difftest)
  quorlen_warnings(basic_tests)
  gtest_discover_tests(basic_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endif()
