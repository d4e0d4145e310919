// The routes of the firmware update to a device of the plant, against the emulator on a
// pseudo-terminal that plays the link's device (identified by the service layer), the Plim
// devices answering the layer-3 address query, the Plim programming stack and the panels that
// forward modular-bus frames to their modules: a Plim device, a module on a Plim panel and on
// a Tarn panel, a keyboard without the modular-bus layer, a Plim block's version check, the
// pozz-zefra restart onto the serial port, and the Tarn route's version check and warning.
#include "firmware_commands.hpp"
#include "firmware_fixture.hpp"
#include "layer3_device.hpp"
#include "packet_bytes.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <thread>

namespace {

using namespace firmware_test;
using bytes_t = std::vector<std::uint8_t>;
using kind_t = doc::system_kind_t;

constexpr std::uint32_t link_id = 0x00010203; // the device at the end of the link
constexpr std::uint32_t panel_id = 0x1A2B;
constexpr std::uint32_t l3_address = 0x55;

class firmware_routes_test : public fixture_t {
protected:
    void SetUp() override
    {
        fixture_t::SetUp();
        ASSERT_EQ(emulator_->command("id " + std::to_string(link_id)), "ok");
        reset_devices();
    }
    // No devices but the recorder of every payload the device side takes (the first responder).
    void reset_devices()
    {
        emulator_->clear_responders();
        {
            std::lock_guard lock(wire_mutex_);
            wire_.clear();
        }
        emulator_->add_responder([this](const net::packet_t& p, std::vector<net::packet_t>&) {
            std::lock_guard lock(wire_mutex_);
            wire_.emplace_back(p.begin(), p.end());
            return false;
        });
    }
    std::vector<bytes_t> wire()
    {
        std::lock_guard lock(wire_mutex_);
        return wire_;
    }
    bool saw(const bytes_t& payload)
    {
        for (const auto& p : wire())
            if (p == payload)
                return true;
        return false;
    }

    plant::vertex_handle_t device(const std::wstring& key, kind_t kind, const std::wstring& identifier, int code = 1)
    {
        types_.push_back(std::make_unique<device_type_t>(key, code, kind));
        auto data = boost::make_shared<plant::node_physical_t>(L"Node " + key, types_.back().get(), identifier);
        return document_.plant_.add_vertex(data);
    }
    void hang(plant::vertex_handle_t panel, plant::vertex_handle_t module)
    {
        auto pad = document_.plant_.add_vertex(boost::make_shared<plant::pad_t>(plant::module_dy_e, 1));
        document_.plant_.add_edge(panel, pad, 0, plant::own_pad_color_e);
        document_.plant_.add_edge(pad, module, 0, plant::attach_color_e);
    }
    // The Plim devices answer the address query for the panel; the target sits behind the
    // Plim programming stack (application-programming data frames).
    void plim_target(emu::firmware_target_t& t)
    {
        emulator_->add_responder(emu::firmware_plim_route(t, panel_id, l3_address));
    }
    // The target behind selector 5 and the autotest prefix 91 33 (a Tarn panel's modules).
    void autotest_target(emu::firmware_target_t& t) { emulator_->add_responder(emu::firmware_autotest_route(t)); }

    // A Tarn device at the end of the link: its version text answers 05, and on the Tarn bus
    // (selector 2) it answers its selection and takes the broadcasts.
    void tarn_bus(const std::string& version)
    {
        emulator_->add_responder([version](const net::packet_t& p, std::vector<net::packet_t>& r) {
            if (p.size() != 1 || p[0] != 5)
                return false;
            net::packet_t out;
            out << net::u8_t(0) << net::u8_t(6);
            out.append_bytes(version);
            out << net::u8_t(0);
            r.push_back(out);
            return true;
        });
        emulator_->add_responder([](const net::packet_t& p, std::vector<net::packet_t>& r) {
            if (p.size() < 2 || p[0] != 2)
                return false;
            if (p.size() == 6 && p[1] == 0xFE)
                r.push_back(test::packet_of({2, 0xFF, 0x00, 0x00, 0x05, 0x01}));
            return true;
        });
    }

    struct outcome_t {
        std::wstring status;
        bool direct = false;
        std::vector<int> waits;
        std::vector<std::wstring> statuses; // the texts seen while it ran
    };
    outcome_t run(plant::vertex_handle_t vertex, const std::string& image,
                  std::function<void(net::dialog_firmware_update_t&, window_t&)> play = {},
                  const std::wstring& file_name = L"/tmp/IMAGE.bin")
    {
        outcome_t out;
        std::istringstream stream(image);
        auto node = boost::dynamic_pointer_cast<plant::node_named_t>(document_.plant_.get_vertex_data(vertex));
        net::dialog_firmware_update_t dialog(document_, nullptr, node, vertex, stream, file_name);
        dialog.set_manual_tick(true);
        std::mutex m;
        dialog.set_sleeper([&](int ms) {
            {
                std::lock_guard lock(m);
                out.waits.push_back(ms);
                out.statuses.push_back(dialog.status_text());
            }
            // A short real pause, so that what was written crosses the pty before a link
            // that the next step drops is closed.
            std::this_thread::sleep_for(50ms);
        });
        env_.on_modal([&](window_t& w) {
            ASSERT_TRUE(w.button_at(0).click());
            if (play)
                play(dialog, w);
            ASSERT_TRUE(wait([&] { return dialog.is_finished(); })) << to_utf8(dialog.status_text());
            settle();
            out.status = w.label_at(1).text();
            w.button_at(1).click();
        });
        EXPECT_EQ(dialog.show_modal(), 0);
        out.direct = dialog.direct_connection();
        return out;
    }
    static std::string image_of(std::size_t n) { return std::string(n, '\x5A'); }

