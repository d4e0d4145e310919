// "Reload from" → "TL08" as a user runs it: the search, the placement, the backup dialog and
// the plant that opens, against the emulated TL08 over a pseudo-terminal; and what the user
// sees when the reading cannot give a plant.
#include "common/shell/main_window_fixture.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/plant_types.hpp"
#include "common/discovery/backup_pool_exchange.hpp"
#include "discovery/backup_reader.hpp"
#include "discovery/install.hpp"
#include "discovery_fixture.hpp"
#include "link/device_stacks.hpp"
#include "plant_text.hpp"
#include "programming/layer3_dialog.hpp"
#include "programming/plant_backup.hpp"
#include "programming/pool_sender.hpp"

#include <gtest/gtest.h>

#include <bzlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using bytes_t = std::vector<std::uint8_t>;
using gui::headless::window_t;

// A single-block Plim plant: the block under the root, a panel on the block's bus; names with
// characters outside the basic plane.
std::unique_ptr<doc::document_t> single_block_plant()
{
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    plant::plant_t& plant = document->plant_;
    const plant::vertex_handle_t root = plant::find_root_node(plant);
    doc::node_init_t init;
    init.name = L"TL08 \U0001F3E0";
    init.identifier = L"020001";
    const plant::vertex_handle_t block = discovery_test::type_of(L"block_plim")->create_node(*document, init);
    document->add_edge(plant.find_pad(root, plant::plimplant_e), block, 0, plant::attach_color_e);
    init.name = L"Gate \u00E8\U00010348";
    init.identifier = L"4C1234";
    const plant::vertex_handle_t panel = discovery_test::type_of(L"plate_plim_a")->create_node(*document, init);
    document->add_edge(plant.find_pad(block, plant::plimplates_e), panel, 0, plant::attach_color_e);
    document->end_transaction(*document, true, false);
    return document;
}

class reload_from_tl08 : public shell_test::main_window_fixture {
protected:
    void SetUp() override
    {
        main_window_fixture::SetUp();
        env_->set_modal_timeout(std::chrono::seconds(60));
        saved_family_ = doc::family_services();
        plant::install_discovery();
        previous_sender_ = net::install_prog_pool_sender();
        ASSERT_EQ(emulator.command("id 0x020001"), "ok");
        ASSERT_EQ(emulator.command("tl08 on"), "ok");
        ASSERT_EQ(emulator.command("detect-devices plim:4C1234"), "ok");
        port_ = from_utf8(emulator.open_pty());
        doc::family_services().configured_port = [this] { return port_; };
        doc::family_services().make_device_protocol = [](const std::wstring& port) {
            return net::make_device_protocol(port);
        };
    }
    void TearDown() override
    {
        net::set_prog_pool_sender(previous_sender_);
        main_window_fixture::TearDown();
        emulator.stop();
        doc::family_services() = saved_family_;
    }

    bool wait(const std::function<bool()>& done) { return env_->pump_until(done, std::chrono::seconds(20)); }

    // The user's part of the search: once the block and the panel are listed, "Stop".
    void stop_search_when_listed()
    {
        env_->on_modal([this](window_t& w) {
            EXPECT_TRUE(wait([&] { return !w.list_at(0).get_item_text(1, 1).empty(); })) << w.describe();
            w.button(L"Stop").click();
        });
    }
    // The backup dialog: watched until it ends by itself, or closed by the user.
    void watch_backup_dialog()
    {
        env_->on_modal([this](window_t& w) {
            EXPECT_TRUE(wait([&] { return w.is_ended() || w.button_at(0).text() == L"Close"; })) << w.describe();
            backup_status_ = w.label_at(0).text();
            if (!w.is_ended())
                w.button_at(0).click();
        });
    }
    // Programs the block's backup into the emulated TL08.
    void program_backup(doc::document_t& document)
    {
        net::prog_pool_t pool;
        ASSERT_TRUE(net::add_plant_backup(document, pool));
        const plant::vertex_handle_t block = plant::find_by_identifier(document.plant_, L"020001");
        auto* node = dynamic_cast<plant::node_physical_t*>(&document.plant_.data(block));
        test::backup_pool_exchange_t exchange(document, node, block, pool);
        env_->on_modal([this](window_t& w) {
            EXPECT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; })) << w.describe();
            EXPECT_EQ(w.label_at(0).text(), L"sent");
            w.button_at(0).click();
        });
        exchange.show_modal();
    }
    std::size_t tl08_type() const
    {
        const auto& types = doc::document_types();
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i].subtitle && std::wstring(types[i].subtitle) == L"TL08")
                return i;
        return types.size();
    }
    void write_memory(const bytes_t& bytes)
    {
        const std::string file = root_ + "/memory";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(emulator.command("tl08 load " + file), "ok");
    }

    emu::emulator_t emulator;
    std::wstring port_;
    std::wstring backup_status_;
    doc::family_services_t saved_family_;
    net::prog_pool_sender_t* previous_sender_ = nullptr;
};

