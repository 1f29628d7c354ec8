# Run by the tests hevra.clang.<shard> of a g++ build:
#   cmake -DCOMMANDS=<build>/compile_commands.json -DSOURCE=<source tree> -DSHARD=<i> -DSHARDS=<n>
#         "-DCLANG_FLAGS=<flags>" -P CheckClang.cmake
# Keeps the tree compiling with clang (the fuzz build's compiler) while the
# everyday build uses g++: every source of the host, the plug-ins and the
# fuzz targets (tests and benchmarks aside, which a fuzz build leaves out)
# goes through clang++ -fsyntax-only with the flags of its g++ command, the
# g++-only ones left out and the ones cmake/HevraOptions.cmake adds for clang
# (CLANG_FLAGS) put in. Shard <i> of <n> takes every n-th source, so that
# CTest spreads the work over its jobs. Skipped when clang++ is not installed.
cmake_minimum_required(VERSION 3.19)

find_program(clang NAMES clang++)
if(NOT clang)
  message("clang++ not found: the clang check is skipped.")
  return()
endif()

# Options of the g++ commands that clang does not know.
set(gccOnly "^-fvect-cost-model=")

file(READ "${COMMANDS}" json)
string(JSON count LENGTH "${json}")
set(problems "")
set(checked 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${SHARD} ${last} ${SHARDS})
  string(JSON file GET "${json}" ${i} file)
  file(RELATIVE_PATH relative "${SOURCE}" "${file}")
  if(NOT relative MATCHES "^(host|shading|skin_weights|modelling|importer|fuzz)/" OR relative MATCHES "/tests/")
    continue()
  endif()
  string(JSON dir GET "${json}" ${i} directory)
  string(JSON command GET "${json}" ${i} command)
  separate_arguments(args UNIX_COMMAND "${command}")
  list(POP_FRONT args)  # the compiler
  set(flags "")
  set(skipNext FALSE)
  foreach(arg IN LISTS args)
    if(skipNext)
      set(skipNext FALSE)
    elseif(arg STREQUAL "-o")
      set(skipNext TRUE)
    elseif(NOT arg STREQUAL "-c" AND NOT arg MATCHES "${gccOnly}")
      list(APPEND flags "${arg}")
    endif()
  endforeach()
  execute_process(COMMAND ${clang} ${flags} ${CLANG_FLAGS} -fsyntax-only -w
                  WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
  math(EXPR checked "${checked} + 1")
  if(NOT rc EQUAL 0)
    string(APPEND problems "${errors}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "Sources that clang does not compile:\n${problems}")
endif()
message(STATUS "${checked} sources compile with ${clang}.")
