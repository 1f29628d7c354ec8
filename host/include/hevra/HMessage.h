// Host callbacks: the base of the message classes and the removal of a
// callback. Callbacks run synchronously on the main thread, in the order
// they were added, when their event happens.
#pragma once

#include <hevra/HStatus.h>

typedef unsigned long HCallbackId;

class HEVRA_API HMessage {
public:
    typedef void (*HBasicFunction)(void* clientData);

    // Removes a callback added by any of the message classes. Fails for an
    // id that is not (or no longer) registered. A callback removed while its
    // event is being sent is not called after the removal.
    static HStatus removeCallback(HCallbackId id);
};
