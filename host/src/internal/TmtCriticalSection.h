// The framework's critical section and its scoped lock.
#pragma once

#include <mutex>

namespace hevra::internal {

// Wraps a std::mutex as a critical section whose acquire and release map straight onto lock and
// unlock; TmtLock acquires one on construction, releases it on destruction and cannot be copied.
class TmtCriticalSection {
public:
    void acquire() { m_mutex.lock(); }
    void release() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

class TmtLock {
public:
    explicit TmtLock(TmtCriticalSection& section) : m_section(section) { m_section.acquire(); }
    ~TmtLock() { m_section.release(); }
    TmtLock(const TmtLock&) = delete;
    TmtLock& operator=(const TmtLock&) = delete;

private:
    TmtCriticalSection& m_section;
};

}  // namespace hevra::internal
