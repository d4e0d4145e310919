// The routes of the transfer dialogs against the device emulator on a pseudo-terminal (the
// plant's link and the configured serial port): a module behind a Plim panel (MAC query, then
// the Plim programming stack), behind a Tarn panel (autotest on selector 5), on the serial
// port itself (no device), the "pozz-zefra" restart onto the serial port, the refusals before
// any link, and the IP panels' message file against OpenSSH's sshd on 127.0.0.1.
#include "common/firmware/firmware_fixture.hpp"
#include "customisation/transfer_dialogs.hpp"
#include "firmware_commands.hpp"
#include "graphics_module.hpp"
#include "layer3_device.hpp"
#include "link/sshd_server.hpp"
#include "link/wire.hpp"
#include "link/ssh_session.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/reply_queue.hpp"
#include "shell/folders.hpp"
#include "shell/settings.hpp"
#include "support/keyed_type.hpp"

#include <gtest/gtest.h>

#include <list>
#include <thread>

namespace {

using namespace firmware_test;
using bytes_t = std::vector<std::uint8_t>;
using kind_t = doc::system_kind_t;
using gui::remembered_path_e;

constexpr std::uint32_t link_id = 0x00010203; // the device at the end of the link
constexpr std::uint32_t panel_id = 0x1A2B;
constexpr std::uint32_t l3_address = 0x55;

// Waits are noted and pass at once (the clock jumps to their end) after a short real pause,
// so that what was written crosses the pty before a link the next step drops is closed.
class noting_clock_t : public net::details::programming_clock_t {
public:
    std::uint64_t now_ms() override { return now_.load(); }
    void sleep_ms(std::uint32_t ms) override
    {
        note(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, std::uint64_t deadline_ms,
                    const std::function<bool()>& ready) override
    {
        const std::uint64_t now = now_.load();
        note(static_cast<std::uint32_t>(deadline_ms > now ? deadline_ms - now : 0));
        return condition.wait_for(lock, std::chrono::milliseconds(50), ready);
    }
    std::vector<std::uint32_t> waits() const
    {
        std::lock_guard lock(mutex_);
        return waits_;
    }

private:
    void note(std::uint32_t ms)
    {
        std::lock_guard lock(mutex_);
        waits_.push_back(ms);
        now_ += ms;
    }
    mutable std::mutex mutex_;
    std::vector<std::uint32_t> waits_;
    std::atomic<std::uint64_t> now_{0};
};

class transfer_routes_test : public fixture_t {
protected:
    void SetUp() override
    {
        fixture_t::SetUp();
        ASSERT_EQ(emulator_->command("id " + std::to_string(link_id)), "ok");
        reset_devices();
    }
    // No devices but the first responder, which notes every payload the device side takes
    // in a fresh journal.
    void reset_devices()
    {
        emulator_->clear_responders();
        auto journal = std::make_shared<emu::layer3_journal_t>();
        journal_ = journal;
        emulator_->add_responder([journal](const net::packet_t& p, std::vector<net::packet_t>&) {
            journal->note(emu::layer3_bytes_t(p.begin(), p.end()));
            return false;
        });
    }
    bool saw(const bytes_t& payload) const
    {
        const auto seen = journal_->seen();
        return std::find(seen.begin(), seen.end(), payload) != seen.end();
    }
    bool saw_on_selector(std::uint8_t selector) const
    {
        const auto seen = journal_->seen();
        return std::any_of(seen.begin(), seen.end(), [&](const bytes_t& p) { return !p.empty() && p[0] == selector; });
    }

    plant::vertex_handle_t device(const std::wstring& key, kind_t kind, const std::wstring& identifier = L"")
    {
        types_.push_back(std::make_unique<device_type_t>(key, 1, kind));
        return document_.plant_.add_vertex(
            boost::make_shared<plant::node_physical_t>(L"Node " + key, types_.back().get(), identifier));
    }
    void hang(plant::vertex_handle_t panel, plant::vertex_handle_t module)
    {
        auto pad = document_.plant_.add_vertex(boost::make_shared<plant::pad_t>(plant::module_dy_e, 1));
        document_.plant_.add_edge(panel, pad, 0, plant::own_pad_color_e);
        document_.plant_.add_edge(pad, module, 0, plant::attach_color_e);
    }
    // A display (or, with `audio`, a push-button) module under a panel of that key and kind.
    std::uint32_t module_under(const std::wstring& panel_key, kind_t panel_kind, bool audio = false,
                               const std::wstring& panel_identifier = L"1A2B")
    {
        const auto panel = device(panel_key, panel_kind, panel_identifier);
        const auto module = device(audio ? L"plate-mod-bf" : L"plate-mod-dy", kind_t(doc::kind_modular_item_e));
        hang(panel, module);
        return document_.plant_.get_vertex_id(module);
    }

