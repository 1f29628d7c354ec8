// The main of GoogleTest programs whose tests need Qt: the host's
// application is made first (offscreen without a display), and at the end
// the plug-ins are unloaded before the main window and the application go.
#include "ui/QtHost.h"

#include "engine/Engine.h"
#include "engine/Plugins.h"
#include "scene/Edit.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    hevra::ui::ensureApplication(&argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    hevra::engine::clearUndoQueues();
    hevra::scene::edit::clearScene();
    std::string error;
    if (!hevra::engine::plugins().unloadAll(&error)) std::fprintf(stderr, "unloading plug-ins: %s\n", error.c_str());
    hevra::ui::shutdown();
    return status;
}
