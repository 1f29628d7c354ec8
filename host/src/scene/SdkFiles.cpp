// HFileObject and the HPxFileTranslator base.
#include <hevra/HFileObject.h>
#include <hevra/HPxFileTranslator.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

// ---------------------------------------------------------------------------
// HFileObject

HStatus HFileObject::setRawFullName(const HString& fullName)
{
    // Stores the text exactly as given, without normalising it, and always reports success, even
    // for an empty name.
    m_path = fullName;
    return HStatus::statusSuccess;
}

HString HFileObject::fullName(HStatus* st) const
{
    // The status only reports whether a name is set. An absolute or empty name comes back as is. A
    // relative one is joined to the working directory, so "a/b.ma" with working directory
    // "/home/x" gives "/home/x/a/b.ma". If getcwd fails, the relative text is returned unchanged.
    if (st) *st = m_path.isEmpty() ? HStatus::statusFailure : HStatus::statusSuccess;
    const std::string& p = m_path.str();
    if (p.empty() || p[0] == '/') return m_path;
    std::string cwd;
    if (char* d = ::getcwd(nullptr, 0)) {
        cwd = d;
        ::free(d);
    }
    return HString(cwd.empty() ? p : cwd + "/" + p);
}

HString HFileObject::name(HStatus* st) const
{
    if (st) *st = m_path.isEmpty() ? HStatus::statusFailure : HStatus::statusSuccess;
    const std::string& p = m_path.str();
    // The text after the last slash: "/a/b.ma" gives "b.ma", a name with no slash comes back
    // whole, and a trailing slash gives an empty name.
    size_t slash = p.rfind('/');
    return HString(slash == std::string::npos ? p : p.substr(slash + 1));
}

HString HFileObject::path(HStatus* st) const
{
    if (st) *st = m_path.isEmpty() ? HStatus::statusFailure : HStatus::statusSuccess;
    // Goes through fullName so a relative name still yields a directory. The result keeps its
    // trailing slash: "/a/b.ma" gives "/a/". It is empty only when the full name has no slash.
    std::string full = fullName().str();
    size_t slash = full.rfind('/');
    return HString(slash == std::string::npos ? std::string() : full.substr(0, slash + 1));
}

HString HFileObject::extension() const
{
    std::string n = name().str();
    // Only the part after the last dot counts: "x.tar.gz" gives "gz". A dot at position 0, as in
    // ".hidden", or no dot at all gives an empty extension.
    size_t dot = n.rfind('.');
    return HString(dot == std::string::npos || dot == 0 ? std::string() : n.substr(dot + 1));
}

bool HFileObject::exists(HStatus* st) const
{
    // The status is always success; the answer is in the return value. The raw name is handed to
    // stat, so a relative name resolves against the working directory, and only regular files
    // count, so a directory gives false.
    if (st) *st = HStatus::statusSuccess;
    struct stat info;
    return !m_path.isEmpty() && ::stat(m_path.asChar(), &info) == 0 && S_ISREG(info.st_mode);
}

// ---------------------------------------------------------------------------
// HPxFileTranslator

HPxFileTranslator::~HPxFileTranslator() = default;

HStatus HPxFileTranslator::readFile(const HFileObject&, const HString&, FileAccessMode)
{
    // The base reader and writer do nothing and report not implemented.
    return HStatus::statusNotImplemented;
}

HStatus HPxFileTranslator::writer(const HFileObject&, const HString&, FileAccessMode)
{
    return HStatus::statusNotImplemented;
}

bool HPxFileTranslator::supportsReading() const
{
    return false;
}
bool HPxFileTranslator::haveWriteMethod() const
{
    return false;
}
bool HPxFileTranslator::haveNamespaceSupport() const
{
    return false;
}
bool HPxFileTranslator::haveReferenceMethod() const
{
    return false;
}
bool HPxFileTranslator::allowMultipleFileOptimization() const
{
    return false;
}
HString HPxFileTranslator::fileExtension() const
{
    return HString();
}
HString HPxFileTranslator::filter() const
{
    // The base filter matches every file name.
    return HString("*.*");
}
bool HPxFileTranslator::supportsOpening() const
{
    return true;
}

HPxFileTranslator::FileMatch HPxFileTranslator::recognizeFile(const HFileObject&, const char*, short) const
{
    // The base never recognises a file.
    return fileMatchNo;
}