    struct outcome_t {
        std::wstring status;
        std::vector<std::uint32_t> waits;
    };
    // Opens the dialog on the vertex, sets the files, presses the start and waits for the
    // transfer's end; `ticks` one-second ticks are given meanwhile (a silent module).
    template <class D>
    outcome_t run(std::uint32_t vertex_id, std::vector<std::pair<remembered_path_e, std::wstring>> files,
                  int ticks = 0, std::function<void(window_t&)> prepare = {})
    {
        outcome_t out;
        noting_clock_t clock;
        D dialog(document_, vertex_id, nullptr);
        dialog.set_clock(clock);
        dialog.set_manual_tick(true);
        env_.on_modal([&](window_t& w) {
            if (prepare)
                prepare(w);
            for (const auto& [which, path] : files)
                gui::set_remembered_path(which, path);
            dialog.start_transfer();
            if (ticks > 0)
                settle(); // the route's first command goes out
            for (int i = 0; i < ticks; ++i)
                dialog.on_tick();
            EXPECT_TRUE(wait([&] { return !dialog.transfer_running(); }, 30s)) << to_utf8(dialog.status_text());
            settle();
            out.status = dialog.status_text();
            dialog.end(0);
        });
        dialog.show_modal();
        out.waits = clock.waits();
        return out;
    }

