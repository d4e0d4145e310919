// Linked into every test program: each test process gets configuration and state folders of its
// own, so that tests running side by side (ctest -j) never read the settings or the files another
// one wrote (the ports of its loopback servers, its service account, the database script a run
// leaves in the common folder). The folders go when the process ends.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct private_config_t {
    std::string folder;

    private_config_t()
    {
        if (std::getenv("LZ_SHARED_CONFIG"))
            return;
        const bool config = !std::getenv("XDG_CONFIG_HOME");
        const bool state = !std::getenv("XDG_STATE_HOME");
        if (!config && !state)
            return;
        char pattern[] = "/tmp/lz-test-config-XXXXXX";
        if (!::mkdtemp(pattern))
            return;
        folder = pattern;
        // The configuration keeps the folder itself, as it always did; the state goes beside it.
        if (config)
            ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        if (state) {
            const std::string state_root = folder + "/.state";
            if (::mkdir(state_root.c_str(), 0700) == 0)
                ::setenv("XDG_STATE_HOME", state_root.c_str(), 1);
        }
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
