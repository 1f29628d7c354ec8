// Visibility macros of the SDK.
//
// HEVRA_API marks the classes and functions that the host library exports.
// Plug-ins are compiled with hidden visibility; they export exactly their
// three entry points, each marked HEVRA_PLUGIN_EXPORT:
//
//   HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "201600";
//   HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject plugin);
//   HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin);
#pragma once

#define HEVRA_API __attribute__((visibility("default")))
#define HEVRA_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
