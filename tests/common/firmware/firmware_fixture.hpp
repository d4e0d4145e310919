#pragma once
// The firmware update's test bench: device types with a chosen key, product code and
// system kind, a document whose link is the device emulator on a pseudo-terminal (the port
// the configuration names, too), a firmware target in the emulator, the headless windows
// and answering file dialogs.
#include "answering_file_dialogs.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "emulator_core.hpp"
#include "firmware/firmware_update.hpp"
#include "firmware_target.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "shell/config.hpp"
#include "support/restore.hpp"

#include <boost/make_shared.hpp>

#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace firmware_test {

using namespace std::chrono_literals;
using gui::headless::window_t;

struct device_type_t : doc::device_type_info_t {
    device_type_t(std::wstring key, int code, doc::system_kind_t kind = doc::system_kind_t())
        : key_(std::move(key)), code_(code), kind_(kind)
    {
    }
    std::wstring get_type_key() const override { return key_; }
    std::wstring get_display_name() const override { return L"Display " + key_; }
    int get_product_code() const override { return code_; }
    doc::system_kind_t get_system_kind() const override { return kind_; }

    std::wstring key_;
    int code_;
    doc::system_kind_t kind_;
};

class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override
    {
        ++connects;
        return net::make_device_protocol(cfg::get_config()->port);
    }
    std::wstring get_system_title() const override { return L"Firmware test plant"; }
    int connects = 0;
};

class fixture_t : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        cfg::get_config_store().reload();
        env_.set_modal_timeout(30s);
        emulator_ = std::make_unique<emu::emulator_t>();
        cfg::get_config()->port = from_utf8(emulator_->open_pty());
        dialogs_ = std::make_shared<test::answering_file_dialogs_t>();
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
        files_ = root_ + "/files";
        std::filesystem::create_directories(files_);
    }
    void TearDown() override
    {
        vfs::set_file_dialogs(previous_dialogs_);
        emulator_.reset();
        user_folders_fixture::TearDown();
    }

    // Puts a firmware target into the emulator.
    emu::firmware_target_t& target(emu::firmware_target_t::settings_t settings = {})
    {
        targets_.push_back(std::make_unique<emu::firmware_target_t>(settings));
        auto* t = targets_.back().get();
        emulator_->add_responder([t](const net::packet_t& request, std::vector<net::packet_t>& replies) {
            return t->answer(request, replies);
        });
        return *t;
    }
    // A node of its own type; `id` 0: the plant's next id.
    plant::vertex_handle_t node(const std::wstring& key, int code, std::uint32_t id = 0,
                                doc::system_kind_t kind = doc::system_kind_t(), const std::wstring& identifier = L"")
    {
        types_.push_back(std::make_unique<device_type_t>(key, code, kind));
        auto data = boost::make_shared<plant::node_named_t>(L"Node " + key, types_.back().get());
        (void)identifier;
        return document_.plant_.add_vertex(data, id);
    }
    std::wstring file(const std::string& name, const std::string& bytes)
    {
        const std::string path = files_ + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return from_utf8(path);
    }
    bool wait(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s)
    {
        return env_.pump_until(done, timeout);
    }
    void settle() { env_.pump_until([] { return false; }, 200ms); }
    // Runs "Firmware update" of `vertex_id` (0: device recovery) as the user does once the
    // file dialog has its answer: Start, the end awaited, Close. Returns the status shown at
    // the end.
    std::wstring run_update(doc::document_t& document, std::uint32_t vertex_id)
    {
        std::wstring status;
        env_.on_modal([&](window_t& w) {
            ASSERT_TRUE(w.button_at(0).click());
            ASSERT_TRUE(wait([&] { return w.button_at(1).text() == L"Close"; }, 30s)) << to_utf8(w.label_at(1).text());
            status = w.label_at(1).text();
            w.button_at(1).click();
        });
        net::update_firmware_of_node(document, vertex_id);
        return status;
    }
    std::vector<std::wstring> message_texts() const
    {
        std::vector<std::wstring> out;
        for (const auto& m : env_.messages())
            out.push_back(m.text);
        return out;
    }

    gui::headless::environment_t env_;
    std::unique_ptr<emu::emulator_t> emulator_;
    std::vector<std::unique_ptr<emu::firmware_target_t>> targets_;
    std::vector<std::unique_ptr<device_type_t>> types_;
    document_t document_;
    std::shared_ptr<test::answering_file_dialogs_t> dialogs_;
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
    std::string files_;
};

} // namespace firmware_test
