# Compiler settings shared by every target of the tree.
# Shading results are exact to the last float step: no contraction into
# fused multiply-adds and no fast-math anywhere.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

if(HEVRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang links its sanitizer runtime statically into programs only; the
    # shared libraries, linked with --no-undefined, need the shared one.
    add_link_options(-shared-libasan)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(asan_runtime_dir "${asan_runtime}" DIRECTORY)
    list(APPEND CMAKE_BUILD_RPATH "${asan_runtime_dir}")
  endif()
  # The tests' environment: CTest reads this script before it lists or runs
  # any test, so test discovery, the tests and the hevra runs they start all
  # leave the Qt libraries' own leaks aside (tools/sanitizers/lsan-qt.supp).
  set(HEVRA_LSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/tools/sanitizers/lsan-qt.supp")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/sanitizer-env.cmake.in" "${CMAKE_BINARY_DIR}/sanitizer-env.cmake" @ONLY)
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_BINARY_DIR}/sanitizer-env.cmake")
endif()

# A fuzzing build: the host libraries carry the coverage instrumentation that
# guides the fuzz targets linking them (fuzz/host).
if(HEVRA_FUZZ_COVERAGE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Older clang leaves sized deallocation off by default; the tree's aligned
# allocators call the sized operator delete. (The clang check of a g++ build,
# cmake/CheckClang.cmake, adds the same flags.)
set(HEVRA_CLANG_CXX_FLAGS -fsized-deallocation)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${HEVRA_CLANG_CXX_FLAGS}>)
endif()
