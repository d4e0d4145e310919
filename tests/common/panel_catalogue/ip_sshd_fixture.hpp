#pragma once
// The far end of the IP-panel tests: OpenSSH's sshd on 127.0.0.1 (tests/support/link), whose
// test account stands for the service account of panels and call servers. The fixture points
// the service settings (user, port, password) at that account, trusts the server's host key,
// and writes or removes the "features.xml" that IP devices keep in their home folder. The
// catalogue's hooks are saved before each test and restored after it, so a test may install
// its own call-server test and address.
//
//   class my_test : public ip_sshd_test::ip_sshd_fixture_t {};
//   TEST_F(my_test, x) { write_features("<features><callmode/></features>"); ... }
#include "common/shell/user_folders_fixture.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "shell/settings.hpp"

#include "base/text.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ip_sshd_test {

class ip_sshd_fixture_t : public test::sshd_suite_t<shell_test::user_folders_fixture> {
protected:
    void SetUp() override
    {
        saved_services_ = plant::catalogue_services();
        saved_prompt_ = ssh2::set_host_key_prompt(nullptr);
        user_folders_fixture::SetUp();
        if (!server_)
            GTEST_SKIP() << why_not_;
        test::use_as_service_account(*server_);
        trust_server();
        remove_features();
    }

    void TearDown() override
    {
        if (server_)
            remove_features();
        plant::catalogue_services() = saved_services_;
        ssh2::set_host_key_prompt(std::move(saved_prompt_));
        user_folders_fixture::TearDown();
    }

    // The known-hosts file holds `key_line` (by default the server's own key) for the server.
    void trust_server(const std::string& key_line = {}) { test::trust_host_key(*server_, key_line); }
    // As if the device had been given a new host key since the user last connected.
    void trust_other_key() { trust_server(server_->other_key_line()); }
    void forget_server() { std::filesystem::remove(ssh2::default_known_hosts_path()); }

    std::string features_path() const { return server_->home() + "/features.xml"; }
    void write_features(const std::string& text) { std::ofstream(features_path(), std::ios::binary) << text; }
    void remove_features() { std::filesystem::remove(features_path()); }

    plant::catalogue_services_t saved_services_;
    ssh2::host_key_prompt_t saved_prompt_;
};

} // namespace ip_sshd_test
