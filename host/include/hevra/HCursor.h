// A mouse cursor a tool context shows over the view.
#pragma once

#include <hevra/HevraExport.h>

class HEVRA_API HCursor {
public:
    HCursor() = default;

    static const HCursor defaultCursor;
    static const HCursor pencilCursor;

    bool operator==(const HCursor& other) const { return m_shape == other.m_shape; }
    bool operator!=(const HCursor& other) const { return m_shape != other.m_shape; }

    // Host side: not for plug-ins. The cursor's shape ("default", "pencil").
    explicit HCursor(const char* shape) : m_shape(shape) {}
    const char* shape() const { return m_shape; }

private:
    const char* m_shape = "default";
};
