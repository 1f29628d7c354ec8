// Reads arbitrary bytes as a plug-in file the way the loader checks one
// before it is opened: the ELF header, the program and section headers
// against the file's size. A damaged file is refused with a reason; only a
// file the check passes would be handed to the dynamic loader (never here).
#include "engine/Plugins.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string gPath;

void removeFile()
{
    if (gPath.empty()) return;
    std::remove(gPath.c_str());
    ::rmdir(gPath.substr(0, gPath.find_last_of('/')).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char tmpl[] = "/tmp/hevra-plugin-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    gPath = std::string(tmpl) + "/plugin.so";
    std::atexit(removeFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* fp = std::fopen(gPath.c_str(), "wb");
    if (!fp) std::abort();
    if (size && std::fwrite(data, 1, size, fp) != size) std::abort();
    std::fclose(fp);
    const std::string why = hevra::engine::checkSharedObject(gPath);
    // A file shorter than an ELF header is never taken.
    if (size < 64 && why.empty()) __builtin_trap();
    return 0;
}
