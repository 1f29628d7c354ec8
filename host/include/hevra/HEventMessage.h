// Named host events: "SelectionChanged" (the active selection changed),
// "SceneOpened" (a new scene was opened: file -new).
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HMessage.h>
#include <hevra/HString.h>

class HEVRA_API HEventMessage : public HMessage {
public:
    // Calls `func` with `clientData` every time the event happens. Returns
    // the id for HMessage::removeCallback; fails (id 0) for an unknown event
    // name or a null function. Callbacks a plug-in leaves behind are removed
    // when it is unloaded.
    static HCallbackId addEventCallback(const HString& eventName, HMessage::HBasicFunction func,
                                        void* clientData = nullptr, HStatus* ReturnStatus = nullptr);
    static HStatus getEventNames(HStringArray& names);
};
