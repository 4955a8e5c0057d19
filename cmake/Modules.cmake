# Unity batches compile several sources as one: the standard, JSON, Qt and test
# templates are then instantiated and optimised once per batch instead of once
# per file, which is most of a cold build's time.
option(FW_UNITY "Compile the modules that ask for it in unity batches" ON)
function(fw_unity target)
  if(FW_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # Inside a batch every source counts as a header to this warning.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# One library per module: every .cpp under src/<name>/ belongs to it, so adding a
# file needs no build edit. Headers are reached as "<name>/<file>.hpp".
function(fw_module name)
  cmake_parse_arguments(ARG "UNITY" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  # A sub-folder with a CMakeLists.txt of its own is a library of its own.
  file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${sublists})
    get_filename_component(subdir ${list} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${subdir}/")
    list(FILTER resources EXCLUDE REGEX "^${subdir}/")
  endforeach()
  add_library(${name} STATIC ${sources} ${resources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(ARG_UNITY)
    fw_unity(${name})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  foreach(list ${sublists})
    get_filename_component(subdir ${list} DIRECTORY)
    add_subdirectory(${subdir})
  endforeach()
endfunction()

# One GoogleTest executable per module, registered in CTest as one test.
function(fw_module_tests module)
  cmake_parse_arguments(ARG "UNITY" "SHARDS" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${module}_tests ${sources})
  target_link_libraries(${module}_tests PRIVATE ${module} fw_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(ARG_UNITY)
    fw_unity(${module}_tests)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;FW_TEST_SERVER_DIR=${PROJECT_SOURCE_DIR}/tests/server;FW_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${module} COMMAND ${module}_tests)
    set_tests_properties(${module} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
    return()
  endif()
  # Most of a screen test waits on the test server and the event loop, so a
  # long suite split into GoogleTest shards runs side by side even on two cores.
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${module}.${shard} COMMAND ${module}_tests)
    set_tests_properties(${module}.${shard} PROPERTIES
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
      TIMEOUT 900 COST 100)  # the long suites start first
  endforeach()
endfunction()