    std::shared_ptr<emu::layer3_journal_t> journal_;
};

const bytes_t abcd_start = {0x53, 0x40, 0x07, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
const bytes_t abcd_block = {0x53, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x41, 0x42, 0x43, 0x44};
const bytes_t abcd_end = {0x54, 0x00, 0x04, 0x0A, 0x01, 0x94, 0x02};

bytes_t framed(std::uint8_t code, const bytes_t& payload)
{
    bytes_t out = {0x4D, 0x00, std::uint8_t(payload.size() + 1), code};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TEST_F(transfer_routes_test, font_reaches_the_display_module_on_each_route)
{
    const std::wstring font = file("abcd.bin", "ABCD");
    enum class way_e { plim, autotest, serial };
    const struct {
        const char* name;
        way_e way;
    } rows[] = {{"Plim panel", way_e::plim}, {"Tarn panel", way_e::autotest}, {"no device", way_e::serial}};
    std::list<emu::graphics_panel_t> panels; // outlive the emulator's responders
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset_devices();
        emu::graphics_panel_t& panel = panels.emplace_back();
        emu::graphics_module_t& module = panel.add({.module_code = row.way == way_e::serial ? 0u : 6u});
        std::uint32_t vertex = 0;
        switch (row.way) {
        case way_e::plim:
            emulator_->add_responder(emu::plim_module_route(panel.device(), panel_id, l3_address));
            // The kind decides, not the key: a Tarn panel's key with the Plim kind.
            vertex = module_under(L"plate-modra-a", kind_t(doc::kind_plim_e));
            break;
        case way_e::autotest:
            emulator_->add_responder(emu::autotest_module_route(panel.device()));
            vertex = module_under(L"plate-modra-a", kind_t(doc::kind_tarn_e));
            break;
        case way_e::serial:
            emulator_->add_responder(module.device(emu::graphics_route_e::serial));
            break;
        }
        const outcome_t out = run<gui::dialog_font_customization_t>(vertex, {{remembered_path_e::font, font}});
        EXPECT_EQ(out.status, L"Update completed!");
        const auto state = module.state();
        ASSERT_EQ(state.commands.size(), 3u);
        const bool frame = row.way != way_e::serial;
        EXPECT_EQ(state.commands[0].frame, frame ? framed(6, abcd_start) : abcd_start);
        EXPECT_EQ(state.commands[1].frame, frame ? framed(6, abcd_block) : abcd_block);
        EXPECT_EQ(state.commands[2].frame, frame ? framed(6, abcd_end) : abcd_end);
        ASSERT_EQ(state.files.size(), 1u);
        EXPECT_TRUE(state.files[0].good);
        if (row.way == way_e::plim) { // the MAC query for the panel's identifier, on selector 0
            EXPECT_TRUE(saw({0x00, 0x03, 0x02, 0x01, 0x00, 0x10, 0x2B, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00}));
        }
        if (row.way == way_e::autotest) {
            EXPECT_TRUE(saw({0x05, 0x91, 0x33, 0x4D, 0x00, 0x0B, 0x06, 0x53, 0x40, 0x07, 0x04, 0x00, 0x00, 0x00, 0x01,
                             0x00, 0x00}));
        }
    }
    // Nothing here changes the plant.
    EXPECT_TRUE(document_.is_saved());
}

TEST_F(transfer_routes_test, plim_panel_without_an_answer_of_kind_8_times_out)
{
    const std::wstring font = file("abcd.bin", "ABCD");
    const struct {
        const char* name;
        std::wstring identifier;
        std::uint32_t asked; // the device address of the query
        std::uint8_t kind;
    } rows[] = {
        {"answer of another kind", L"1A2B", panel_id, 7},
        // Without an identifier the panel is asked at the address it reported.
        {"panel without identifier", L"", link_id & 0xFFFFFF, 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        emulator_->add_responder(emu::layer3_address_responder({{row.asked, row.asked, row.kind, l3_address}}));
        const std::uint32_t vertex = module_under(L"plate-modzefra-a", kind_t(doc::kind_plim_e), false, row.identifier);
        const outcome_t out =
            run<gui::dialog_font_customization_t>(vertex, {{remembered_path_e::font, font}}, gui::transfer_tick_budget);
        EXPECT_EQ(out.status, L"Connection timed out");
        EXPECT_FALSE(saw_on_selector(net::wire::selector_plim)) << "no Plim programming stack";
        EXPECT_TRUE(saw({0x00, 0x03, 0x02, 0x01, 0x00, 0x10, std::uint8_t(row.asked), std::uint8_t(row.asked >> 8),
                         std::uint8_t(row.asked >> 16), 0x00, 0x00, 0x00, 0x00}));
    }
}

TEST_F(transfer_routes_test, pozz_zefra_switches_mode_then_goes_over_the_serial_port)
{
    const std::wstring font = file("abcd.bin", "ABCD");
    emu::graphics_panel_t panel;
    emu::graphics_module_t& module = panel.add({.mode_switch = true});
    emulator_->add_responder(emu::plim_module_route(panel.device(), panel_id, l3_address));
    emulator_->add_responder(module.device(emu::graphics_route_e::serial));
    const auto zefra_panel = device(L"plate-modzefra-a", kind_t(doc::kind_plim_e), L"1A2B");
    const auto zefra = device(L"pozz-zefra", kind_t(doc::kind_modular_item_e));
    hang(zefra_panel, zefra);
    const outcome_t out = run<gui::dialog_font_customization_t>(document_.plant_.get_vertex_id(zefra),
                                                                {{remembered_path_e::font, font}});
    EXPECT_EQ(out.status, L"Update completed!");
    EXPECT_EQ(out.waits, (std::vector<std::uint32_t>{500, 10000}));
    const auto state = module.state();
    EXPECT_EQ(state.switches, 1);
    ASSERT_EQ(state.commands.size(), 4u) << "the switch, then start, block and end";
    EXPECT_EQ(state.commands[0].payload, (bytes_t{0x0F, 0x00, 0x00, 0x00, 0x00, 0x00}));
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(state.commands[i].route, emu::graphics_route_e::serial);
    EXPECT_EQ(state.commands[1].frame, abcd_start) << "no graphics layer on the serial port";
    ASSERT_EQ(state.files.size(), 1u);
    EXPECT_TRUE(state.files[0].good);
    EXPECT_EQ(document_.connects, 1);
}

TEST_F(transfer_routes_test, refusals_open_no_link)
{
    const std::wstring wav = file("a.wav", "RIFF");
    const auto lone_module = device(L"plate-mod-dy", kind_t(doc::kind_modular_item_e));
    const auto plain_panel = device(L"plate-modzefra-a", kind_t(doc::kind_plim_e), L"1A2B");
    const auto odd = device(L"odd", kind_t());
    hang(plain_panel, odd);
    const std::wstring refused = L"The selected object cannot be updated in this way.";
    const struct {
        const char* name;
        std::uint32_t vertex;
        std::wstring status;
    } rows[] = {
        {"no such vertex", 9999, refused},
        {"module without a panel", document_.plant_.get_vertex_id(lone_module), refused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(run<gui::dialog_font_customization_t>(row.vertex, {{remembered_path_e::font, file("f.bin", "F")}}).status,
                  row.status);
    }
    // A missing audio file: its text, no link.
    const std::uint32_t audio = module_under(L"plate-modzefra-a", kind_t(doc::kind_plim_e), true);
    EXPECT_EQ(run<gui::dialog_plate_vocal_customization_t>(audio, {{remembered_path_e::vocal_busy, wav},
                                                                   {remembered_path_e::vocal_open_door, wav},
                                                                   {remembered_path_e::vocal_call_incoming, L""}})
                  .status,
              L"You need to select an audio file for all messages");
    const outcome_t language = run<gui::dialog_plate_language_audio_customization_t>(
        audio,
        {{remembered_path_e::language_busy, wav},
         {remembered_path_e::language_open_door, L""},
         {remembered_path_e::language_call_incoming, wav}},
        0, [](window_t& w) { ASSERT_TRUE(w.combo_at(0).pick(3)); });
    EXPECT_EQ(language.status, L"You need to select an audio file");
    EXPECT_EQ(document_.connects, 0);

    // The plant's link cannot be opened: its text in a message box and as the end.
    const std::wstring port = cfg::get_config()->port;
    cfg::get_config()->port = from_utf8(files_) + L"/no-such-port";
    const std::uint32_t display = module_under(L"plate-modzefra-a", kind_t(doc::kind_plim_e));
    const std::wstring failed =
        run<gui::dialog_font_customization_t>(display, {{remembered_path_e::font, file("f.bin", "F")}}).status;
    cfg::get_config()->port = port;
    EXPECT_NE(failed.find(L"no-such-port"), std::wstring::npos) << to_utf8(failed);
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{failed});
    EXPECT_EQ(document_.connects, 1);
    document_.connects = 0;
    // Neither under an IP panel nor a modular item: a link, but nothing answers.
    EXPECT_EQ(run<gui::dialog_font_customization_t>(document_.plant_.get_vertex_id(odd),
                                                    {{remembered_path_e::font, file("f.bin", "F")}},
                                                    gui::transfer_tick_budget)
                  .status,
              L"Connection timed out");
    EXPECT_EQ(document_.connects, 1);
}

// ---- IP panels --------------------------------------------------------------------------------

constexpr wchar_t modip_av[] = L"plate-modip-av";

class ip_route_test : public test::sshd_suite_t<transfer_routes_test> {
protected:
    void SetUp() override
    {
        saved_prompt_ = ssh2::set_host_key_prompt(nullptr);
        transfer_routes_test::SetUp();
        if (!server_)
            GTEST_SKIP() << why_not_;
        test::use_as_service_account(*server_);
        test::trust_host_key(*server_);
        cfg::set_device_setting(L"panel-message-folder", from_utf8(server_->home()));
        std::filesystem::remove(remote("font_msg.json"));
        std::filesystem::remove(remote("vocal_msg.json"));
    }
    void TearDown() override
    {
        ssh2::set_host_key_prompt(std::move(saved_prompt_));
        transfer_routes_test::TearDown();
    }
    std::string remote(const std::string& name) const { return server_->home() + "/" + name; }
    std::uint32_t module_of_ip_panel(const std::wstring& address, bool audio)
    {
        auto panel = boost::make_shared<plant::node_plate_ip_t>(L"P", test::keyed_type<modip_av>(), L"");
        panel->ip_ = address;
        const auto panel_vertex = document_.plant_.add_vertex(panel);
        const auto module = device(audio ? L"plate-mod-bf" : L"plate-mod-dy", kind_t(doc::kind_modular_item_e));
        hang(panel_vertex, module);
        return document_.plant_.get_vertex_id(module);
    }
    // The records of a message file, one line each.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    ssh2::host_key_prompt_t saved_prompt_;
};

TEST_F(ip_route_test, font_goes_as_one_message_file)
{
    const std::uint32_t vertex = module_of_ip_panel(L"127.0.0.1", false);
    const outcome_t out = run<gui::dialog_font_customization_t>(vertex, {{remembered_path_e::font, file("abcd.bin", "ABCD")}});
    EXPECT_EQ(out.status, L"Update completed!");
    const std::string expected = "{\n\"77.0\":[6,83,64,7,4,0,0,0,1,0,0],\n\"77.1\":[6,83,0,8,0,0,0,0,65,66,67,68],\n"
                                 "\"77.2\":[6,84,0,4,10,1,148,2]}\n";
    EXPECT_EQ(shell_test::read_bytes(to_utf8(vfs::get_common_config_folder()) + "/127.0.0.1font_msg.json"), expected);
    EXPECT_EQ(shell_test::read_bytes(remote("font_msg.json")), expected);
    EXPECT_TRUE(out.waits.empty());
}

TEST_F(ip_route_test, audio_messages_queue_one_sequence_per_file)
{
    const std::wstring wav = file("a.wav", std::string(40, 'w'));
    const struct {
        const char* name;
        std::wstring open_door;
        std::size_t sequences;
    } rows[] = {{"three files", wav, 3}, {"open door missing", from_utf8(files_) + L"/gone.wav", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        env_.clear_messages();
        const std::uint32_t vertex = module_of_ip_panel(L"127.0.0.1", true);
        const outcome_t out = run<gui::dialog_plate_vocal_customization_t>(
            vertex, {{remembered_path_e::vocal_busy, wav},
                     {remembered_path_e::vocal_open_door, row.open_door},
                     {remembered_path_e::vocal_call_incoming, wav}});
        EXPECT_EQ(out.status, L"Update completed!");
        std::size_t starts = 0, ends = 0;
        std::vector<std::string> messages;
        for (const std::string& line : lines(shell_test::read_bytes(remote("vocal_msg.json")))) {
            if (line.find(":[9,83,64,7,40,0,0,0,0,170,") != std::string::npos) {
                ++starts;
                const auto close = line.rfind(']');
                const auto comma = line.rfind(',', close);
                messages.push_back(line.substr(comma + 1, close - comma - 1));
            }
            ends += line.find(":[9,84,0,4,") != std::string::npos;
        }
        EXPECT_EQ(starts, row.sequences);
        EXPECT_EQ(ends, row.sequences);
        EXPECT_EQ(messages, row.sequences == 3 ? (std::vector<std::string>{"0", "1", "2"})
                                               : (std::vector<std::string>{"0", "2"}));
        EXPECT_EQ(message_texts().size(), row.sequences == 3 ? 0u : 1u);
    }
}

TEST_F(ip_route_test, a_failed_delivery_ends_the_transfer_with_its_text)
{
    const std::uint32_t vertex = module_of_ip_panel(L"127.0.0.1", false);
    server_->refuse_password(true);
    const outcome_t out = run<gui::dialog_font_customization_t>(vertex, {{remembered_path_e::font, file("abcd.bin", "ABCD")}});
    server_->refuse_password(false);
    EXPECT_EQ(out.status, L"password check failed");
    EXPECT_FALSE(std::filesystem::exists(remote("font_msg.json")));

    // A refused image: nothing queued, nothing delivered.
    const std::uint32_t display = module_of_ip_panel(L"127.0.0.1", false);
    EXPECT_EQ(run<gui::dialog_image_customization_t>(display, {{remembered_path_e::image, file("bad.bmp", "BM no bitmap")}})
                  .status,
              L"Unsupported bitmap format");
    EXPECT_FALSE(std::filesystem::exists(remote("vocal_msg.json")));
    EXPECT_FALSE(std::filesystem::exists(to_utf8(vfs::get_common_config_folder()) + "/127.0.0.1image_msg.json"));

    // An address that is not plain IPv4: nothing written, nothing sent.
    const std::uint32_t odd = module_of_ip_panel(L"10.0.0.5; rm", false);
    EXPECT_EQ(run<gui::dialog_font_customization_t>(odd, {{remembered_path_e::font, file("abcd.bin", "ABCD")}}).status,
              L"failed to connect!");
}

} // namespace
