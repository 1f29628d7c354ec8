// The result of every host call and of every plug-in entry point.
#pragma once

#include <hevra/HevraExport.h>

class HString;

class HEVRA_API HStatus {
public:
    enum StatusCode {
        statusSuccess = 0,
        statusFailure = 1,
        statusInsufficientMemory = 2,
        statusAttributeNotFound = 3,
        statusInvalidParameter = 4,
        statusUnknownParameter = 5,
        statusNotImplemented = 6,
        statusNotFound = 7,
    };

    HStatus() : m_code(statusSuccess) {}
    HStatus(StatusCode code) : m_code(code) {}

    StatusCode statusCode() const { return m_code; }
    bool error() const { return m_code != statusSuccess; }
    void clear() { m_code = statusSuccess; }
    explicit operator bool() const { return m_code == statusSuccess; }

    bool operator==(const HStatus& other) const { return m_code == other.m_code; }
    bool operator!=(const HStatus& other) const { return m_code != other.m_code; }
    bool operator==(StatusCode code) const { return m_code == code; }
    bool operator!=(StatusCode code) const { return m_code != code; }

    // A short English text for the code ("failure", "unknown parameter", ...).
    HString errorString() const;
    // Writes "<text>: <error text>" and a line feed to the standard error stream.
    void perror(const char* text) const;
    void perror(const HString& text) const;

private:
    StatusCode m_code;
};
