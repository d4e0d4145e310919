#pragma once
// A fixture that points the per-user folders (HOME, XDG_CONFIG_HOME, XDG_STATE_HOME) at a
// fresh temporary folder for one test and restores the environment afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/text.hpp"

namespace shell_test {

class saved_env_t {
public:
    explicit saved_env_t(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            value_ = value;
    }
    ~saved_env_t()
    {
        if (value_)
            ::setenv(name_, value_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    saved_env_t(const saved_env_t&) = delete;
    saved_env_t& operator=(const saved_env_t&) = delete;

private:
    const char* name_;
    std::optional<std::string> value_;
};

inline std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_bytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline unsigned mode_of(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

class user_folders_fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lz-shell-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        home_ = root_ + "/home";
        config_root_ = root_ + "/config";
        state_root_ = root_ + "/state";
        std::filesystem::create_directories(home_);
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config_root_.c_str(), 1);
        ::setenv("XDG_STATE_HOME", state_root_.c_str(), 1);
    }

    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // "<XDG_CONFIG_HOME>/.quor/lumozefra-<version>"
    std::string config_brand() const { return config_root_ + "/.quor"; }
    std::string version_folder() const { return config_brand() + "/lumozefra-7.1.0"; }
    std::string config_file() const { return version_folder() + "/config.cfg"; }

    saved_env_t saved_home_{"HOME"};
    saved_env_t saved_config_{"XDG_CONFIG_HOME"};
    saved_env_t saved_state_{"XDG_STATE_HOME"};
    std::string root_;
    std::string home_;
    std::string config_root_;
    std::string state_root_;
};

} // namespace shell_test
