// Resource packages: the package choice, the sender each device takes, and the variant of a
// video package for the panel's sensor (golden packages in tests/data/customisation), with
// hostile packages and the temporary folder gone after every outcome.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "customisation/install.hpp"
#include "customisation/resource_archive.hpp"
#include "discovery/discovery_dialog.hpp"
#include "programming/program_commands.hpp"
#include "shell/main_window.hpp"
#include "customisation/senders.hpp"
#include "customisation_support.hpp"
#include "firmware/corvane_sender.hpp"
#include "firmware/firmware_update.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "shell/archive_writers.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "support/answering_file_dialogs.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"
#include "support/window_commands.hpp"

namespace {

using namespace customisation_test;

constexpr wchar_t corvane_2[] = L"corvane-2";
constexpr wchar_t corvane_4[] = L"corvane-4";
constexpr wchar_t corvane_a4[] = L"corvane-a4";
constexpr wchar_t plate_ip_a[] = L"plate_ip_a";
constexpr wchar_t plate_tarn_av[] = L"plate_tarn_av";
constexpr wchar_t plate_modra_av[] = L"plate-modra-av";

// The Modra video panel as the modular family, which this program does not link, registers it:
// a video panel that reports its image sensor.
const doc::device_type_registrar_t register_plate_modra_av(plate_modra_av, &test::keyed_type<plate_modra_av>,
                                                           {doc::capability_e::video_sensor_panel});

std::wstring golden(const char* name)
{
    return from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/customisation/" + name);
}

class resource_archive_test : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        saved_boxes_ = gui::set_message_box_hook([this](int, const std::wstring& text, const std::wstring&) {
            boxes.push_back(to_utf8(text));
            return int(mb_result_ok_e);
        });
        saved_dialogs_ = vfs::set_file_dialogs(dialogs);
    }
    void TearDown() override
    {
        gui::set_message_box_hook(saved_boxes_);
        vfs::set_file_dialogs(saved_dialogs_);
        user_folders_fixture::TearDown();
    }

    template <const wchar_t* KEY>
    std::uint32_t add_node()
    {
        const auto v = document.plant_.add_vertex(boost::make_shared<plant::node_physical_t>(L"N", test::keyed_type<KEY>(), L""));
        return document.plant_.get_vertex_id(v);
    }
    std::uint32_t add_ip_panel(const std::wstring& address)
    {
        auto panel = boost::make_shared<plant::node_plate_ip_t>(L"P", test::keyed_type<plate_ip_a>(), L"");
        panel->ip_ = address;
        return document.plant_.get_vertex_id(document.plant_.add_vertex(panel));
    }
    // The private folders the packages were unpacked into that are still there.
    std::size_t temporary_folders() const
    {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(to_utf8(vfs::get_user_state_root()), ec))
            n += entry.path().filename().string().rfind("firmware-", 0) == 0;
        return n;
    }

    document_t document;
    std::vector<std::string> boxes;
    std::shared_ptr<test::answering_file_dialogs_t> dialogs = std::make_shared<test::answering_file_dialogs_t>();

private:
    gui::message_box_hook_t saved_boxes_;
    std::shared_ptr<vfs::file_dialogs_t> saved_dialogs_;
};

