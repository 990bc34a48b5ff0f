# Shared target settings: warnings in our code only (as errors when
# PIXOLUNE_WARNINGS_AS_ERRORS is on), sanitizer
# builds, and the test registration with its harness.

if(PIXOLUNE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(PIXOLUNE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT PIXOLUNE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "PIXOLUNE_SANITIZE must be empty, 'address' or 'thread'")
endif()

function(pixolune_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(PIXOLUNE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# pixolune_relative_path(target NAME path [INTERFACE]): NAME is defined in the
# code of the target (with INTERFACE, of each program that links it) as `path`
# (of the source or build tree) relative to the folder of the program, which
# support/program_folder.h resolves at run time. An absolute path would differ
# in every clone, and the compiler cache would not serve the objects that
# carry it to a fresh one. The program's folder is known at run time only with
# symbolic links resolved (/proc/self/exe), so both ends are taken that way
# here too: a source or build tree reached through a link would otherwise
# give a path that leads elsewhere.
file(REAL_PATH ${CMAKE_SOURCE_DIR} PIXOLUNE_REAL_SOURCE_DIR)
file(REAL_PATH ${CMAKE_BINARY_DIR} PIXOLUNE_REAL_BINARY_DIR)

# The generator expression of `path` with the source or build tree it lies in
# replaced by that tree's real folder.
function(pixolune_real_path out path)
  set(in_source "$<PATH:ABSOLUTE_PATH,NORMALIZE,$<PATH:RELATIVE_PATH,${path},${CMAKE_SOURCE_DIR}>,${PIXOLUNE_REAL_SOURCE_DIR}>")
  set(in_build "$<PATH:ABSOLUTE_PATH,NORMALIZE,$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>,${PIXOLUNE_REAL_BINARY_DIR}>")
  # The build tree may lie inside the source tree: it is asked first.
  set(${out} "$<IF:$<PATH:IS_PREFIX,NORMALIZE,${CMAKE_BINARY_DIR},${path}>,${in_build},$<IF:$<PATH:IS_PREFIX,NORMALIZE,${CMAKE_SOURCE_DIR},${path}>,${in_source},${path}>>" PARENT_SCOPE)
endfunction()

function(pixolune_relative_path target name path)
  cmake_parse_arguments(ARG "INTERFACE" "" "" ${ARGN})
  set(scope PRIVATE)
  if(ARG_INTERFACE)
    set(scope INTERFACE)
  endif()
  pixolune_real_path(real_path "${path}")
  pixolune_real_path(real_folder "$<TARGET_FILE_DIR:$<TARGET_PROPERTY:NAME>>")
  target_compile_definitions(${target} ${scope} ${name}="$<PATH:RELATIVE_PATH,${real_path},${real_folder}>")
endfunction()

# A header of another library is included by its path from one of these
# roots: "process/support/log.h", "edid_device_library/device_records.h".
# Inside a library a header is included by its file name from its own folder,
# else by its path from the library's folder, which each library adds itself.
set(PIXOLUNE_INCLUDE_ROOTS ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/externals)

# pixolune_library(name SOURCES ... [QT] [STANDALONE]) : a static library of
# our own code. QT turns on moc for the target; STANDALONE leaves out the
# include roots, for a library that includes nothing of ours.
function(pixolune_library name)
  cmake_parse_arguments(ARG "QT;STANDALONE" "" "SOURCES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  pixolune_warnings(${name})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(NOT ARG_STANDALONE)
    target_include_directories(${name} PUBLIC ${PIXOLUNE_INCLUDE_ROOTS})
  endif()
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
endfunction()

set(PIXOLUNE_TEST_HARNESS ${CMAKE_SOURCE_DIR}/tests/harness/run-test)
set_property(GLOBAL PROPERTY PIXOLUNE_CORE_TESTS "")

# pixolune_test(name SOURCES ... LIBS ... [XVFB] [CORE] [LABELS ...] [TIMEOUT s] [INSTANCES ...])
# One test executable is one ctest entry, run through the harness: a private
# HOME, non-interactive message boxes, and with XVFB an Xvfb of its own.
# CORE marks the tests that also run in the sanitizer builds. With INSTANCES,
# one entry per instance instead, name_instance, each running the tests of
# that value of a parameterised test (gtest's */instance).
function(pixolune_test name)
  cmake_parse_arguments(ARG "XVFB;CORE;QT" "TIMEOUT" "SOURCES;LIBS;LABELS;INSTANCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  pixolune_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  set(harness_args)
  set(labels ${ARG_LABELS})
  if(ARG_XVFB)
    list(APPEND harness_args --xvfb)
    list(APPEND labels gui)
  endif()
  if(ARG_CORE)
    list(APPEND labels core)
    set_property(GLOBAL APPEND PROPERTY PIXOLUNE_CORE_TESTS ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_INSTANCES)
    add_test(NAME ${name} COMMAND ${PIXOLUNE_TEST_HARNESS} ${harness_args} -- $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${labels}")
  endif()
  foreach(instance IN LISTS ARG_INSTANCES)
    add_test(NAME ${name}_${instance}
             COMMAND ${PIXOLUNE_TEST_HARNESS} ${harness_args} -- $<TARGET_FILE:${name}> --gtest_filter=*/${instance})
    set_tests_properties(${name}_${instance} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${labels}")
  endforeach()
endfunction()

# pixolune_update_script_beside(target): the update check's script program
# (src/update) is copied next to the executable `target`, where the update
# check looks for it.
function(pixolune_update_script_beside target)
  get_target_property(folder ${target} BINARY_DIR)
  string(MD5 key ${folder})
  set(copier update_script_beside_${key})
  if(NOT TARGET ${copier})
    add_custom_command(OUTPUT ${folder}/pixolune-update-script
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pixolune-update-script> ${folder}/pixolune-update-script
      DEPENDS pixolune-update-script)
    add_custom_target(${copier} DEPENDS ${folder}/pixolune-update-script)
  endif()
  add_dependencies(${target} ${copier})
endfunction()
