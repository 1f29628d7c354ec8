// The command engine: engine/Engine.h gathers the parts that run commands
// and text (the registry, the running stack, notices, the undo queues,
// running text, the session). The engine's files, bottom to top: each part
// (a header with its source, or a source alone) includes only the parts
// listed before it, which the test hevra.layers checks against this list (a
// new file of the engine takes its place in it):
//
//   engine/PluginRecord.h  what the host keeps of a loaded plug-in
//   engine/CommandDoor.h   the journal, the message log, the registration
//                          log, the hook that runs host command text
//   engine/CommandSyntax.h a command's declared flags, read by the command
//                          and printed by `help`
//   engine/Commands.h      the command registry: built-ins (how to add one)
//                          and plug-in commands
//   engine/CommandStack.h  the commands and texts running now, the current
//                          command's result
//   engine/Notices.h       change notices handed to subscribers after a
//                          command
//   engine/UndoQueue.h     the undo and redo queues, undo groups (queuing a
//                          command, its undo and redo deliver its notices)
//   engine/RunText.h       running command text through the language (each
//                          command queued for undo, its notices delivered),
//                          the idle queue, the output of `print`
//   engine/Events.h        named host events and their callbacks
//   engine/Selection.h     the active selection and hilite list
//   engine/Contexts.h      tool contexts: the current tool, the select tool
//   engine/ViewPicking.h   the active view's camera and picking
//   engine/ViewFraming.cpp framing the selection in the active view
//   engine/Plugins.h       the plug-in loader
//   engine/Tools.h         plug-ins' tool contexts and the events they get
//   engine/Session.h       option variables, a new scene, a new session, the
//                          end of the session
//   engine/Engine.h        this header
//   engine/Translators.h   file translators, reading a file through one
//   engine/HGlobal.cpp     the SDK's classes made here: HGlobal,
//   engine/SdkCommands.cpp the command classes,
//   engine/SdkTools.cpp    the tool classes,
//   engine/SdkView.cpp     the view
#pragma once

#include "engine/CommandDoor.h"
#include "engine/Commands.h"
#include "engine/CommandStack.h"
#include "engine/Notices.h"
#include "engine/UndoQueue.h"
#include "engine/RunText.h"
#include "engine/Session.h"
