// The Vrel panel's customisation window, headless, on temporary skin and user folders, with its
// downloads going through the send dialog to the device emulator on a pseudo-terminal (the
// window's node key 0: the configured serial port): the rows and the first opening, the Vadiv
// boxes, the logos, the skins (summary, "Exit" remembering the choice), the import of packages,
// the first item of every download and the order of the items a text-and-vocal download gives.
#include "customisation/plate_customization.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "common/programming/pty_document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "customisation/install.hpp"
#include "customisation/package_lists.hpp"
#include "customisation_support.hpp"
#include "resource_files.hpp"
#include "discovery/discovery_dialog.hpp"
#include "emulator_core.hpp"
#include "firmware/firmware_update.hpp"
#include "firmware/resource_formats.hpp"
#include "link/error_detail.hpp"
#include "package_fixture.hpp"
#include "pool_device.hpp"
#include "programming/program_commands.hpp"
#include "shell/config.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"
#include "support/answering_file_dialogs.hpp"
#include "support/restore.hpp"

namespace package_test {

namespace {

using gui::headless::widget_kind_e;
using gui::headless::window_t;
using dialog_t = gui::dialog_plate_customization_t;
using customisation_test::bmp;
using customisation_test::wav;

std::string logo_bmp(std::uint32_t colour)
{
    return bmp(128, 48, 24, [colour](int x, int) { return x < 64 ? colour : 0xFFFFFFu; });
}

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

} // namespace

class plate_customization_test : public package_fixture {
protected:
    void SetUp() override
    {
        package_fixture::SetUp();
        net::clear_error_detail();
        document_.port = emulator_.open_pty();
        saved_port_ = cfg::get_config()->port;
        saved_skin_ = cfg::get_config()->plate_skin;
        cfg::get_config()->port = from_utf8(document_.port);
        cfg::get_config()->plate_skin.clear();
        saved_delay_ = opt::send_delay.value;
        opt::send_delay.value = 1;
        emulator_.add_responder([this](const net::packet_t& request, std::vector<net::packet_t>& replies) {
            return device_.answer(request, replies);
        });
        dialog_t::remembered_selections() = {L"", L"", gui::default_entry_text()};
        resources::install_package_lists();
        dialogs_ = std::make_shared<test::answering_file_dialogs_t>();
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);

        put(skin_, "de/default.txt", "(text 0 \"Deutsch\")(text 10 \"Hallo\")");
        put(skin_, "it/default.txt", "(text 0 \"Italiano\")");
        put(skin_, "de/vocal.skin", "(sound 0 \"busy.wav\")(sound 100 \"door.wav\")");
        put(skin_, "fr/vocal.skin", "(file 0 \"more.skin\")");
        put(skin_, "fr/more.skin", "(sound 0 \"porte.wav\")");
        put(skin_, "fr/porte.wav", wav(10));
        put(skin_, "de/busy.wav", wav(40));
        put(skin_, "de/door.wav", wav(20));
        put(skin_, "logo_quor.bmp", logo_bmp(0x000000));
        put(skin_, "city.skin", "(file 200000 \"city-en.txt\")(file 201000 \"city-de.txt\")");
        put(skin_, "city-en.txt", "(text 0 \"English\")(sound 0 \"x.wav\")");
        put(skin_, "x.wav", wav(8));
        put(skin_, "city-de.txt", "(text 0 \"Deutsch\")");
    }
    void TearDown() override
    {
        vfs::set_file_dialogs(previous_dialogs_);
        emulator_.stop();
        opt::send_delay.value = saved_delay_;
        cfg::get_config()->port = saved_port_;
        cfg::get_config()->plate_skin = saved_skin_;
        package_fixture::TearDown();
    }

    // Plays the send dialog of one download: waits for its end and closes it.
    void expect_send()
    {
        env_.on_modal([this](window_t& w) {
            ASSERT_TRUE(env_.pump_until(
                [&] { return w.is_ended() || w.nth(widget_kind_e::button_e, 0).text() == L"Close"; },
                std::chrono::seconds(20)));
            if (!w.is_ended())
                w.button(L"Close").click();
        });
    }