TEST_F(resource_archive_test, the_filter_offers_archives_and_with_make_capsa_script_files_first)
{
    const std::wstring archives = vfs::make_file_filter(L"Archive files", L".zip;*.tar;*.quor-capsa", true);
    EXPECT_EQ(gui::resource_archive::package_filter(), archives);
    {
        test::restore_t capsa(opt::make_capsa.value, true);
        EXPECT_EQ(gui::resource_archive::package_filter(), vfs::make_file_filter(L"Script file", L".txt", false) + archives);
    }
    // A cancelled choice does nothing.
    gui::send_resource_archive(document, 0);
    EXPECT_EQ(dialogs->asked, std::vector<std::wstring>{L"|" + archives});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(resource_archive_test, each_device_takes_its_sender)
{
    const std::wstring path = golden("flat_mt9v13.zip");
    enum kind_e { pool, scp, corvane };
    const struct {
        const char* what;
        std::uint32_t id;
        kind_e kind;
    } rows[] = {
        {"corvane-2", add_node<corvane_2>(), corvane},
        {"corvane-4", add_node<corvane_4>(), corvane},
        {"corvane-a4", add_node<corvane_a4>(), pool},
        {"IP panel with an address", add_ip_panel(L"10.0.0.5"), scp},
        {"IP panel without address", add_ip_panel(L""), pool},
        {"no device", 0, pool},
        {"a key that names no vertex", 99999, pool},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<resources::parser_t> sender = gui::make_resource_sender(document, row.id, path);
        auto* scp_sender = dynamic_cast<gui::parser_scp_sender_t*>(sender.get());
        auto* pool_sender = dynamic_cast<gui::parser_prog_pool_t*>(sender.get());
        EXPECT_EQ(dynamic_cast<gui::corvane_parser_t*>(sender.get()) != nullptr, row.kind == corvane);
        EXPECT_EQ(scp_sender != nullptr, row.kind == scp);
        EXPECT_EQ(pool_sender != nullptr && !scp_sender, row.kind == pool);
        if (scp_sender) {
            EXPECT_EQ(scp_sender->device_address(), "10.0.0.5");
        }
        if (pool_sender) {
            EXPECT_EQ(pool_sender->node_key(), row.id);
        }
    }
    // An address that is no plain IPv4 address never reaches a connection.
    for (const wchar_t* address : {L"10.0.0.5; rm", L"../../x", L"1.2.3.4:22"}) {
        const std::uint32_t id = add_ip_panel(address);
        EXPECT_THROW(gui::make_resource_sender(document, id, path), std::exception);
        boxes.clear();
        gui::send_resource_script(document, id, path);
        EXPECT_EQ(boxes, std::vector<std::string>{"failed to connect!"});
    }

    // "Injection": the empty document without a link, no device, the pool sender.
    gui::document_fake_t fake(nullptr);
    EXPECT_EQ(fake.connect(), nullptr);
    EXPECT_NE(dynamic_cast<gui::parser_prog_pool_t*>(gui::make_resource_sender(fake, 0, path).get()), nullptr);
}

TEST_F(resource_archive_test, video_packages_give_the_variant_for_the_sensor)
{
    // Packages made here ("made/..."): an entry whose last line has no line feed, and entries
    // of exactly the per-entry cap and one byte above it (well within the package's total).
    const std::filesystem::path made = std::filesystem::path(root_) / "made";
    std::filesystem::create_directories(made);
    const auto make_zip = [&](const char* name, const std::string& bytes) {
        const std::string source = (made / "entry.txt").string();
        shell_test::write_bytes(source, bytes);
        vfs::file_system_write_zip_t writer(from_utf8((made / name).string()));
        ASSERT_TRUE(writer.add_file(L"sensor.txt", from_utf8(source)));
        ASSERT_TRUE(writer.finish());
        std::filesystem::remove(source);
    };
    make_zip("last_line_unended.zip", "OV7725\nMT9V13");
    std::string at_cap(gui::resource_archive::max_entry_size, 'x');
    at_cap.replace(0, 7, "MT9V13\n");
    make_zip("entry_at_cap.zip", at_cap);
    make_zip("entry_above_cap.zip", at_cap + "x");
    at_cap = {};
    const auto path_of = [&](const std::string& package) {
        return package.rfind("made/", 0) == 0 ? from_utf8((made / package.substr(5)).string()) : golden(package.c_str());
    };

    const struct {
        const char* package;
        const wchar_t* sensor;
        const char* error; // empty: chosen
        const char* chosen; // "" the package as chosen, else the inner package's name
    } rows[] = {
        {"flat_mt9v13.zip", L"MT9V13", "", ""},
        {"flat_mt9v13.zip", L"OV7725", "Invalid Capsa file", ""},
        {"nested_two_sensors.zip", L"MT9V13", "", "mt9v13.zip"},
        {"nested_two_sensors.zip", L"OV7725", "", "ov7725.zip"},
        {"nested_two_sensors.zip", L"COMMON", "", "ov7725.zip"}, // both name it: the first wins
        {"nested_two_sensors.zip", L"XYZ", "Invalid Capsa file", ""},
        {"readme_first.zip", L"MT9V13", "Invalid Capsa file", ""},
        {"zip_bak_is_flat.zip", L"OV7725", "", ""},
        {"hostile_dotdot.zip", L"MT9V13", "Invalid Capsa file", ""},
        {"hostile_absolute.zip", L"MT9V13", "Invalid Capsa file", ""},
        {"hostile_inner.zip", L"MT9V13", "Invalid Capsa file", ""},
        {"nested_inner_too_many.zip", L"MT9V13", "Invalid Capsa file", ""}, // 257 entries inside
        {"missing.zip", L"MT9V13", "Invalid Capsa file", ""},
        {"made/last_line_unended.zip", L"MT9V13", "", ""},
        {"made/entry_at_cap.zip", L"MT9V13", "", ""},
        {"made/entry_above_cap.zip", L"MT9V13", "Invalid Capsa file", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.package) + " " + to_utf8(row.sensor));
        net::firmware_package::temp_folder_t folder;
        const std::filesystem::path dir = folder.make();
        std::wstring chosen = L"unset";
        const std::wstring error =
            gui::resource_archive::choose_video_package(path_of(row.package), row.sensor, from_utf8(dir.string()), chosen);
        EXPECT_EQ(to_utf8(error), row.error);
        if (!*row.error) {
            EXPECT_EQ(chosen, *row.chosen ? from_utf8((dir / row.chosen).string()) : path_of(row.package));
        }
        // Nothing was written beside the folder.
        std::size_t beside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.parent_path()))
            beside += entry.path() != dir;
        EXPECT_EQ(beside, 0u);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".."), std::string::npos);
    }
    // A plain script file lists nothing to match.
    std::wstring chosen;
    EXPECT_EQ(gui::resource_archive::choose_video_package(golden("../x.txt"), L"MT9V13", L"/nonexistent", chosen),
              L"Invalid Capsa file");
}

