#pragma once
// The far end of the call-server and master tests: the IP panels' sshd fixture (the service
// account, the trusted host key, "features.xml") with the files a programming leaves on the
// device removed before each test, and the paths the tests read back.
//
//   class my_test : public ip_test::ip_device_sshd_fixture_t {
//       std::vector<std::string> device_files() const override { return {"plant.sql"}; }
//   };
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "common/panel_catalogue/ip_sshd_fixture.hpp"
#include "shell/folders.hpp"

namespace ip_test {

class ip_device_sshd_fixture_t : public ip_sshd_test::ip_sshd_fixture_t {
protected:
    void SetUp() override
    {
        ip_sshd_fixture_t::SetUp();
        if (IsSkipped())
            return;
        std::error_code ec;
        for (const auto& name : device_files())
            std::filesystem::remove(on_server(name), ec);
    }

    // The files of the home folder that a test expects to be made.
    virtual std::vector<std::string> device_files() const { return {"plant.sql", "version.ini", "progdata.bz2"}; }

    // A file of the account's home folder, and one of the common folder on this side.
    std::string on_server(const std::string& name) const { return server_->home() + "/" + name; }
    std::string local(const std::string& name) const { return to_utf8(vfs::get_common_config_folder()) + "/" + name; }
};

} // namespace ip_test