    // Opens the window on the test document and plays its user.
    void open(const std::function<void(window_t&)>& user)
    {
        env_.on_modal([&](window_t& w) {
            user(w);
            if (!w.is_ended())
                w.button_at(2).click(); // "Exit"
        });
        dialog_t dialog(&document_, 0, nullptr);
        dialog.show_modal();
        EXPECT_EQ(env_.pending_scripts(), 0u) << "a send dialog expected by the test was not shown";
    }

    // The items the device took, as {id, start address, total length} for the data writes
    // (one row per write, not per piece) and {id, value} for the start values.
    std::vector<std::string> writes() const
    {
        std::vector<std::string> out;
        std::string last;
        for (const auto& item : device_.items()) {
            char row[64];
            if (item.id == 0x0025 && item.bytes.size() >= 12)
                std::snprintf(row, sizeof row, "0025 %u/%u", le32(item.bytes, 0), le32(item.bytes, 4));
            else if (item.bytes.size() == 4)
                std::snprintf(row, sizeof row, "%04X %u", item.id, le32(item.bytes, 0));
            else
                std::snprintf(row, sizeof row, "%04X +%zu", item.id, item.bytes.size());
            if (row != last)
                out.push_back(row);
            last = row;
        }
        return out;
    }

    static int combo_of(const wchar_t* which)
    {
        const std::wstring name = which;
        return name == L"skin" ? 0 : name == L"vocal" ? 1 : name == L"text" ? 2 : 3;
    }

    emu::emulator_t emulator_;
    emu::pool_device_t device_{emu::pool_device_t::form_e::bare};
    test::pty_document_t document_;
    std::wstring saved_port_;
    std::wstring saved_skin_;
    int saved_delay_ = 0;
    std::shared_ptr<test::answering_file_dialogs_t> dialogs_;
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
    test::restore_t<gui::language_name_reader_t> reader_{gui::language_name_reader()};
};

TEST_F(plate_customization_test, the_first_opening_selects_no_package_and_the_default_logo)
{
    std::filesystem::remove(common() + "/logo_quor.bmp");
    open([&](window_t& w) {
        for (const wchar_t* text : {L"Full resource info:", L"Current:", L"Vadiv resources",
                                    L"You must always select a logo while customizing resources"})
            EXPECT_NO_THROW(w.label(text)) << to_utf8(text);
        auto& skins = w.combo_at(0);
        std::vector<std::wstring> skin_rows = skins.entry_texts();
        ASSERT_EQ(skin_rows.size(), 2u);
        EXPECT_EQ(skin_rows, (std::vector<std::wstring>{L"city.skin", L"<Select from file>"}));
        EXPECT_EQ(skins.get_selected_index(), -1);
        EXPECT_EQ(w.combo_at(2).entry_texts(), (std::vector<std::wstring>{L"Deutsch", L"Italiano", L"<Load new>"}));
        EXPECT_EQ(w.combo_at(1).entry_texts(),
                  (std::vector<std::wstring>{L"French", L"German", L"<Load new>"}));
        EXPECT_EQ(w.combo_at(2).get_selected_index(), -1);
        EXPECT_EQ(w.combo_at(1).get_selected_index(), -1);
        EXPECT_EQ(w.combo_at(3).entry_texts(), (std::vector<std::wstring>{L"<Default>", L"<Load new>"}));
        EXPECT_EQ(w.combo_at(3).get_text(), L"<Default>");
        EXPECT_TRUE(w.checkbox(L"Front logo").is_checked());
        EXPECT_FALSE(w.checkbox(L"Front logo").enabled());
        EXPECT_FALSE(w.checkbox(L"Vocal messages").is_checked());
        EXPECT_FALSE(w.checkbox(L"Text messages").is_checked());
        // Rows: each list right of its box, the boxes one below the other.
        const auto vocal = w.checkbox(L"Vocal messages").rect();
        const auto text = w.checkbox(L"Text messages").rect();
        const auto logo = w.checkbox(L"Front logo").rect();
        EXPECT_LT(vocal.y, text.y);
        EXPECT_LT(text.y, logo.y);
        EXPECT_GE(w.combo_at(1).rect().x, vocal.right());
        EXPECT_EQ(w.combo_at(1).rect().y, vocal.y);
        EXPECT_GE(w.combo_at(3).rect().x, logo.right());
        EXPECT_GT(w.button_at(2).rect().x, w.button_at(1).rect().right());

        // The working logo follows "<Default>"; the bottom "Download" with both boxes clear
        // sends the logo alone.
        EXPECT_TRUE(get(common() + "/logo_quor.bmp") == get(skin_ + "/logo_quor.bmp"));
        expect_send();
        w.button_at(1).click();
    });
    EXPECT_EQ(writes(), (std::vector<std::string>{"002C 500000", "0025 500000/774"}));
    EXPECT_EQ(get(common() + "/sent.txt"), "(bitmap 500000 \"logo_quor.bmp\")\n");
    EXPECT_TRUE(message_texts().empty());
    EXPECT_TRUE(document_.get_undo_list().empty());
    EXPECT_FALSE(document_.has_open_transaction());
}

