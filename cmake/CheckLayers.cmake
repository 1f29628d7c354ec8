# Run by the test hevra.layers:
#   cmake -DTABLE=<build>/hevra_layers.cmake -DSOURCE=<source tree> -P CheckLayers.cmake
# Fails when a header or source of a host layer (its folder and the folders
# in it, tests aside) includes a header of a layer that is not under it
# ("#include "engine/Engine.h"" in the scene, say); when a layer's tests
# include what the layer does not build on (other than the host's test
# fixtures, testing/, and headers beside them); and when any file of the
# tree, tests included, outside the edit path includes the scene's mutators
# (scene/SceneWrites.h) or the path's private header (scene/EditSteps.h), or
# outside the scene's folder the writers of the data nodes keep
# (scene/NodeWrites.h): every other change of the scene goes through the
# edit path's operations (scene/Edit.h). The private header of the class Scene (scene/ScenePrivate.h)
# belongs to the class's own files alone. And when a plug-in's source (tests
# aside) includes a host header other than the SDK's (hevra/), the big
# blocks' (bigblocks/) and, for FacetKit, the internal framework's
# (internal/). And when a part of the engine includes a part built on it.
cmake_minimum_required(VERSION 3.18)
include(${TABLE})
set(problems "")

# Adds to `problems` each include of `file` (quoted with one of the
# characters in `quotes`) whose first folder is in the list named `known_list`
# and not in the list named `allowed_list`, followed by `note`.
function(check_folder_includes file quotes known_list allowed_list note)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+[${quotes}][A-Za-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+[${quotes}]([A-Za-z_]+)/.*" "\\1" used "${line}")
    if(used IN_LIST ${known_list} AND NOT used IN_LIST ${allowed_list})
      string(APPEND problems "  ${file}: ${line}${note}\n")
    endif()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

foreach(layer IN LISTS HEVRA_LAYERS)
  set(allowed ${layer} ${HEVRA_LAYER_BELOW_${layer}})
  set(under "${HEVRA_LAYER_BELOW_${layer}}")
  if(NOT under)
    set(under "no other layer")
  endif()
  file(GLOB_RECURSE files ${HEVRA_LAYER_DIR_${layer}}/*.h ${HEVRA_LAYER_DIR_${layer}}/*.cpp)
  list(FILTER files EXCLUDE REGEX "/tests/")
  foreach(file IN LISTS files)
    check_folder_includes(${file} "\"" HEVRA_LAYERS allowed " (the ${layer} layer builds on ${under})")
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "Includes of layers that are not under the including one:\n${problems}")
endif()

# A layer's tests (its tests/ folders) build on what the layer does: the
# layer itself, the layers under it and the host's test fixtures
# (testing/). A header named without a folder is one of the tests' own,
# found beside the including file: what a plug-in owns is tested from the
# plug-in's own tests.
foreach(layer IN LISTS HEVRA_LAYERS)
  set(allowed ${layer} ${HEVRA_LAYER_BELOW_${layer}} testing)
  set(known ${HEVRA_LAYERS} internal ui testing)
  file(GLOB_RECURSE files ${HEVRA_LAYER_DIR_${layer}}/*.h ${HEVRA_LAYER_DIR_${layer}}/*.cpp)
  list(FILTER files INCLUDE REGEX "/tests/")
  foreach(file IN LISTS files)
    check_folder_includes(${file} "\"" known allowed " (the ${layer} layer's tests build on it, the layers under it and testing/)")
    file(STRINGS ${file} bare REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^/\"]+\"")
    get_filename_component(folder ${file} DIRECTORY)
    foreach(line IN LISTS bare)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" name "${line}")
      if(NOT EXISTS ${folder}/${name})
        string(APPEND problems "  ${file}: ${line} (not beside it: a header of another folder is named with its folder)\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "Tests of a layer that include what the layer does not build on:\n${problems}")
endif()

# The scene's mutators (scene/SceneWrites.h): the edit path (its private
# header scene/EditSteps.h and its three files), the parent links it makes
# (Dag.cpp), the default nodes of a new scene (BuiltinNodes.cpp), and the
# scene's own unit tests. The writers of names, values, locks, shapes'
# geometry and skin weights (scene/NodeWrites.h): the scene's files and
# unit tests. The edit path's private header: its own files. What the files
# of the class Scene share (scene/ScenePrivate.h): those files. A test
# elsewhere that must change the scene does so through the edit path.
if(SOURCE)
  set(files "")
  foreach(folder host shading skin_weights modelling importer bench fuzz)
    file(GLOB_RECURSE found ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  # Each entry is a regular expression over the path under host/src/.
  set(editPath scene/Edit.cpp scene/EditSteps.cpp scene/EditRecords.cpp)
  set(sceneTests "scene/tests/[^/]+")
  set(private_SceneWrites ${editPath} scene/EditSteps.h scene/Dag.cpp scene/BuiltinNodes.cpp scene/SceneWrites.h
      ${sceneTests})
  set(private_NodeWrites "scene/[^/]+" ${sceneTests})
  set(private_EditSteps ${editPath} scene/EditSteps.h)
  set(private_ScenePrivate scene/Scene.cpp scene/SceneEvaluation.cpp scene/SceneUndo.cpp scene/ScenePrivate.h)
  foreach(header SceneWrites NodeWrites EditSteps ScenePrivate)
    foreach(file IN LISTS files)
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"scene/${header}\\.h\"")
      if(NOT includes)
        continue()
      endif()
      set(allowed FALSE)
      foreach(writer IN LISTS private_${header})
        if(file MATCHES "/host/src/${writer}$")
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        string(APPEND problems "  ${file}: scene/${header}.h\n")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Files that include a private header of the scene (scene/SceneWrites.h, scene/NodeWrites.h, scene/EditSteps.h, scene/ScenePrivate.h) outside the files it is for:\n${problems}")
  endif()
endif()
# Plug-ins see the host through the SDK (hevra/) and the process's big
# memory (bigblocks/); FacetKit, built on the internal modelling framework,
# through the framework's headers (internal/) too. No source of a plug-in
# (its tests and their fixtures aside) includes a header of another folder
# of the host: its layers, the framework, the Qt library (ui/) or the test
# fixtures (testing/). A plug-in's own folders (table/, common/, ...) are
# its business.
if(SOURCE)
  set(hostFolders ${HEVRA_LAYERS} internal ui testing)
  foreach(folder shading skin_weights modelling importer)
    file(GLOB_RECURSE files ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp)
    list(FILTER files EXCLUDE REGEX "/tests?/|/testing/")
    foreach(file IN LISTS files)
      set(allowed "")
      if(file MATCHES "^${SOURCE}/modelling/FacetKit/")
        set(allowed internal)
      endif()
      check_folder_includes(${file} "\"<" hostFolders allowed "")
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Plug-in sources that include host headers other than hevra/, bigblocks/ and (FacetKit) internal/:\n${problems}")
  endif()
endif()
# The engine's own order: engine/Engine.h lists its files bottom to top
# ("//   engine/NAME.h" for a header with its source, "//   engine/NAME.cpp"
# for a source alone); each includes only the parts listed before it, and
# every file of the engine has its place in the list.
if(SOURCE)
  set(engineDir ${SOURCE}/host/src/engine)
  file(STRINGS ${engineDir}/Engine.h listed REGEX "^//   engine/[A-Za-z]+\\.(h|cpp)( |$)")
  set(order "")
  foreach(line IN LISTS listed)
    string(REGEX REPLACE "^//   engine/([A-Za-z]+)\\..*" "\\1" part "${line}")
    list(APPEND order ${part})
  endforeach()
  if(NOT order)
    string(APPEND problems "  ${engineDir}/Engine.h: no list of the engine's parts\n")
  endif()
  file(GLOB engineFiles ${engineDir}/*.h ${engineDir}/*.cpp)
  foreach(file IN LISTS engineFiles)
    get_filename_component(part ${file} NAME_WE)
    list(FIND order ${part} rank)
    if(rank EQUAL -1)
      string(APPEND problems "  ${file}: not in engine/Engine.h's list of parts\n")
      continue()
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"engine/[A-Za-z]+\\.h\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*\"engine/([A-Za-z]+)\\.h\".*" "\\1" used "${line}")
      list(FIND order ${used} usedRank)
      if(usedRank GREATER rank)
        string(APPEND problems "  ${file}: ${line} (listed after ${part})\n")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Parts of the engine that include a part listed after them in engine/Engine.h:\n${problems}")
  endif()
endif()
list(LENGTH HEVRA_LAYERS count)
message(STATUS "${count} layers, each including only itself and the layers under it.")
