// Reads arbitrary bytes as a plug-in file the way the loader checks one
// before it is opened: the ELF header, the program and section headers
// against the file's size. A damaged file is refused with a reason; only a
// file the check passes would be handed to the dynamic loader (never here).
#include "InputFile.h"
#include "engine/Plugins.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static hevra::fuzz::InputFile file("plugin.so");
    const std::string& path = file.write(data, size);
    const std::string why = hevra::engine::checkSharedObject(path);
    // A file shorter than an ELF header is never taken.
    if (size < 64 && why.empty()) __builtin_trap();
    return 0;
}
