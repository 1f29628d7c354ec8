// A mouse or key event handed to a tool context.
//
// Positions are view pixels: (0, 0) is the bottom-left pixel of the view and
// y grows upwards, as in H3dView and HGlobal::selectFromScreen.
#pragma once

#include <hevra/HStatus.h>

class HEVRA_API HEvent {
public:
    // The button of a gesture.
    enum MouseButtonType {
        mouseButtonLeft = 64,
        mouseButtonMiddle = 128,
        mouseButtonRight = 256,
    };

    HEvent() = default;

    // Where the event happened.
    HStatus getPosition(short& x, short& y) const;
    bool isModifierShift(HStatus* ReturnStatus = nullptr) const;
    bool isModifierControl(HStatus* ReturnStatus = nullptr) const;
    // Buttons held while the event happened: at a release the released
    // button is no longer held.
    bool isModifierLeftMouseButton(HStatus* ReturnStatus = nullptr) const;
    bool isModifierMiddleMouseButton(HStatus* ReturnStatus = nullptr) const;
    // The button of the gesture (press, drags, holds and release alike).
    MouseButtonType mouseButton(HStatus* ReturnStatus = nullptr) const;

    // Host side: not for plug-ins.
    struct State {
        short x = 0, y = 0;
        MouseButtonType button = mouseButtonLeft;
        bool shift = false, control = false;
        bool leftHeld = false, middleHeld = false;
    };
    explicit HEvent(const State& state) : m_state(state) {}
    const State& state() const { return m_state; }

private:
    State m_state;
};
