// The registry of file translators that plug-ins register (beside the
// command and node-type registries), and reading a file through one.
#pragma once

#include <hevra/HPxFileTranslator.h>
#include <hevra/HStatus.h>

#include <memory>
#include <string>
#include <vector>

namespace hevra::engine {

class PluginRecord;

// Names of the registered translators, in registration order.
std::vector<std::string> translatorNames();
// Those of them that `plugin` registered.
std::vector<std::string> translatorsOf(const PluginRecord* plugin);

// A new translator object of the registration named `name` (null when there
// is none); the caller owns it.
std::unique_ptr<HPxFileTranslator> makeTranslator(const std::string& name);

// Picks the translator for a file: the one named `type` when given; else the
// first whose fileExtension() is the file's extension (letter case aside);
// else the first whose recognizeFile() says yes to the file's first bytes
// (then the first that says maybe). Fails with a message when none fits or
// the named one does not exist.
HStatus chooseTranslator(const std::string& path, const std::string& type, std::string& chosen, std::string* error);

// `file -import` / `file -open`: chooses the translator, checks that it can
// read (and, to open, that it can open a scene: refused before anything
// changes otherwise), starts a new scene when opening, and calls its
// readFile. The idle queue runs afterwards, also when the read failed
// part-way (what was read stays in the scene).
HStatus importFile(const std::string& path, const std::string& type, const std::string& options, std::string* error);
HStatus openFile(const std::string& path, const std::string& type, const std::string& options, std::string* error);

}  // namespace hevra::engine