TEST_F(resource_archive_test, take_the_capsa_sends_the_variant_and_leaves_no_temporary_folder)
{
    std::vector<std::wstring> asked;
    std::wstring reported;
    test::restore_t reader(gui::resource_archive::sensor_reader(),
                           [&](doc::document_t&, std::uint32_t) { return reported; });
    const std::uint32_t tarn = add_node<plate_tarn_av>();
    const std::uint32_t modra = add_node<plate_modra_av>();
    const struct {
        std::uint32_t id;
        const wchar_t* sensor;
        const char* package;
        const char* shown;
    } rows[] = {
        {tarn, L"", "flat_mt9v13.zip", "flat"},           // no answer: "MT9V13"
        {tarn, L"", "nested_two_sensors.zip", "mt9v13"},
        {modra, L"OV7725", "nested_two_sensors.zip", "ov7725"},
        {modra, L"OV7725", "flat_mt9v13.zip", "Invalid Capsa file"},
        {modra, L"MT9V13", "hostile_inner.zip", "Invalid Capsa file"},
        {add_node<corvane_a4>(), L"OV7725", "flat_mt9v13.zip", "flat"}, // not a video panel
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.package);
        reported = row.sensor;
        dialogs->answer = golden(row.package);
        boxes.clear();
        gui::send_resource_archive(document, row.id);
        EXPECT_EQ(boxes, std::vector<std::string>{row.shown});
        EXPECT_EQ(temporary_folders(), 0u);
    }
    // "Injection": no device, no sensor asked.
    reported = L"never";
    test::restore_t never(gui::resource_archive::sensor_reader(), [&](doc::document_t&, std::uint32_t) {
        ADD_FAILURE() << "sensor asked";
        return std::wstring();
    });
    dialogs->answer = golden("nested_two_sensors.zip");
    boxes.clear();
    gui::send_resource_archive_no_plant();
    // Not a video panel: the outer package runs, which has no script.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("script.txt"), std::string::npos);
}

