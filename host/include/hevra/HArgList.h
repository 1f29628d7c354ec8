// The arguments of one command execution, as the host hands them to
// HPxCommand::doIt: flags ("-width") and values in the order they were
// written, an array value spread over as many arguments as it has elements.
#pragma once

#include <hevra/HStatus.h>
#include <hevra/HString.h>

#include <vector>

class HEVRA_API HArgList {
public:
    HArgList() = default;

    unsigned int length(HStatus* ReturnStatus = nullptr) const;

    // Argument `index` read as the given type. Each fails (status failure,
    // value 0 / "" / false) when there is no such argument or it does not
    // read as that type: a number must be wholly a number ("12", "-0.5",
    // "1e-05"), an int must be whole and fit in 32 bits, a bool is a number
    // (non-zero is true) or one of true/false/on/off/yes/no. A flag reads
    // only as a string ("-width"). asString gives every argument as text,
    // numbers as the host writes them.
    HString asString(unsigned int index, HStatus* ReturnStatus = nullptr) const;
    int asInt(unsigned int index, HStatus* ReturnStatus = nullptr) const;
    double asDouble(unsigned int index, HStatus* ReturnStatus = nullptr) const;
    bool asBool(unsigned int index, HStatus* ReturnStatus = nullptr) const;

    // Building a list (the host, and tests that call doIt directly). A string
    // that starts with '-' and a letter is a flag.
    HArgList& addArg(const HString& text);
    HArgList& addArg(const char* text) { return addArg(HString(text)); }
    HArgList& addArg(int value);
    HArgList& addArg(double value);
    HArgList& addArg(bool value) { return addArg(value ? 1 : 0); }

    // Host side: not for plug-ins.
    enum ItemKind : unsigned char { itemString, itemInt, itemDouble, itemFlag };
    struct Item {
        ItemKind kind = itemString;
        HString text;
        double number = 0.0;
    };
    void addItem(const Item& item) { m_items.push_back(item); }
    const Item* item(unsigned int index) const { return index < m_items.size() ? &m_items[index] : nullptr; }
    bool isFlag(unsigned int index) const { return index < m_items.size() && m_items[index].kind == itemFlag; }

private:
    std::vector<Item> m_items;
};
