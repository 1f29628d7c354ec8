// The 32-bit identifier of a registered node type.
#pragma once

#include <hevra/HevraExport.h>

class HEVRA_API HTypeId {
public:
    HTypeId() = default;
    HTypeId(unsigned int id) : m_id(id) {}

    unsigned int id() const { return m_id; }
    bool operator==(const HTypeId& o) const { return m_id == o.m_id; }
    bool operator!=(const HTypeId& o) const { return m_id != o.m_id; }

private:
    unsigned int m_id = 0;
};
