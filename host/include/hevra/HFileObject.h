// A file named by a path.
#pragma once

#include <hevra/HStatus.h>
#include <hevra/HString.h>

class HEVRA_API HFileObject {
public:
    HFileObject() = default;

    // The path as given (relative paths stay relative).
    HStatus setRawFullName(const HString& fullName);
    HString rawFullName() const { return m_path; }
    // The path made absolute against the current directory.
    HString fullName(HStatus* ReturnStatus = nullptr) const;
    HString resolvedFullName() const { return fullName(); }
    // The file's name (after the last "/") and the directory before it.
    HString name(HStatus* ReturnStatus = nullptr) const;
    HString path(HStatus* ReturnStatus = nullptr) const;
    // The name's extension without the dot ("" when it has none).
    HString extension() const;
    bool exists(HStatus* ReturnStatus = nullptr) const;

private:
    HString m_path;
};
