// A fuzz input as a file, for targets whose reader takes a path: a fresh
// temporary folder holds one file that write() fills with each input's
// bytes; the folder goes when the program ends.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace hevra::fuzz {

class InputFile {
public:
    // `name` is the file's name in the folder (its extension may matter).
    explicit InputFile(const std::string& name)
    {
        char tmpl[] = "/tmp/hevra-fuzz-input-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        m_folder = tmpl;
        m_path = m_folder + "/" + name;
    }
    ~InputFile()
    {
        std::remove(m_path.c_str());
        ::rmdir(m_folder.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Writes the bytes; gives the file's path.
    const std::string& write(const uint8_t* data, size_t size)
    {
        FILE* fp = std::fopen(m_path.c_str(), "wb");
        if (!fp) std::abort();
        if (size && std::fwrite(data, 1, size, fp) != size) std::abort();
        std::fclose(fp);
        return m_path;
    }

private:
    std::string m_folder, m_path;
};

}  // namespace hevra::fuzz
