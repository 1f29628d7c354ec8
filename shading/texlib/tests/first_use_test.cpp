// First use of the noise tables. Each case runs in a fresh child process, so
// that the tables are still unbuilt when the case starts; this process never
// builds them itself.
#include "texlib.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using texlib::Vec3f;

namespace {

struct ChildResult {
    int exitCode = -1;
    std::string out;
};

// Runs body in a forked child; its return value is the child's exit code and
// whatever it writes to the given descriptor comes back as out.
ChildResult runInChild(const std::function<int(int fd)>& body)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int code = body(fds[1]);
        close(fds[1]);
        _exit(code);
    }
    close(fds[1]);
    ChildResult r;
    char buf[65536];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return r;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Every noise function over a fixed set of points, as raw floats.
std::vector<float> sampleAll(int firstKind)
{
    std::vector<float> out;
    for (int k = 0; k < 6; ++k) {
        const int kind = (firstKind + k) % 6;
        for (int i = 0; i < 64; ++i) {
            const float x = i * 0.173f - 5.0f, y = i * -0.311f + 2.0f, z = i * 0.057f;
            switch (kind) {
                case 0:
                    out.push_back(texlib::snoise1d(x));
                    break;
                case 1:
                    out.push_back(texlib::snoise2d(x, y));
                    break;
                case 2:
                    out.push_back(texlib::snoise3d(Vec3f{x, y, z}));
                    break;
                case 3:
                    out.push_back(texlib::smoothnoise2d(x, y));
                    break;
                case 4:
                    out.push_back(texlib::fractalsnoise3d(Vec3f{x, y, z}, 0.1f, 4, 2.17f, 0.59f));
                    break;
                default:
                    out.push_back(texlib::noise3d(Vec3f{z, x, y}));
                    break;
            }
        }
    }
    return out;
}

// Reorders a sample of sampleAll(firstKind) into the order of sampleAll(0).
std::vector<float> canonical(const std::vector<float>& s, int firstKind)
{
    std::vector<float> out(s.size());
    const size_t block = s.size() / 6;
    for (int k = 0; k < 6; ++k) {
        const int kind = (firstKind + k) % 6;
        std::memcpy(&out[kind * block], &s[k * block], block * sizeof(float));
    }
    return out;
}

// Tables then samples, as written by a child.
std::string tablesAndSamples(const std::vector<float>& samples)
{
    std::string s(reinterpret_cast<const char*>(texlib::__dingbat_p), sizeof texlib::__dingbat_p);
    s.append(reinterpret_cast<const char*>(texlib::__dingbat_g), sizeof texlib::__dingbat_g);
    s.append(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float));
    return s;
}

TEST(FirstUse, ManyThreadsRacingOnFirstUseSeeTheSerialResults)
{
    ASSERT_EQ(texlib::__dingbat_initialized.load(), 0);
    const ChildResult serial = runInChild([](int fd) {
        if (texlib::__dingbat_initialized.load() != 0) return 2;
        const std::string s = tablesAndSamples(sampleAll(0));
        return writeAll(fd, s.data(), s.size()) ? 0 : 3;
    });
    ASSERT_EQ(serial.exitCode, 0);
    ASSERT_FALSE(serial.out.empty());

    const int kThreads = 16;
    for (int round = 0; round < 24; ++round) {
        const ChildResult raced = runInChild([](int fd) {
            if (texlib::__dingbat_initialized.load() != 0) return 2;
            std::atomic<int> ready{0};
            std::atomic<bool> go{false};
            std::vector<std::vector<float>> results(kThreads);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([&, t] {
                    ready.fetch_add(1);
                    while (!go.load(std::memory_order_acquire)) {}
                    // Each thread's first call is a different noise function.
                    results[t] = canonical(sampleAll(t % 6), t % 6);
                });
            }
            while (ready.load() < kThreads) std::this_thread::yield();
            go.store(true, std::memory_order_release);
            for (std::thread& th : threads) th.join();
            for (int t = 1; t < kThreads; ++t)
                if (std::memcmp(results[t].data(), results[0].data(), results[0].size() * sizeof(float)) != 0) return 4;
            const std::string s = tablesAndSamples(results[0]);
            return writeAll(fd, s.data(), s.size()) ? 0 : 3;
        });
        ASSERT_EQ(raced.exitCode, 0) << "round " << round;
        ASSERT_TRUE(raced.out == serial.out) << "round " << round << ": raced results differ from serial ones";
    }
}

// The tables come from a private generator: building them leaves the
// process-wide srand48/lrand48 stream alone.
TEST(FirstUse, BuildLeavesTheProcessWideGeneratorAlone)
{
    const ChildResult r = runInChild([](int) {
        if (texlib::__dingbat_initialized.load() != 0) return 2;
        srand48(5);
        const long first = lrand48(), second = lrand48();
        srand48(5);
        const long a = lrand48();
        texlib::init();
        (void)texlib::snoise3d(Vec3f{0.5f, 0.5f, 0.5f});
        const long b = lrand48();
        return (a == first && b == second && texlib::__dingbat_p[0] == 154) ? 0 : 5;
    });
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
