# Helpers that turn the source layout into targets: every folder's .cpp files make one library,
# and every test folder's *_test.cpp files make one test program.

function(arvelo_warnings target)
  # -Wshadow, -Wconversion and -Wsign-conversion catch a name that hides another and a value that
  # silently changes when it moves to a narrower or differently signed type.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
    -Wshadow -Wconversion -Wsign-conversion)
  # Warnings fail every build that the tests use. The Release build that starts the application
  # does not stop on them: g++ 12's -O3 flow analysis reports false positives inside the standard
  # library and Qt (-Wrestrict, -Warray-bounds, -Wmaybe-uninitialized).
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Release>>:-Werror>)
endfunction()

# arvelo_library(name "dir1;dir2" deps...)
function(arvelo_library name dirs)
  set(sources "")
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
    list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} ${ARVELO_LIBRARY_TYPE} ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
    arvelo_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# arvelo_tests("dir1;dir2" lib [QT] [LABELS l1 l2...] [OWN_PROGRAM stem...])
# Every tests/<folder>/*_test.cpp of a folder goes into one test program, <folder>_tests (the
# folder's path with "_" for "/": tests/platform/ui makes platform_ui_tests), so that a build links
# one program per folder instead of one per file; a file added to the folder joins its program at
# the next build. ctest still runs each test in a process of its own (gtest_discover_tests). Test
# files of one folder share a program: their fixtures and helpers live in an anonymous namespace
# (or a header's inline ones), and one test suite name belongs to one file unless the fixture is
# shared through a header. A file that sets up the whole process before main (an environment
# variable that a library reads once, chosen while the program starts) would set it up for the
# folder's other tests too: it is named in OWN_PROGRAM (its file name without .cpp) and makes a
# program of its own, <folder>_<stem>.
function(arvelo_tests dirs lib)
  cmake_parse_arguments(T "QT" "" "LABELS;OWN_PROGRAM" ${ARGN})
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
    string(REPLACE "/" "_" prefix ${dir})
    string(REGEX REPLACE "^tests_" "" prefix ${prefix})
    set(shared "")
    foreach(src IN LISTS found)
      get_filename_component(stem ${src} NAME_WE)
      if(stem IN_LIST T_OWN_PROGRAM)
        arvelo_test_program(${prefix}_${stem} "${src}" ${lib} "${T_QT}" "${T_LABELS}")
      else()
        list(APPEND shared ${src})
      endif()
    endforeach()
    if(shared)
      arvelo_test_program(${prefix}_tests "${shared}" ${lib} "${T_QT}" "${T_LABELS}")
    endif()
  endforeach()
endfunction()

# arvelo_test_program(exe "sources" lib qt "labels"): one test program and its ctest tests.
function(arvelo_test_program exe sources lib qt labels)
  add_executable(${exe} ${sources})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(qt)
    target_sources(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/qt_main.cpp)
    target_link_libraries(${exe} PRIVATE ${lib} Qt6::Test GTest::gtest)
  else()
    target_link_libraries(${exe} PRIVATE ${lib} GTest::gtest GTest::gtest_main)
  endif()
  arvelo_warnings(${exe})
  # gtest_discover_tests passes each element of a list-valued property as an argument of
  # its own (ENVIRONMENT "A;B" would set only A, and make B a property name), so the
  # environment comes through `cmake -E env` and the labels are joined into one label:
  # ctest -L takes a regular expression, so -L tsan still finds "headless+tsan".
  # Under TSan, the suppressions of the third-party libraries TSan cannot follow (the same
  # options as scripts/test.sh), so that ctest alone reports what the script reports.
  set(sanitizer_env)
  if(ARVELO_SANITIZE STREQUAL "thread")
    set(sanitizer_env
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/support/tsan.supp")
  endif()
  # ARVELO_TEST_DATA: the shipped resources a test reads as the program would (the click).
  set_property(TARGET ${exe} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
    QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null ARVELO_MIDI_BACKEND=virtual
    ARVELO_TEST_DATA=${CMAKE_SOURCE_DIR}/src/resources ${sanitizer_env})
  list(JOIN labels "+" label)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${label}"
      TIMEOUT 300)
endfunction()
