// The command engine, in its parts (each header says more):
//
//   engine/Commands.h      the command registry: built-ins (how to add one)
//                          and plug-in commands
//   engine/CommandStack.h  the commands and texts running now, the current
//                          command's result
//   engine/RunText.h       running command text through the language, the
//                          idle queue, the output of `print`
//   engine/UndoQueue.h     the undo and redo queues, undo groups
//   engine/Notices.h       change notices handed to subscribers
//   engine/Session.h       option variables, a new scene, a new session, the
//                          end of the session
//
// The parts build on one another in that order; the plug-in loader
// (Plugins.h) builds on the registry and the queues, the tools (Tools.h) on
// those and the loader, and the session on all of them.
#pragma once

#include "engine/CommandDoor.h"
#include "engine/CommandStack.h"
#include "engine/Commands.h"
#include "engine/Notices.h"
#include "engine/RunText.h"
#include "engine/Session.h"
#include "engine/UndoQueue.h"