// The logo that comes with the program (resources/vrel_skins, next to the executable) is one
// the panels take: "<Default>" sends it whole.
TEST_F(plate_customization_test, the_logo_that_comes_with_the_program_is_sent_for_default)
{
    const std::string shipped = std::string(LZ_SOURCE_DIR) + "/resources/vrel_skins/logo_quor.bmp";
    ASSERT_TRUE(resources::is_bitmap_24bit_of_size(from_utf8(shipped), 128, 48));
    std::filesystem::copy_file(shipped, skin_ + "/logo_quor.bmp", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(common() + "/logo_quor.bmp");
    open([&](window_t& w) {
        EXPECT_EQ(w.combo_at(3).get_text(), L"<Default>");
        expect_send();
        w.button_at(1).click();
    });
    EXPECT_EQ(writes(), (std::vector<std::string>{"002C 500000", "0025 500000/774"}));
    EXPECT_EQ(get(common() + "/logo_quor.bmp"), get(shipped));
    EXPECT_TRUE(message_texts().empty());
}

TEST_F(plate_customization_test, the_first_item_of_a_download_carries_its_start_value)
{
    put(common(), "empty.txt", "");
    struct case_t {
        std::uint32_t start;
        const char* first;
    } cases[] = {{0, "25 40 00"},
                 {455000, "2C 00 04 58 F1 06 00"},
                 {454950, "2C 00 04 26 F1 06 00"},
                 {500000, "2C 00 04 20 A1 07 00"}};
    dialog_t dialog(&document_, 0, nullptr);
    for (const case_t& c : cases) {
        const std::size_t before = device_.items().size();
        expect_send();
        dialog.download_script(from_utf8(common() + "/empty.txt"), c.start);
        const auto items = device_.items();
        ASSERT_EQ(items.size(), before + 1) << c.start;
        const auto& item = items.back();
        std::string bytes{char(item.id & 0xFF), char(item.id >> 8), char(item.bytes.size())};
        bytes.append(item.bytes.begin(), item.bytes.end());
        EXPECT_EQ(customisation_test::hex(bytes), c.first);
    }
    // A skin's "Download": the empty start item, then the skin's own items; a script that
    // cannot run is shown and sends nothing.
    put(skin_, "plain.skin", "(text 0 \"Skin\")");
    const std::size_t before = device_.items().size();
    expect_send();
    dialog.download_script(from_utf8(skin_ + "/plain.skin"), 0);
    const auto items = device_.items();
    ASSERT_EQ(items.size(), before + 2);
    EXPECT_EQ(items[before].id, 0x4025);
    EXPECT_EQ(items[before + 1].id, 0x0025);
    EXPECT_EQ(le32(items[before + 1].bytes, 0), 0u);
    dialog.download_script(from_utf8(skin_ + "/missing.skin"), 0);
    ASSERT_EQ(message_texts().size(), 1u);
    EXPECT_NE(message_texts()[0].find(L"missing.skin"), std::wstring::npos) << to_utf8(message_texts()[0]);
    EXPECT_EQ(device_.items().size(), before + 2);
}

TEST_F(plate_customization_test, vocal_messages_take_the_text_messages_along_and_need_both_packages)
{
    open([&](window_t& w) {
        auto& vocal = w.checkbox(L"Vocal messages");
        auto& text = w.checkbox(L"Text messages");
        ASSERT_TRUE(vocal.toggle());
        EXPECT_TRUE(text.is_checked());
        EXPECT_FALSE(text.enabled());
        ASSERT_TRUE(vocal.toggle());
        EXPECT_TRUE(text.is_checked());
        EXPECT_TRUE(text.enabled());

        // Text messages without a text package; vocal messages with a vocal package only.
        w.button_at(1).click();
        ASSERT_TRUE(w.combo_at(1).pick(L"German"));
        ASSERT_TRUE(vocal.toggle());
        w.button_at(1).click();
    });
    EXPECT_EQ(dialog_t::remembered_selections().vocal_package, L"de");
    // And with a text package only.
    dialog_t::remembered_selections() = {L"", L"", gui::default_entry_text()};
    open([&](window_t& w) {
        ASSERT_TRUE(w.combo_at(2).pick(L"Deutsch"));
        ASSERT_TRUE(w.checkbox(L"Vocal messages").toggle());
        w.button_at(1).click();
    });
    EXPECT_EQ(message_texts(), std::vector<std::wstring>(3, L"You must select the appropriate resources to download"));
    EXPECT_TRUE(device_.items().empty());
    // The bottom "Download" and "Exit" remember the choices for the next opening.
    EXPECT_EQ(dialog_t::remembered_selections().text_package, L"de");
    EXPECT_EQ(dialog_t::remembered_selections().vocal_package, L"");
    open([&](window_t& w) {
        EXPECT_EQ(w.combo_at(2).get_text(), L"Deutsch");
        EXPECT_EQ(w.combo_at(1).get_selected_index(), -1);
    });
}

TEST_F(plate_customization_test, text_and_vocal_go_out_in_manifest_order_after_the_start_value)
{
    open([&](window_t& w) {
        ASSERT_TRUE(w.combo_at(2).pick(L"Deutsch"));
        ASSERT_TRUE(w.combo_at(1).pick(L"German"));
        ASSERT_TRUE(w.checkbox(L"Vocal messages").toggle());
        expect_send();
        w.button_at(1).click();
    });
    EXPECT_TRUE(message_texts().empty()) << to_utf8(message_texts().front());
    // The working copies: the package's files and the sounds its vocal skin names (includes too).
    EXPECT_TRUE(get(common() + "/default.txt") == get(skin_ + "/de/default.txt"));
    EXPECT_TRUE(get(common() + "/vocal.skin") == get(skin_ + "/de/vocal.skin"));
    EXPECT_TRUE(get(common() + "/busy.wav") == get(skin_ + "/de/busy.wav"));
    EXPECT_TRUE(get(common() + "/door.wav") == get(skin_ + "/de/door.wav"));
    EXPECT_EQ(get(common() + "/sent.txt"), "(file 454950 \"vocal.skin\")\n(file 455000 \"default.txt\")\n"
                                           "(bitmap 500000 \"logo_quor.bmp\")\n");
    const std::vector<std::string> sent = writes();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0], "002C 454950");
    EXPECT_EQ(sent[1].rfind("0025 454950/", 0), 0u) << sent[1];
    EXPECT_EQ(sent[2].rfind("0025 455050/", 0), 0u) << sent[2];
    EXPECT_EQ(sent[3].rfind("0025 455000/", 0), 0u) << sent[3];
    EXPECT_EQ(sent[4].rfind("0025 455010/", 0), 0u) << sent[4];
    EXPECT_EQ(sent[5], "0025 500000/774");
    EXPECT_TRUE(document_.get_undo_list().empty());

    // The sounds of the scripts a vocal skin includes are copied too.
    open([&](window_t& w) { ASSERT_TRUE(w.combo_at(1).pick(L"French")); });
    EXPECT_TRUE(get(common() + "/porte.wav") == get(skin_ + "/fr/porte.wav"));
    EXPECT_TRUE(get(common() + "/vocal.skin") == get(skin_ + "/fr/vocal.skin"));
}

