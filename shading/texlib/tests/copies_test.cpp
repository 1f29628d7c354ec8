// Two loaded modules that link the library each keep their own tables, and
// neither exports them.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using TableFn = const int* (*)();
using NoiseFn = float (*)(float, float, float);

TEST(Copies, EachModuleHasItsOwnHiddenTables)
{
    void* a = dlopen(TEXLIB_COPY_A, RTLD_NOW | RTLD_GLOBAL);
    void* b = dlopen(TEXLIB_COPY_B, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(a, nullptr) << dlerror();
    ASSERT_NE(b, nullptr) << dlerror();
    auto tableA = reinterpret_cast<TableFn>(dlsym(a, "texlibCopyTable"));
    auto tableB = reinterpret_cast<TableFn>(dlsym(b, "texlibCopyTable"));
    auto noiseA = reinterpret_cast<NoiseFn>(dlsym(a, "texlibCopyNoise"));
    auto noiseB = reinterpret_cast<NoiseFn>(dlsym(b, "texlibCopyNoise"));
    ASSERT_TRUE(tableA && tableB && noiseA && noiseB);

    EXPECT_NE(tableA(), tableB());
    EXPECT_EQ(tableA()[0], 154);
    EXPECT_EQ(tableB()[0], 154);
    EXPECT_EQ(noiseA(1.25f, 2.5f, -3.75f), noiseB(1.25f, 2.5f, -3.75f));

    // Nothing of the library is visible from outside either module.
    for (const char* name : {"_ZN6texlib11__dingbat_pE", "_ZN6texlib11__dingbat_gE",
                             "_ZN6texlib21__dingbat_initializedE", "_ZN6texlib6detail8initOnceEv"}) {
        EXPECT_EQ(dlsym(a, name), nullptr) << name;
        EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr) << name;
    }
    dlclose(b);
    dlclose(a);
}

}  // namespace
