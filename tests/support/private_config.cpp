// Linked into every test program: each test process gets a configuration folder of its own, so
// that tests running side by side (ctest -j) never read the settings another one wrote (the
// ports of its loopback servers, its service account). The folder goes when the process ends.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

struct private_config_t {
    std::string folder;

    private_config_t()
    {
        if (std::getenv("XDG_CONFIG_HOME") || std::getenv("LZ_SHARED_CONFIG"))
            return;
        char pattern[] = "/tmp/lz-test-config-XXXXXX";
        if (!::mkdtemp(pattern))
            return;
        folder = pattern;
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~private_config_t()
    {
        if (folder.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const private_config_t private_config;

} // namespace
