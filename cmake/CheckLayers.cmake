# Run by the test hevra.layers:
#   cmake -DTABLE=<build>/hevra_layers.cmake -DSOURCE=<source tree> -P CheckLayers.cmake
# Fails when a header or source of a host layer (its folder and the folders
# in it, tests aside) includes a header of a layer that is not under it
# ("#include "engine/Engine.h"" in the scene, say), and when any file of the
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
# The engine's own order, where a part lies under others: the command
# registry under the undo queues (the loader drops a command's entries before
# the registry deregisters it), the loader and the engine as a whole
# (engine/Engine.h); the events under the loader (they read its plug-in
# record, engine/PluginRecord.h) and the engine as a whole; view picking too
# (it reaches the scene through the edit path, scene/Edit.h).
if(SOURCE)
  set(above_Commands UndoQueue Plugins Engine)
  set(above_Events Plugins Engine)
  set(above_ViewPicking Plugins Engine)
  foreach(part Commands Events ViewPicking)
    string(REPLACE ";" "|" above "${above_${part}}")
    foreach(file ${SOURCE}/host/src/engine/${part}.h ${SOURCE}/host/src/engine/${part}.cpp)
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"engine/(${above})\\.h\"")
      foreach(line IN LISTS includes)
        string(APPEND problems "  ${file}: ${line}\n")
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Parts of the engine that include a part built on them:\n${problems}")
  endif()
endif()
list(LENGTH HEVRA_LAYERS count)
message(STATUS "${count} layers, each including only itself and the layers under it.")