TEST_F(plate_customization_test, a_logo_must_be_128_by_48_at_24_bits_and_is_listed_once)
{
    const std::string good = logo_bmp(0x102030);
    put(root_, "in/front.bmp", good);
    put(root_, "in/deep.bmp", bmp(128, 48, 32, [](int, int) { return 0u; }));
    put(root_, "in/tall.bmp", bmp(128, 49, 24, [](int, int) { return 0u; }));
    open([&](window_t& w) {
        auto& logos = w.combo_at(3);
        for (const char* refused : {"deep.bmp", "tall.bmp"}) {
            dialogs_->answer = from_utf8(root_ + "/in/" + refused);
            ASSERT_TRUE(logos.pick(L"<Load new>"));
        }
        EXPECT_TRUE(get(common() + "/logo_quor.bmp") == get(skin_ + "/logo_quor.bmp"));
        dialogs_->answer = from_utf8(root_ + "/in/front.bmp");
        ASSERT_TRUE(logos.pick(L"<Load new>"));
        EXPECT_EQ(logos.get_text(), L"front.bmp");
        ASSERT_TRUE(logos.pick(L"<Load new>"));
        EXPECT_EQ(logos.get_text(), L"<Load new>");
        EXPECT_EQ(logos.entry_texts(), (std::vector<std::wstring>{L"<Default>", L"<Load new>", L"front.bmp"}));
        // Cancelled: nothing changes.
        dialogs_->answer.clear();
        ASSERT_TRUE(logos.pick(L"<Load new>"));
        EXPECT_TRUE(get(common() + "/logo_quor.bmp") == good);
        ASSERT_TRUE(logos.pick(L"<Default>"));
        EXPECT_TRUE(get(common() + "/logo_quor.bmp") == get(skin_ + "/logo_quor.bmp"));
        ASSERT_TRUE(logos.pick(L"front.bmp"));
    });
    EXPECT_EQ(dialogs_->asked.back(), L"|Bitmap files (*.bmp)|*.bmp");
    EXPECT_EQ(message_texts(),
              (std::vector<std::wstring>{L"Logo is not valid (must be a 128x48 pixels, 24 bit bitmap)",
                                         L"Logo is not valid (must be a 128x48 pixels, 24 bit bitmap)",
                                         L"Logo loaded.", L"Logo loaded."}));
    EXPECT_TRUE(get(common() + "/logo_quor.bmp") == good);
    EXPECT_TRUE(get(user_resources() + "/front.bmp") == good);
    // A stored logo is listed, and the one chosen last is selected and in use at the next opening.
    std::filesystem::remove(common() + "/logo_quor.bmp");
    open([&](window_t& w) {
        auto& logos = w.combo_at(3);
        EXPECT_EQ(logos.entry_texts(), (std::vector<std::wstring>{L"front.bmp", L"<Default>", L"<Load new>"}));
        EXPECT_EQ(logos.get_text(), L"front.bmp");
        EXPECT_TRUE(get(common() + "/logo_quor.bmp") == good);
    });
}

