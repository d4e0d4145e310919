#pragma once
// Helpers of the file-system and archive-writer tests: a scratch folder, files, and
// the command-line archive tools (zip, unzip, tar, bzip2).
#include <gtest/gtest.h>

#include <bzlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace archive_test {

namespace fs = std::filesystem;

inline std::wstring wide(const std::string& narrow) { return std::wstring(narrow.begin(), narrow.end()); }

inline void write_file(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

inline std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command of the test itself; returns its exit status and output.
inline int run(const std::string& command, std::string* output = nullptr)
{
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string bunzip2(const std::vector<std::uint8_t>& bytes)
{
    std::string out(64 * 1024 * 1024, '\0');
    unsigned length = static_cast<unsigned>(out.size());
    std::vector<char> in(bytes.begin(), bytes.end());
    const int rc = BZ2_bzBuffToBuffDecompress(out.data(), &length, in.data(), static_cast<unsigned>(in.size()), 0, 0);
    EXPECT_EQ(rc, BZ_OK);
    out.resize(rc == BZ_OK ? length : 0);
    return out;
}

// Bytes that do not compress.
inline std::string noise(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return s;
}

class scratch_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/lz_archive_testXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    std::wstring wpath(const std::string& name) const { return wide(path(name)); }

    fs::path root_;
};

} // namespace archive_test
