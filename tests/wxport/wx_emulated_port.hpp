#pragma once
// Main-window tests against an in-process device emulator on the configured serial port: the
// emulator's pty is the port, the file dialogs answer what the test sets, and a folder under
// the test output holds the test's files. `Devices` drives the emulator with command lines
// (emu::firmware_commands_t, emu::customisation_commands_t); it is made after the emulator and
// dropped after it, since the emulator's serving thread calls into it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "answering_file_dialogs.hpp"
#include "base/text.hpp"
#include "emulator_core.hpp"
#include "main_window_fixture.hpp"
#include "shell/config.hpp"
#include "shell/folders.hpp"
#include "wx_test_support.hpp"

namespace wxtest {

template <class Devices>
class emulated_port_test : public main_window_test {
protected:
    explicit emulated_port_test(std::string folder_name) : folder_name_(std::move(folder_name)) {}

    void SetUp() override
    {
        main_window_test::SetUp();
        saved_port_ = cfg::get_config()->port;
        emulator_ = std::make_unique<emu::emulator_t>();
        devices_ = std::make_unique<Devices>(*emulator_);
        cfg::get_config()->port = from_utf8(emulator_->open_pty());
        dialogs_ = std::make_shared<test::answering_file_dialogs_t>();
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
        folder_ = output_folder() + "/" + folder_name_;
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        vfs::set_file_dialogs(previous_dialogs_);
        main_window_test::TearDown();
        emulator_.reset();
        devices_.reset();
        cfg::get_config()->port = saved_port_;
    }

    // A plant of the tests' data (tests/data/plants), opened in the main window as File > Open
    // does, without a message.
    gui::document_ptr_t open_plant(const std::string& name)
    {
        const std::string plant_file = std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + name;
        EXPECT_TRUE(window_->open_file(from_utf8(plant_file)));
        EXPECT_TRUE(messages().empty());
        clear_messages();
        return window_->get_document();
    }
    void close_plant(gui::document_ptr_t& document)
    {
        document.reset();
        window_->set_document(nullptr);
    }
    void print_shots()
    {
        for (const auto& shot : shots_)
            std::printf("screenshot: %s\n", shot.c_str());
    }

    std::string folder_name_;
    std::wstring saved_port_;
    std::unique_ptr<emu::emulator_t> emulator_;
    std::unique_ptr<Devices> devices_;
    std::shared_ptr<test::answering_file_dialogs_t> dialogs_;
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
    std::string folder_;
    std::vector<std::string> shots_;
};

} // namespace wxtest
