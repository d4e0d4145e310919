#pragma once
// Dialog tests of the shell: fresh per-user folders with a reloaded configuration, the
// headless window makers with their message-box recorder, and a count of configuration writes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "gui/headless_factory.hpp"
#include "shell/config.hpp"
#include "user_folders_fixture.hpp"

namespace shell_test {

class dialog_fixture : public user_folders_fixture {
protected:
    void SetUp() override {
        user_folders_fixture::SetUp();
        cfg::get_config_store().reload();
        env_ = std::make_unique<gui::headless::environment_t>();
        env_->set_modal_timeout(std::chrono::milliseconds(3000));
        cfg::details::set_write_hook([this](std::size_t) { ++writes_; });
    }

    void TearDown() override {
        cfg::details::set_write_hook(nullptr);
        env_.reset();
        user_folders_fixture::TearDown();
    }

    // Changes the configuration as a start-up state and forgets the writes this made.
    template <class F> void prepare_config(F change) {
        {
            auto config = cfg::get_config();
            change(*config);
        }
        writes_ = 0;
    }

    cfg::config_data_t config() { return *cfg::get_config(); }
    // The record on disk (defaults when there is no file).
    cfg::config_data_t config_on_disk() {
        cfg::config_data_t data;
        cfg::read_config_file(from_utf8(config_file()), data);
        return data;
    }

    std::vector<std::wstring> message_texts() const {
        std::vector<std::wstring> texts;
        for (const auto& m : env_->messages())
            texts.push_back(m.text);
        return texts;
    }

    std::unique_ptr<gui::headless::environment_t> env_;
    std::atomic<int> writes_{0};
};

} // namespace shell_test