    std::mutex wire_mutex_;
    std::vector<bytes_t> wire_;
};

TEST_F(firmware_routes_test, plim_device_through_its_layer3_address)
{
    emu::firmware_target_t plim;
    plim_target(plim);
    const auto v = device(L"plim-device", kind_t(doc::kind_plim_e), L"1A2B");
    const outcome_t out = run(v, image_of(130));
    EXPECT_EQ(out.status, L"Update completed!");
    EXPECT_FALSE(out.direct);
    // The MAC query for the device's identifier with kind 8 answered; the image arrived whole.
    EXPECT_TRUE(saw({0x00, 0x03, 0x02, 0x01, 0x00, 0x10, 0x2B, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(plim.state().image_good);
    EXPECT_EQ(plim.state().image.size(), 130u);
    // The plant is not touched.
    EXPECT_TRUE(document_.is_saved());
    EXPECT_EQ(document_.plant_.num_vertices(), 1u);
}

TEST_F(firmware_routes_test, modules_on_plim_and_tarn_panels)
{
    struct row_t {
        const char* name;
        const wchar_t* module;
        bool tarn_panel;
        std::uint32_t code; // the module's frame code, 0: no modular-bus layer
    } rows[] = {
        {"display on a Plim panel", L"plate-mod-dy", false, 6},
        {"display on a Tarn panel", L"plate-mod-dy", true, 6},
        {"keyboard on a Tarn panel", L"plate-mod-kb", true, 0},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        reset_devices();
        emu::firmware_target_t module({.module_code = row.code});
        if (row.tarn_panel)
            autotest_target(module);
        else
            plim_target(module);
        const auto panel =
            device(L"panel", row.tarn_panel ? kind_t(doc::kind_tarn_e) : kind_t(doc::kind_plim_e), L"1A2B");
        const auto v = device(row.module, kind_t(doc::kind_modular_item_e), L"");
        hang(panel, v);
        const outcome_t out = run(v, image_of(130));
        EXPECT_EQ(out.status, L"Update completed!");
        const auto s = module.state();
        EXPECT_TRUE(s.image_good);
        ASSERT_FALSE(s.commands.empty());
        EXPECT_EQ(s.commands[0], (bytes_t{0x13, 0x00, 0x04, 0x82, 0x00, 0x00, 0x00}));
        if (row.tarn_panel) {
            EXPECT_TRUE(saw(row.code ? bytes_t{0x05, 0x91, 0x33, 0x4D, 0x00, 0x08, 0x06, 0x13, 0x00, 0x04, 0x82, 0x00, 0x00, 0x00}
                                     : bytes_t{0x05, 0x91, 0x33, 0x13, 0x00, 0x04, 0x82, 0x00, 0x00, 0x00}));
        }
    }
}

TEST_F(firmware_routes_test, plim_block_checks_the_image_against_its_version)
{
    struct row_t {
        std::uint8_t hardware_id;
        std::string image;
        std::wstring status;
    } rows[] = {
        {7, image_of(130), L"Update completed!"},
        // An unsigned image (byte 32 of the last chunk 0xFF) for hardware 161.
        {161, std::string(64, '\xFF'), L"Device doesn't support this FW Update!"},
    };
    for (const row_t& row : rows) {
        reset_devices();
        emu::firmware_target_t block({.hardware_id = row.hardware_id});
        plim_target(block);
        const auto v = device(L"block_plim", kind_t(doc::kind_plim_e), L"1A2B");
        const outcome_t out = run(v, row.image);
        EXPECT_EQ(out.status, row.status);
        EXPECT_EQ(block.state().version_requests, 1) << "the version before the start";
    }
}

TEST_F(firmware_routes_test, pozz_zefra_restarts_onto_the_serial_port)
{
    // Reached directly: the boot request over the bus, then the serial link.
    emu::firmware_target_t serial;
    emu::firmware_target_t bus;
    // pozz-zefra's address query asks for its own identifier: the link's device.
    emulator_->add_responder(emu::layer3_address_responder({{link_id, link_id, 8, l3_address}}));
    emulator_->add_responder([&serial](const net::packet_t& p, std::vector<net::packet_t>& r) { return serial.answer(p, r); });
    plim_target(bus);
    const auto v = device(L"pozz-zefra", kind_t(doc::kind_plim_e), L"10203", 9);
    const outcome_t out = run(v, image_of(20));
    EXPECT_EQ(out.status, L"Update completed!\nUnplug the USB cable.");
    EXPECT_TRUE(out.direct);
    ASSERT_GE(out.waits.size(), 2u);
    EXPECT_EQ(out.waits[0], 500);
    EXPECT_EQ(out.waits[1], 10000);
    EXPECT_EQ(out.statuses[1], L"Waiting for device restart...");
    EXPECT_TRUE(serial.state().image_good) << "the image went over the serial link";
    EXPECT_TRUE(bus.state().commands.empty()) << "no transfer over the bus";
    bool boot = false;
    for (const auto& p : wire())
        boot = boot || (p.size() >= 6 && std::equal(p.end() - 6, p.end(), bytes_t{0x0F, 0, 0, 0, 0, 0}.begin()));
    EXPECT_TRUE(boot) << "the boot request over the bus";
    EXPECT_EQ(document_.connects, 1);

    // Not the device of the link: refused before anything is sent.
    const auto far = device(L"pozz-zefra", kind_t(doc::kind_plim_e), L"ABCD", 9);
    EXPECT_EQ(run(far, image_of(20)).status, L"You have to connect to Node pozz-zefra to upgrade it.");
}

TEST_F(firmware_routes_test, tarn_panel_version_decides_the_warning)
{
    struct row_t {
        const char* version;
        bool warns;
    } rows[] = {
        {"1.06.001 - 1.00", false}, {"1.07.000 - 1.00", false}, {"1.06.000 - 1.00", true},
        {"1.05.099 - 1.00", true},  {"2.05.000 - 1.00", true},  {"0.09.000 - 1.00", true},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.version);
        reset_devices();
        tarn_bus(row.version);
        emu::firmware_target_t serial;
        emulator_->add_responder([&serial](const net::packet_t& p, std::vector<net::packet_t>& r) { return serial.answer(p, r); });
        std::wstring shown_warning;
        const auto v = device(L"plate-modra-a", kind_t(doc::kind_tarn_e), L"10203", 20);
        const outcome_t out = run(v, std::string(20, 'x'), [&](net::dialog_firmware_update_t& dialog, window_t& w) {
            if (!row.warns)
                return;
            ASSERT_TRUE(wait([&] { return w.button_at(0).visible(); }));
            shown_warning = w.label_at(1).text();
            EXPECT_EQ(w.button_at(0).text(), L"Proceed");
            ASSERT_TRUE(w.button_at(0).click());
            EXPECT_EQ(dialog.retry_budget(), 20) << "Proceed restarts the budget";
        });
        EXPECT_EQ(out.status, L"Update completed!");
        EXPECT_EQ(!shown_warning.empty(), row.warns);
        if (row.warns) {
            EXPECT_EQ(shown_warning, L"WARNING: Save this project before proceeding with the Firmware upgrade. The Phone "
                                     L"book on the KLDDY will be erased");
        }
        EXPECT_TRUE(serial.state().image_good);
        // The end-of-session broadcast went on the Tarn selector before the restart.
        bool broadcast = false;
        for (const auto& p : wire())
            broadcast = broadcast || (p.size() >= 5 && std::equal(p.end() - 5, p.end(), bytes_t{0xFF, 0, 0, 0x7F, 0x1B}.begin()));
        EXPECT_TRUE(broadcast);
    }
    // A Tarn device that is not the link's.
    const auto far = device(L"plate-modra-a", kind_t(doc::kind_tarn_e), L"ABCD", 20);
    EXPECT_EQ(run(far, std::string(20, 'x')).status, L"You have to connect to the device\nyou are upgrading");
}

TEST_F(firmware_routes_test, tarn_block_takes_the_package_entry_of_its_hardware)
{
    const std::string package = std::string(LZ_SOURCE_DIR) + "/tests/data/firmware/tarn.zip";
    std::ifstream in(package, std::ios::binary);
    const std::string zipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct row_t {
        const char* version;
        std::size_t sent; // TLP1 (HwP1) 200 bytes, TLP0 (HwP0) 130
    } rows[] = {{"1.06.001 - 2.00", 200}, {"1.06.001 - 1.00", 130}};
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.version);
        reset_devices();
        tarn_bus(row.version);
        emu::firmware_target_t serial;
        emulator_->add_responder([&serial](const net::packet_t& p, std::vector<net::packet_t>& r) { return serial.answer(p, r); });
        const auto v = device(L"block_tarn", kind_t(doc::kind_tarn_e), L"10203", 2);
        const outcome_t out = run(v, zipped, {}, from_utf8(package));
        EXPECT_EQ(out.status, L"Update completed!");
        EXPECT_EQ(serial.state().image.size(), row.sent);
        EXPECT_TRUE(serial.state().image_good);
    }
}

} // namespace
