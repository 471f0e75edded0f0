# pendrel_test(NAME LABELS label... SOURCES file... [LIBS lib...])
#
# One GoogleTest executable; every test case of it becomes a CTest test of
# its own, run in its own process, carrying the given label (kit, encoder,
# app, e2e; kit-threads for the tests that CI runs again under
# ThreadSanitizer).
function(pendrel_test name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    PENDREL_BUILD_DIR="${CMAKE_BINARY_DIR}"
    PENDREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # gtest_discover_tests splits a list of labels on its way to
  # set_tests_properties, so a test carries one label; "kit-threads" is
  # selected both by `ctest -L kit` and by `ctest -L threads`.
  # A program that starts tells the desktop of itself (a hidden desktop
  # entry), and the program's own start installs its list type: tests do
  # it in desktop folders of the build's, never in the user's. A test that
  # looks at those files points the variables at folders of its own.
  set(desktop ${CMAKE_BINARY_DIR}/test-desktop)
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${T_LABELS}"
      # One variable each: gtest_discover_tests would split a list.
      ENVIRONMENT "XDG_DATA_HOME=${desktop}/data"
      ENVIRONMENT_MODIFICATION "XDG_CONFIG_HOME=set:${desktop}/config"
    DISCOVERY_TIMEOUT 60)
endfunction()

# Adds every folder directly below the current one that holds a
# CMakeLists.txt, so that each area of the tree owns its own build file.
function(pendrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
