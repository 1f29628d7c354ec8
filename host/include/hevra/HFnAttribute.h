// Function set of all attributes: names and flags.
//
// Host defaults of the flags: storable, readable, writable and connectable
// on; keyable, hidden, used as colour and array off; disconnect behaviour
// disconnectBehavior2.
#pragma once

#include <hevra/HFnBase.h>
#include <hevra/HString.h>

namespace hevra::scene {
class Attribute;
}

class HEVRA_API HFnAttribute : public HFnBase {
public:
    // What happens to a destination when its incoming connection is removed:
    // 0 removes an array element (other plugs go back to their default),
    // 1 puts the default value back, 2 keeps the last value that came in.
    enum DisconnectBehavior {
        disconnectBehavior0 = 0,
        disconnectBehavior1 = 1,
        disconnectBehavior2 = 2,
    };

    HFnAttribute() = default;
    explicit HFnAttribute(const HObject& attribute, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    HString name(HStatus* ReturnStatus = nullptr) const;
    HString shortName(HStatus* ReturnStatus = nullptr) const;
    HObject parent(HStatus* ReturnStatus = nullptr) const;

    bool isStorable(HStatus* ReturnStatus = nullptr) const;
    bool isKeyable(HStatus* ReturnStatus = nullptr) const;
    bool isReadable(HStatus* ReturnStatus = nullptr) const;
    bool isWritable(HStatus* ReturnStatus = nullptr) const;
    bool isHidden(HStatus* ReturnStatus = nullptr) const;
    bool isUsedAsColor(HStatus* ReturnStatus = nullptr) const;
    bool isArray(HStatus* ReturnStatus = nullptr) const;
    bool isConnectable(HStatus* ReturnStatus = nullptr) const;
    DisconnectBehavior disconnectBehavior(HStatus* ReturnStatus = nullptr) const;

    HStatus setStorable(bool state);
    HStatus setKeyable(bool state);
    HStatus setReadable(bool state);
    HStatus setWritable(bool state);
    HStatus setHidden(bool state);
    HStatus setUsedAsColor(bool state);
    HStatus setArray(bool state);
    HStatus setConnectable(bool state);
    HStatus setDisconnectBehavior(DisconnectBehavior behavior);

protected:
    // The attribute record, or null when the function set has no attribute.
    hevra::scene::Attribute* attr() const;
};
