// Runs arbitrary bytes as command text through the command engine on a
// fresh scene, with every built-in command of the host: the text must end
// with a result or an error on the message line, never crash, hang without
// bound or hold on to memory after the session is reset. The target works
// in a sandbox (Sandbox.h): files the text writes go to a temporary folder,
// emptied after each input and removed at the end; plug-ins cannot be
// loaded.
#include "Sandbox.h"
#include "engine/CommandDoor.h"
#include "engine/Engine.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string gWork;
const bool gVerbose = std::getenv("HEVRA_FUZZ_VERBOSE") != nullptr;  // prints each outcome

void emptyWorkFolder()
{
    if (gWork.empty()) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(gWork, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Mesa keeps no shader cache in the home folder (out of reach anyway).
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    gWork = hevra::fuzz::sandboxFuzzTarget(argc ? *argc : 0, argv ? *argv : nullptr);
    hevra::engine::setMessageEcho(false);
    hevra::engine::setOutput([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace hevra::engine;
    resetSession();
    clearMessages();
    clearJournal();
    interpreter().setStepLimit(20000);
    interpreter().setMemoryLimit(std::size_t(256) << 20);
    std::string text(reinterpret_cast<const char*>(data), size);
    TextOutcome out = runText(text, "fuzz", false, true);
    // A failure is always reported on the message line.
    if (!out.status && messages().empty()) __builtin_trap();
    if (gVerbose) std::fprintf(stderr, "%s\n", out.status ? "ok" : out.error.c_str());
    resetSession();
    clearMessages();
    clearJournal();
    emptyWorkFolder();
    return 0;
}
