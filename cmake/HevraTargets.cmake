# Helpers that every area of the tree uses to declare its targets.

# hevra_add_plugin(<name> SOURCES <files...> [LIBS <libs...>])
# Builds one plug-in library, <plug-in dir>/<name>.so, that links the host
# SDK library. Everything is hidden except the three entry points, which the
# SDK marks with HEVRA_PLUGIN_EXPORT.
function(hevra_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${HEVRA_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE hevra_sdk ${P_LIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_property(GLOBAL APPEND PROPERTY HEVRA_PLUGINS ${name})
endfunction()

# hevra_add_test(<name> SOURCES <files...> [LIBS <libs...>] [PLUGINS <plug-ins...>] [QT])
# A GoogleTest executable registered with CTest. PLUGINS are built first; the
# test finds them in HEVRA_TEST_PLUGIN_DIR. With QT the program's main makes
# the host's Qt application first (host/ui) and links the UI library.
function(hevra_add_test name)
  if(NOT HEVRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;PLUGINS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest hevra_qt_test_main ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE
    HEVRA_TEST_PLUGIN_DIR="${HEVRA_PLUGIN_DIR}"
    HEVRA_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
    HEVRA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_PLUGINS)
    add_dependencies(${name} ${T_PLUGINS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# hevra_add_benchmark(<name> SOURCES <files...> [LIBS <libs...>])
# A Google Benchmark executable; built with the tree, never run by CTest.
function(hevra_add_benchmark name)
  if(NOT HEVRA_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  target_compile_definitions(${name} PRIVATE
    HEVRA_TEST_PLUGIN_DIR="${HEVRA_PLUGIN_DIR}"
    HEVRA_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# hevra_add_fuzzer(<name> SOURCES <files...> [LIBS <libs...>] [CORPUS <dir>])
# With clang the target is a libFuzzer binary with ASan and UBSan. With any
# other compiler it is linked against a small driver that replays files, so
# the corpus still runs. When CORPUS is given, CTest replays it.
function(hevra_add_fuzzer name)
  if(NOT HEVRA_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;CORPUS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  if(F_CORPUS AND HEVRA_BUILD_TESTS)
    add_test(NAME ${name}.corpus COMMAND ${name} ${F_CORPUS})
  endif()
endfunction()