TEST_F(plate_customization_test, a_skin_shows_its_summary_and_exit_remembers_it)
{
    put(root_, "elsewhere/own.skin", "(text 0 \"Own\")");
    open([&](window_t& w) {
        auto& skins = w.combo_at(0);
        ASSERT_TRUE(skins.pick(L"city.skin"));
        dialogs_->answer = from_utf8(root_ + "/elsewhere/own.skin");
        ASSERT_TRUE(skins.pick(L"<Select from file>"));
        EXPECT_EQ(skins.get_text(), dialogs_->answer);
        EXPECT_EQ(skins.entry_texts().size(), 3u);
    });
    EXPECT_EQ(dialogs_->asked.back(), L"|Skin files (*.skin)|*.skin");
    EXPECT_EQ(message_texts(), (std::vector<std::wstring>{
                                   L"Languages present in this package:\n   English\n   Deutsch(*)\n\n (*)  "
                                   L"without vocal messages",
                                   L"Languages present in this package:\n   Own(*)\n\n (*)  without vocal messages"}));
    EXPECT_EQ(cfg::get_config()->plate_skin, from_utf8(root_ + "/elsewhere/own.skin"));
    // A skin outside the skin folder shows by no row; one inside it (stored as a full path) by
    // its name.
    open([&](window_t& w) { EXPECT_EQ(w.combo_at(0).get_selected_index(), -1); });
    cfg::get_config()->plate_skin = from_utf8(skin_ + "/city.skin");
    open([&](window_t& w) {
        EXPECT_EQ(w.combo_at(0).get_text(), L"city.skin");
        // The skin's "Download": the empty start item, then the skin's items.
        expect_send();
        w.button_at(0).click();
    });
    EXPECT_EQ(cfg::get_config()->plate_skin, L"city.skin");
    const auto sent = writes();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "4025 +0");
    EXPECT_EQ(sent[1].rfind("0025 200000/", 0), 0u) << sent[1];
}