TEST_F(resource_archive_test, installed_behind_take_the_capsa_injection_and_the_firmware_capsa_road)
{
    test::restore_t discovery(plant::discovery_services());
    test::restore_t run(net::run_services());
    test::restore_t window(gui::main_window_services());
    test::restore_t window_commands(gui::main_window_commands());
    test::restore_t capsa(net::firmware_capsa_sender());
    plant::install_customisation();
    const std::uint32_t saved_position = document.get_saved_position();
    dialogs->answer = golden("flat_mt9v13.zip");
    const std::uint32_t id = add_node<corvane_a4>();
    const std::function<void()> commands[] = {
        [&] { plant::discovery_services().take_capsa(document, document.plant_.find_vertex(id)); },
        [&] { net::run_services().send_resource_archive(document, id); },
        [&] { test::run_window_command(gui::window_command::injection); },
        [&] { net::firmware_capsa_sender()(document, id, golden("flat_mt9v13.zip")); },
    };
    for (const auto& command : commands) {
        boxes.clear();
        command();
        EXPECT_EQ(boxes, std::vector<std::string>{"flat"});
    }
    EXPECT_TRUE(static_cast<bool>(gui::main_window_services().update_device_from_command_line));
    // Sending a package changes nothing in the plant.
    EXPECT_EQ(document.get_saved_position(), saved_position);
    EXPECT_TRUE(document.get_undo_list().empty());
}

// A device type the device-plant run can make a node of.
class made_type_t : public doc::device_type_info_t {
public:
    std::wstring get_type_key() const override { return L"made-panel"; }
    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        return document.add_vertex(boost::make_shared<plant::node_physical_t>(init.name, this, init.identifier));
    }
};

TEST_F(resource_archive_test, the_device_plant_run_makes_the_device_and_sends_it_the_package)
{
    static made_type_t made;
    test::restore_t registry(doc::device_type_registry());
    doc::device_type_registry().insert(doc::device_type_registry().begin(),
                                       {L"made-panel", [] { return static_cast<doc::device_type_info_t*>(&made); }});
    test::restore_t window(gui::main_window_services());
    test::restore_t window_commands(gui::main_window_commands());
    test::restore_t type(opt::device_type.value, std::wstring(L"made-panel"));
    test::restore_t id(opt::device_id.value, std::wstring(L"4C0000AA"));
    test::restore_t file(opt::device_file.value, golden("flat_mt9v13.zip"));
    plant::install_customisation();
    auto plant_document = std::make_shared<document_t>();
    gui::main_window_services().update_device_from_command_line(plant_document);
    EXPECT_EQ(boxes, std::vector<std::string>{"flat"});
    std::vector<std::wstring> made_nodes;
    plant::for_each_vertex(plant_document->plant_, [&](plant::vertex_handle_t v) {
        const auto& data = plant_document->plant_.data(v);
        if (data.get_device_type_info() == &made)
            made_nodes.push_back(data.get_name() + L"|" + data.get_identifier());
    });
    EXPECT_EQ(made_nodes, std::vector<std::wstring>{L"New device|4C0000AA"});

    // An unknown type makes nothing and says so on the error output, with no box in the way.
    opt::device_type.value = L"no-such-type";
    boxes.clear();
    auto other = std::make_shared<document_t>();
    testing::internal::CaptureStderr();
    gui::main_window_services().update_device_from_command_line(other);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(said.find("device-plant: no device type \"no-such-type\""), std::string::npos) << said;
    EXPECT_EQ(other->plant_.num_vertices(), 0u);
}

} // namespace
