// Keeps a fuzz target that runs host commands from touching the machine:
// after sandboxFuzzTarget() the process may write only beneath its working
// folder, the files and folders named on its command line (the corpus, the
// folder of -artifact_prefix=, the -dict= file) and a fresh temporary
// folder, which becomes the working folder (and is removed when the target
// ends), and may read only those and the system's folders (/usr, /lib,
// /etc, /proc, /sys), the program's folder and the libraries beside it. The
// build tree's plug-ins are out of reach, so `loadPlugin` fails as for a
// missing file.
// Uses Landlock; where the kernel lacks it the target says so on standard
// error and runs unconfined, which is safe for replaying the checked-in
// corpus and nothing else (a libFuzzer build that has Landlock but cannot
// set it up stops instead).
#pragma once

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace hevra::fuzz {

inline bool allowBeneath(int ruleset, const char* path, uint64_t access)
{
    int fd = ::open(path, O_PATH | O_CLOEXEC);
    if (fd < 0) return true;  // nothing there to allow
    landlock_path_beneath_attr rule{};
    rule.allowed_access = access;
    rule.parent_fd = fd;
    long r = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(fd);
    return r == 0;
}

// Names on the command line (the corpus, -artifact_prefix=, -dict=) made
// absolute, as the working folder changes; libFuzzer reads them after its
// set-up. Returns the folders and files they name.
inline std::vector<std::string> absoluteArguments(int argc, char** argv, const std::string& cwd)
{
    std::vector<std::string> named;
    for (int i = 1; i < argc && argv; ++i) {
        std::string arg = argv[i], prefix;
        for (const char* flag : {"-artifact_prefix=", "-dict="})
            if (arg.compare(0, std::strlen(flag), flag) == 0) prefix = flag;
        arg = arg.substr(prefix.size());
        if (arg.empty() || (prefix.empty() && arg[0] == '-')) continue;
        if (arg[0] != '/' && !cwd.empty()) {
            arg = cwd + "/" + arg;
            argv[i] = ::strdup((prefix + arg).c_str());
        }
        if (prefix == "-artifact_prefix=") arg = arg.substr(0, arg.find_last_of('/') + 1);
        if (!arg.empty()) named.push_back(arg);
    }
    return named;
}

// Removes `folder` once this process has ended, from a small process
// started now: the sandbox keeps this one from removing anything in the
// folder's parent. The helper waits for the end of a pipe whose other end
// only this process holds, then runs rm on the folder.
inline void removeAfterThisProcess(const std::string& folder)
{
    int ends[2];
    if (folder.empty() || ::pipe2(ends, O_CLOEXEC) != 0) return;
    const char* const rm[] = {"rm", "-rf", "--", folder.c_str(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Nothing of this process stays open in the helper (a caller
        // waiting for the end of this process's output is not kept waiting).
        const int devNull = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) ::dup2(devNull, fd);
        for (int fd = 3; fd < 4096; ++fd)
            if (fd != ends[0]) ::close(fd);
        char c;
        ssize_t got;
        while ((got = ::read(ends[0], &c, 1)) > 0 || (got < 0 && errno == EINTR)) {
        }
        ::execv("/bin/rm", const_cast<char* const*>(rm));
        ::_exit(127);
    }
    ::close(ends[0]);
    if (pid < 0) ::close(ends[1]);
    // Otherwise ends[1] stays open, not passed on to programs this one runs,
    // until this process ends.
}

// Returns the temporary folder the target now works in ("" when none could
// be made); it is made in $TMPDIR (or /tmp) and removed when the target ends.
inline std::string sandboxFuzzTarget(int argc, char** argv)
{
    char buffer[4096];
    const std::string cwd = ::getcwd(buffer, sizeof buffer) ? buffer : "";
    const std::vector<std::string> named = absoluteArguments(argc, argv, cwd);
    const char* tmpdir = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmpdir && tmpdir[0] == '/' ? tmpdir : "/tmp") + "/hevra-fuzz-XXXXXX";
    std::string work = ::mkdtemp(&tmpl[0]) ? tmpl : "";
    removeAfterThisProcess(work);

    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        std::fprintf(stderr, "fuzz target: no Landlock on this kernel; running unconfined.\n");
        if (!work.empty() && ::chdir(work.c_str()) != 0) work.clear();
        return work;
    }
    const uint64_t file = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE;
    uint64_t all = file | LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                   LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                   LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                   LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2) all |= 1ULL << 13;  // refer
    if (abi >= 3) all |= 1ULL << 14;  // truncate
    const uint64_t readOnly = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

    landlock_ruleset_attr attr{};
    attr.handled_access_fs = all;
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    bool ok = ruleset >= 0;
    for (const char* dir : {"/usr", "/lib", "/lib64", "/etc", "/proc", "/sys"})
        ok = ok && allowBeneath(ruleset, dir, readOnly);
    ok = ok && allowBeneath(ruleset, "/dev/null", LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE);
    // The program's folder and the libraries beside it, for the symbolizer
    // of sanitizer reports (not the plug-ins' folder).
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        const std::string self(exe, static_cast<size_t>(n));
        const std::string dir = self.substr(0, self.find_last_of('/'));
        ok = ok && allowBeneath(ruleset, dir.c_str(), readOnly);
        ok = ok && allowBeneath(ruleset, (dir + "/../lib").c_str(), readOnly);
    }
    if (!cwd.empty()) ok = ok && allowBeneath(ruleset, cwd.c_str(), all);
    if (!work.empty()) ok = ok && allowBeneath(ruleset, work.c_str(), all);
    for (const std::string& path : named) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0)
            ok = ok && allowBeneath(ruleset, path.c_str(), S_ISDIR(st.st_mode) ? all : file);
    }
    ok = ok && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
    ok = ok && ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    if (ruleset >= 0) ::close(ruleset);
    if (!ok) {
#ifdef HEVRA_LIBFUZZER
        // Generated input must not run unconfined.
        std::fprintf(stderr, "fuzz target: the sandbox could not be set up.\n");
        std::abort();
#else
        std::fprintf(stderr, "fuzz target: the sandbox could not be set up; replaying unconfined.\n");
#endif
    }
    if (!work.empty() && ::chdir(work.c_str()) != 0) work.clear();
    return work;
}

}  // namespace hevra::fuzz