TEST_F(plate_customization_test, load_new_imports_a_package_and_puts_it_into_use)
{
    make_zip(root_ + "/in/Greek.v2.zip", {{L"default.txt", "(text 0 \"Ellinika\")"}});
    make_zip(root_ + "/in/broken.zip", {{L"summary.txt", "(sound 0 \"a.wav\")\n(oops)"}, {L"a.wav", "A"}});
    make_zip(root_ + "/in/empty.zip", {{L"readme.txt", "nothing"}});
    open([&](window_t& w) {
        auto& texts = w.combo_at(2);
        dialogs_->answer = from_utf8(root_ + "/in/Greek.v2.zip");
        ASSERT_TRUE(texts.pick(L"<Load new>"));
        EXPECT_EQ(texts.get_text(), L"Ellinika");
        EXPECT_EQ(texts.entry_texts().back(), L"<Load new>");
        EXPECT_EQ(get(common() + "/default.txt"), "(text 0 \"Ellinika\")");
        EXPECT_EQ(w.combo_at(3).get_text(), L"<Default>");

        // A script error is shown; the window goes on.
        dialogs_->answer = from_utf8(root_ + "/in/broken.zip");
        ASSERT_TRUE(w.combo_at(1).pick(L"<Load new>"));
        dialogs_->answer = from_utf8(root_ + "/in/empty.zip");
        ASSERT_TRUE(w.combo_at(1).pick(L"<Load new>"));
        ASSERT_TRUE(texts.pick(L"Italiano"));
        EXPECT_TRUE(get(common() + "/default.txt") == get(skin_ + "/it/default.txt"));
    });
    EXPECT_EQ(dialog_t::remembered_selections().text_package, L"it");
    const std::vector<std::wstring> shown = message_texts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind(L"Scheme error", 0), 0u) << to_utf8(shown[0]);
    EXPECT_EQ(shown[1].rfind(L"Nothing has been imported from this file.\nPackage \"empty\" (empty.zip): ", 0), 0u)
        << to_utf8(shown[1]);
}

// A refused or cancelled import leaves no list on "<Load new>" (a desktop list does not call
// back when its shown entry is picked again), and the window does not remember it.
TEST_F(plate_customization_test, a_failed_import_leaves_load_new_free_to_pick_again)
{
    make_zip(root_ + "/in/broken.zip", {{L"summary.txt", "(text 0 \"a\")\n(oops)"}});
    open([&](window_t& w) {
        auto& texts = w.combo_at(2);
        ASSERT_TRUE(texts.pick(L"Italiano"));
        dialogs_->answer = from_utf8(root_ + "/in/broken.zip");
        ASSERT_TRUE(texts.pick(L"<Load new>"));
        EXPECT_EQ(texts.get_text(), L"Italiano") << "back on the choice before";
        dialogs_->answer.clear();
        ASSERT_TRUE(w.combo_at(1).pick(L"<Load new>"));
        EXPECT_NE(w.combo_at(1).get_text(), L"<Load new>") << "a cancelled import";
    });
    EXPECT_EQ(dialog_t::remembered_selections().text_package, L"it");
    open([&](window_t& w) {
        EXPECT_EQ(w.combo_at(2).get_text(), L"Italiano");
        dialogs_->answer = from_utf8(root_ + "/in/broken.zip");
        ASSERT_TRUE(w.combo_at(1).pick(L"<Load new>"));
    });
    EXPECT_NE(dialog_t::remembered_selections().vocal_package, L"<Load new>");
    EXPECT_EQ(message_texts().size(), 2u);
}

TEST_F(plate_customization_test, install_graphics_of_the_discovery_window_opens_the_window)
{
    // The installer fills these tables; the test leaves them as it found them.
    test::restore_t discovery{plant::discovery_services()};
    test::restore_t run{net::run_services()};
    test::restore_t main_window{gui::main_window_services()};
    test::restore_t main_window_commands{gui::main_window_commands()};
    test::restore_t capsa{net::firmware_capsa_sender()};
    plant::install_customisation();
    ASSERT_TRUE(plant::discovery_services().install_graphics);
    customisation_test::document_t document;
    const auto vertex = document.plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Vrel", nullptr));
    std::wstring title;
    env_.on_modal([&](window_t& w) {
        title = w.title();
        w.button_at(2).click();
    });
    plant::discovery_services().install_graphics(document, vertex);
    EXPECT_EQ(title, L"Install Graphics");
    EXPECT_TRUE(document.get_undo_list().empty());
}

} // namespace package_test
