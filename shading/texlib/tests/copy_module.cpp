// A plug-in-like module that carries its own copy of the texture library.
#include "texlib.h"

extern "C" __attribute__((visibility("default"))) const int* texlibCopyTable()
{
    texlib::init();
    return texlib::__dingbat_p;
}

extern "C" __attribute__((visibility("default"))) float texlibCopyNoise(float x, float y, float z)
{
    return texlib::snoise3d(texlib::Vec3f{x, y, z});
}