TEST_F(reload_from_tl08, the_programmed_plant_opens_as_a_new_unsaved_plant)
{
    start();
    const std::unique_ptr<doc::document_t> original = single_block_plant();
    // Memory full of an older image: the programming erases the sector it writes, no more.
    write_memory(bytes_t(0x20000, 0));
    program_backup(*original);
    const bytes_t image = *net::details::make_backup_image(doc::save_document_to_bytes(*original));
    ASSERT_LT(image.size(), 0x10000u);
    const std::string saved = root_ + "/saved";
    ASSERT_EQ(emulator.command("tl08 save " + saved), "ok");
    std::ifstream in(saved, std::ios::binary);
    const bytes_t memory((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(memory.size(), 0x20000u);
    EXPECT_EQ(bytes_t(memory.begin(), memory.begin() + image.size()), image);
    EXPECT_EQ(bytes_t(memory.begin() + image.size(), memory.begin() + 0x10000), bytes_t(0x10000 - image.size(), 0xFF));
    EXPECT_EQ(bytes_t(memory.begin() + 0x10000, memory.end()), bytes_t(0x10000, 0));

    stop_search_when_listed();
    watch_backup_dialog();
    ASSERT_TRUE(pick(L"Reload from", translate(doc::document_types()[tl08_type()].subtitle)));
    env_->pump();
    EXPECT_EQ(backup_status_, L"Backup file retrieved.");
    const gui::document_ptr_t read = window_->get_document();
    ASSERT_TRUE(read);
    EXPECT_NE(dynamic_cast<doc::document_plim_t*>(read.get()), nullptr);
    // The same graph (ids, node data and edges), brought up to date as opening its file does.
    original->on_loaded();
    EXPECT_EQ(test::plant_text_but_id_counter(read->plant_), test::plant_text_but_id_counter(original->plant_));
    EXPECT_EQ(read->plant_.get_next_id(), original->plant_.get_next_id());
    // A plant without a file: the caption says so and Save asks where.
    EXPECT_TRUE(read->file_.empty());
    EXPECT_EQ(frame_->title(), L"Lumo/Zefra - " + read->get_system_title() + L" - " + translate(L"unnamed"));
    dialogs_->answers.push_back(L"");
    ASSERT_TRUE(pick(L"File", L"Save\tCtrl+S"));
    ASSERT_EQ(dialogs_->calls.size(), 1u);
    EXPECT_FALSE(dialogs_->calls[0].open);
}

TEST_F(reload_from_tl08, what_the_reading_gives_and_what_the_user_is_told)
{
    start();
    // A backup image of a bzip2 stream of `bytes`.
    const auto image_of = [](const bytes_t& bytes) {
        std::vector<char> out(bytes.size() + 1024);
        unsigned int length = static_cast<unsigned int>(out.size());
        EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &length, reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes.data())),
                                           static_cast<unsigned int>(bytes.size()), 2, 0, 30),
                  BZ_OK);
        bytes_t image{0x26, 0x5A, 0x41, 0x31, std::uint8_t(length), std::uint8_t(length >> 8), 0, 0};
        image.insert(image.end(), out.begin(), out.begin() + length);
        return image;
    };
    bytes_t not_a_plant;
    for (char c : std::string("not a plant"))
        not_a_plant.insert(not_a_plant.end(), {static_cast<std::uint8_t>(c), 0});
    const std::unique_ptr<doc::document_t> plant = single_block_plant();
    const std::string stream_form = doc::save_document_to_bytes(*plant);
    bytes_t odd(stream_form.begin(), stream_form.end());
    odd.push_back(0x41); // half a code unit more
    plant->on_loaded();   // what the loaded plant is compared with

    struct row_t {
        const char* name;
        std::function<void()> prepare;
        bool search_stopped;
        bool backup_dialog;
        bool opens;
        std::wstring status; // the status bar's last message; empty: none
    };
    const std::wstring detected = L"Devices detected.";
    const row_t rows[] = {
        {"an odd byte count: the last byte is dropped", [&] { write_memory(image_of(odd)); }, true, true, true, detected},
        {"a valid stream that is not a plant", [&] { write_memory(image_of(not_a_plant)); }, true, true, false,
         from_utf8(doc::invalid_content_text())},
        {"an erased memory", [&] { ASSERT_EQ(emulator.command("tl08 erase"), "ok"); }, true, true, false, detected},
        {"the search cancelled", [] {}, false, false, false, L""},
        {"no block among the devices", [&] { ASSERT_EQ(emulator.command("id 0x4C0001"), "ok"); }, true, false, false,
         L"Cannot find plant TL08 device"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        frame_->status_bar->texts[1].clear();
        if (row.search_stopped) {
            stop_search_when_listed();
        } else {
            env_->on_modal([this](window_t& w) {
                EXPECT_TRUE(wait([&] { return !w.list_at(0).get_item_text(0, 1).empty(); })) << w.describe();
                w.button(L"Cancel").click();
            });
        }
        if (row.backup_dialog)
            watch_backup_dialog();
        std::unique_ptr<doc::document_t> temporary(doc::document_plim_t::create(false));
        std::unique_ptr<doc::document_t> read(net::read_plant_backup(*temporary));
        EXPECT_EQ(read != nullptr, row.opens);
        if (read) {
            EXPECT_EQ(test::plant_text_but_id_counter(read->plant_), test::plant_text_but_id_counter(plant->plant_));
        }
        env_->pump();
        EXPECT_EQ(frame_->status_bar->texts[1], row.status);
    }
}

} // namespace
