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

# hevra_add_test_plugin(<name> SOURCES <files...> [LIBS <libs...>])
# A plug-in for the host's own tests: built like a plug-in of the suite, but
# into HEVRA_TESTPLUGINS_DIR, which loadPlugin does not search by default.
function(hevra_add_test_plugin name)
  # A build tree made before they had a folder of their own.
  file(REMOVE ${HEVRA_PLUGIN_DIR}/${name}.so)
  hevra_add_plugin(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${HEVRA_TESTPLUGINS_DIR})
endfunction()

# hevra_add_test(<name> SOURCES <files...> [LIBS <libs...>] [PLUGINS <plug-ins...>] [QT])
# A GoogleTest executable registered with CTest. PLUGINS are built first; the
# test finds them in HEVRA_TEST_PLUGIN_DIR, the host's test plug-ins in
# HEVRA_TESTPLUGINS_DIR (testing/EngineFixture.h adds it to the plug-in
# path). With QT the program's main makes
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
    HEVRA_TESTPLUGINS_DIR="${HEVRA_TESTPLUGINS_DIR}"
    HEVRA_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
    HEVRA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_PLUGINS)
    add_dependencies(${name} ${T_PLUGINS})
  endif()
  # Listing a test program's tests can take seconds on a busy machine or
  # under the sanitizers: give it a minute, not the default five seconds.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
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
    HEVRA_TESTPLUGINS_DIR="${HEVRA_TESTPLUGINS_DIR}"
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
    target_compile_definitions(${name} PRIVATE HEVRA_LIBFUZZER=1)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  if(F_CORPUS AND HEVRA_BUILD_TESTS)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # libFuzzer runs the corpus once and stops (it fuzzes on otherwise).
      # The sanitizer runtime is the shared one (HevraOptions.cmake): it
      # need not come first among the libraries.
      add_test(NAME ${name}.corpus COMMAND ${name} -runs=0 ${F_CORPUS})
      set_tests_properties(${name}.corpus PROPERTIES ENVIRONMENT "ASAN_OPTIONS=verify_asan_link_order=0")
    else()
      add_test(NAME ${name}.corpus COMMAND ${name} ${F_CORPUS})
    endif()
  endif()
endfunction()

# hevra_add_layer(<name> [STATIC] SOURCES <files...> [USES <layers...>] [LIBS <libs...>])
# One layer of the host library: the folder host/src/<name> as the library
# hevra_<name>. A layer builds only on the layers under it: USES names those
# it calls directly (each must have been added already; host/CMakeLists.txt
# adds them bottom to top) and brings their usage requirements; LIBS are
# outside libraries it needs. Every layer goes into hevra_sdk: an object
# library by default, STATIC for a layer that also serves on its own (the
# language). The test hevra.layers checks that no layer includes a header of
# a layer above it, and the target hevra_layer_<name>_links that its objects
# link with those of the layers under it alone.
function(hevra_add_layer name)
  cmake_parse_arguments(L "STATIC" "" "SOURCES;USES;LIBS" ${ARGN})
  get_property(known GLOBAL PROPERTY HEVRA_HOST_LAYERS)
  set(below "")
  foreach(use IN LISTS L_USES)
    if(NOT use IN_LIST known)
      message(FATAL_ERROR "Layer ${name} uses ${use}, which is not a layer added before it.")
    endif()
    get_property(under GLOBAL PROPERTY HEVRA_LAYER_BELOW_${use})
    list(APPEND below ${use} ${under})
  endforeach()
  list(REMOVE_DUPLICATES below)
  if(L_STATIC)
    add_library(hevra_${name} STATIC ${L_SOURCES})
  else()
    add_library(hevra_${name} OBJECT ${L_SOURCES})
  endif()
  set_target_properties(hevra_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # Calls inside the host library need not go through its symbol table.
  target_compile_options(hevra_${name} PRIVATE -fno-semantic-interposition)
  target_include_directories(hevra_${name} PUBLIC ${HEVRA_HOST_SOURCE_DIR} ${HEVRA_SDK_INCLUDE_DIR})
  foreach(use IN LISTS L_USES)
    target_link_libraries(hevra_${name} PUBLIC hevra_${use})
  endforeach()
  if(L_LIBS)
    target_link_libraries(hevra_${name} PUBLIC ${L_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY HEVRA_HOST_LAYERS ${name})
  set_property(GLOBAL PROPERTY HEVRA_LAYER_BELOW_${name} ${below})
  set_property(GLOBAL PROPERTY HEVRA_LAYER_DIR_${name} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# hevra_link_layers(<target>): links every host layer into <target> (the
# host library, linked with --no-undefined), writes the layer table the
# hevra.layers test reads, and adds for each object layer (the top one
# aside: <target> is its check) the link check: a shared library of its
# objects and those of the layers under it alone, linked with
# --no-undefined, so that a call into a layer above fails the build.
function(hevra_link_layers target)
  get_property(layers GLOBAL PROPERTY HEVRA_HOST_LAYERS)
  list(GET layers -1 top)
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  set(table "set(HEVRA_LAYERS ${layers})\n")
  foreach(layer IN LISTS layers)
    target_link_libraries(${target} PRIVATE hevra_${layer})
    get_property(below GLOBAL PROPERTY HEVRA_LAYER_BELOW_${layer})
    get_property(dir GLOBAL PROPERTY HEVRA_LAYER_DIR_${layer})
    string(APPEND table "set(HEVRA_LAYER_DIR_${layer} \"${dir}\")\nset(HEVRA_LAYER_BELOW_${layer} ${below})\n")
    get_target_property(type hevra_${layer} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY" AND NOT layer STREQUAL top)
      set(check hevra_layer_${layer}_links)
      add_library(${check} SHARED)
      foreach(under IN LISTS below)
        get_target_property(under_type hevra_${under} TYPE)
        if(under_type STREQUAL "OBJECT_LIBRARY")
          target_sources(${check} PRIVATE $<TARGET_OBJECTS:hevra_${under}>)
        endif()
      endforeach()
      target_link_libraries(${check} PRIVATE hevra_${layer} ${CMAKE_DL_LIBS})
      target_link_options(${check} PRIVATE -Wl,--no-undefined)
      set_target_properties(${check} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-checks)
    endif()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/hevra_layers.cmake "${table}")
  if(HEVRA_BUILD_TESTS)
    add_test(NAME hevra.layers
      COMMAND ${CMAKE_COMMAND} -DTABLE=${CMAKE_BINARY_DIR}/hevra_layers.cmake -DSOURCE=${CMAKE_SOURCE_DIR}
              -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  endif()
endfunction()
