// The font, image and audio transfer dialogs, headless: their controls and remembered paths,
// and the exchange with a module played by a layer under the dialog's link (the packets it
// receives as the panel's bus carries them, its replies through the graphics layer).
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <unistd.h>
#include <zlib.h>

#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "customisation/graphics_protocol.hpp"
#include "customisation/transfer_dialogs.hpp"
#include "customisation_support.hpp"
#include "gui/headless_factory.hpp"
#include "link/protocol.hpp"
#include "programming/fake_helper.hpp"
#include "support/answering_file_dialogs.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"

namespace {

using customisation_test::hex;
using gui::headless::widget_kind_e;
using gui::headless::window_t;
using bytes_t = std::vector<std::uint8_t>;

constexpr wchar_t display_key[] = L"plate-mod-dy";
constexpr wchar_t audio_key[] = L"plate-mod-bf";
constexpr wchar_t pozz_key[] = L"pozz-zefra";
constexpr wchar_t other_key[] = L"plate-mod-kb";

std::string hex_of(const net::packet_t& p)
{
    return hex(p.data(), p.size());
}

// The module behind the panel: records what reaches it and answers through `answer`
// (nothing: silence). Replies are delivered by run(), one after the other, on the test's
// thread, as the link's reader would.
class module_peer_t : public net::details::protocol_base_t {
public:
    void send(const net::packet_t& packet) override
    {
        sent.push_back(hex_of(packet));
        if (answer)
            if (auto reply = answer(bytes_t(packet.data(), packet.data() + packet.size())))
                pending.push_back(*reply);
    }
    void set_upper(std::unique_ptr<net::channel_t> channel) override
    {
        upper_installed = channel != nullptr;
        protocol_base_t::set_upper(std::move(channel));
    }
    using protocol_base_t::set_upper;
    void reply(const bytes_t& bytes) { send_upper(net::packet_t(bytes.data(), static_cast<std::uint32_t>(bytes.size()))); }
    // Delivers the queued replies (and those they cause) until none is left.
    void run()
    {
        while (!pending.empty()) {
            bytes_t next = pending.front();
            pending.pop_front();
            reply(next);
        }
    }

    std::function<std::optional<bytes_t>(const bytes_t&)> answer;
    std::deque<bytes_t> pending;
    std::vector<std::string> sent;
    bool upper_installed = false;
};

// A module frame of `code` around `payload`.
bytes_t frame(std::uint8_t code, const bytes_t& payload)
{
    bytes_t out{0x4D, 0x00, static_cast<std::uint8_t>(payload.size() + 1), code};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bytes_t ack(std::uint8_t status)
{
    return {0x53, 0x00, 0x00, status};
}

// Every framed command of module `code` answered 83 with status 1.
std::function<std::optional<bytes_t>(const bytes_t&)> acking(std::uint8_t code)
{
    return [code](const bytes_t&) -> std::optional<bytes_t> { return frame(code, ack(1)); };
}


// A BMP file: `pixel`(x, row from the top) gives 0xRRGGBB at 24 bits or the colour index;
// rows stored bottom first; the table follows the information header.
struct bmp_t {
    int width = 1;
    int height = 1;
    int depth = 24;
    std::uint32_t compression = 0;
    std::uint32_t header_size = 40;
    std::uint32_t colours_used = 0;
    std::vector<std::uint32_t> table; // 0xRRGGBB entries
    std::function<std::uint32_t(int, int)> pixel = [](int, int) { return 0u; };

    std::string bytes() const
    {
        std::string out;
        auto le = [&](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        const std::uint32_t row = (std::uint32_t(depth) * std::uint32_t(std::abs(width)) + 31) / 32 * 4;
        const std::uint32_t offset = 14 + header_size + 4 * std::uint32_t(table.size());
        out += "BM";
        le(offset + row * std::uint32_t(std::abs(height)), 4);
        le(0, 4);
        le(offset, 4);
        le(header_size, 4);
        le(static_cast<std::uint32_t>(width), 4);
        le(static_cast<std::uint32_t>(height), 4);
        le(1, 2);
        le(static_cast<std::uint32_t>(depth), 2);
        le(compression, 4);
        le(0, 4 * 3);
        le(colours_used, 4);
        le(0, 4);
        out.resize(14 + header_size, '\0');
        for (std::uint32_t c : table)
            le(c & 0xFFFFFF, 4); // blue, green, red, 0
        for (int r = std::abs(height) - 1; r >= 0; --r) {
            std::string bits(row, '\0');
            for (int x = 0; x < std::abs(width); ++x) {
                const std::uint32_t v = pixel(x, r);
                if (depth == 24) {
                    bits[3 * x] = static_cast<char>(v & 0xFF);
                    bits[3 * x + 1] = static_cast<char>((v >> 8) & 0xFF);
                    bits[3 * x + 2] = static_cast<char>((v >> 16) & 0xFF);
                } else {
                    for (int b = 0; b < depth; ++b)
                        if ((v >> (depth - 1 - b)) & 1) {
                            const int bit = depth * x + b;
                            bits[bit / 8] = static_cast<char>(bits[bit / 8] | (0x80 >> (bit % 8)));
                        }
                }
            }
            out += bits;
        }
        return out;
    }
};

std::string image_hex(const bmp_t& bmp, bool* accepted = nullptr)
{
    std::vector<std::uint8_t> image;
    const bool ok = gui::dialog_image_customization_t::convert_bitmap_bytes(bmp.bytes(), image);
    if (accepted)
        *accepted = ok;
    return ok ? hex(image.data(), image.size()) : "refused";
}

class transfer_dialogs_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("xfer_dialogs_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 8; ++i)
            gui::set_remembered_path(static_cast<gui::remembered_path_e>(i), std::wstring());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::uint32_t add_module(doc::device_type_info_t* type)
    {
        auto node = boost::make_shared<plant::node_physical_t>(L"Module", type, L"");
        return document.plant_.get_vertex_id(document.plant_.add_vertex(node));
    }

    std::wstring write_file(const std::string& name, const std::string& bytes)
    {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.wstring();
    }

    // Shows the dialog and runs `body` inside its modal loop, then presses "Exit".
    template <class D>
    void run(D& dialog, const std::function<void(window_t&)>& body)
    {
        dialog.set_manual_tick(true);
        env.on_modal([&](window_t& w) {
            body(w);
            w.button(L"Exit").click();
        });
        dialog.show_modal();
    }

    // Starts a transfer over the peer (as a route would once the link exists).
    template <class D>
    bool start_over_peer(D& dialog)
    {
        if (!dialog.begin_transfer())
            return false;
        dialog.start_graphics_transfer(peer);
        peer->run();
        return true;
    }

    static void expect_time_out_at_twentieth_tick(gui::transfer_dialog_base_t& dialog)
    {
        for (int i = 0; i < 19; ++i)
            dialog.on_tick();
        EXPECT_TRUE(dialog.transfer_running());
        dialog.on_tick();
        EXPECT_FALSE(dialog.transfer_running());
    }

    gui::headless::environment_t env;
    customisation_test::document_t document;
    std::shared_ptr<module_peer_t> peer = std::make_shared<module_peer_t>();
    std::filesystem::path folder;
};

// ---- controls --------------------------------------------------------------------------------

TEST_F(transfer_dialogs_test, each_dialog_shows_its_heading_file_rows_status_and_buttons)
{
    struct case_t {
        std::function<std::unique_ptr<gui::transfer_dialog_base_t>(doc::document_t&)> make;
        std::vector<std::wstring> labels;  // in order
        std::vector<std::wstring> buttons; // in order
    };
    const std::vector<std::wstring> audio_buttons{L"Busy", L"Open door", L"Call incoming"};
    const std::vector<case_t> cases{
        {[](doc::document_t& d) { return std::make_unique<gui::dialog_font_customization_t>(d, 1, nullptr); },
         {L"Font resource:", L"Path 'Font' file", L"Select font file"},
         {L"Font", L"Download", L"Exit"}},
        {[](doc::document_t& d) { return std::make_unique<gui::dialog_image_customization_t>(d, 1, nullptr); },
         {L"Image resource:", L"Path 'Image' file", L"Select image file"},
         {L"Image", L"Download", L"Exit"}},
        {[](doc::document_t& d) {
             return std::make_unique<gui::dialog_plate_language_audio_customization_t>(d, 1, nullptr);
         },
         {L"Audio language update:", L"Select language:", L"Path 'Busy' file", L"Path 'Open door' file",
          L"Path 'Call incoming' file", L"Select audio files"},
         {L"Busy", L"Open door", L"Call incoming", L"Update", L"Exit"}},
        {[](doc::document_t& d) { return std::make_unique<gui::dialog_plate_vocal_customization_t>(d, 1, nullptr); },
         {L"Vocal resource info:", L"Path 'Busy' file", L"Path 'Open door' file", L"Path 'Call incoming' file",
          L"Select audio files"},
         {L"Busy", L"Open door", L"Call incoming", L"Download", L"Exit"}},
    };
    for (const case_t& c : cases) {
        auto dialog = c.make(document);
        std::vector<std::wstring> labels;
        std::vector<std::wstring> buttons;
        std::size_t combos = 0;
        run(*dialog, [&](window_t& w) {
            for (auto* widget : w.widgets_of(widget_kind_e::label_e))
                labels.push_back(widget->text());
            for (auto* widget : w.widgets_of(widget_kind_e::button_e))
                buttons.push_back(widget->text());
            combos = w.widgets_of(widget_kind_e::combo_e).size();
            if (combos == 1) {
                auto& list = w.combo_at(0);
                ASSERT_EQ(list.get_selected_index(), -1);
                EXPECT_EQ(w.widgets_of(widget_kind_e::combo_e).size(), 1u);
            }
        });
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(combos, c.labels[1] == L"Select language:" ? 1u : 0u);
    }
}

TEST_F(transfer_dialogs_test, pickers_fill_label_and_path_and_builds_empty_the_paths_of_their_table)
{
    auto dialogs = std::make_shared<test::answering_file_dialogs_t>();
    test::installed_t installed(vfs::set_file_dialogs, dialogs);
    using gui::remembered_path_e;
    for (int i = 0; i < 8; ++i)
        gui::set_remembered_path(static_cast<remembered_path_e>(i), L"/old/" + std::to_wstring(i));

    {
        gui::dialog_plate_language_audio_customization_t dialog(document, 1, nullptr);
        run(dialog, [&](window_t& w) {
            // The build emptied "Busy" only; the other two keep the earlier choices.
            EXPECT_EQ(gui::remembered_path(remembered_path_e::language_busy), L"");
            EXPECT_EQ(gui::remembered_path(remembered_path_e::language_open_door), L"/old/3");
            EXPECT_EQ(gui::remembered_path(remembered_path_e::language_call_incoming), L"/old/4");
            dialogs->answer = L"/tmp/busy.wav";
            w.button(L"Busy").click();
            EXPECT_EQ(w.label_at(2).text(), L"/tmp/busy.wav");
            dialogs->answer.clear(); // cancelled: nothing changes
            w.button(L"Open door").click();
            EXPECT_EQ(w.label_at(3).text(), L"Path 'Open door' file");
        });
        EXPECT_EQ(gui::remembered_path(remembered_path_e::language_busy), L"/tmp/busy.wav");
        EXPECT_EQ(gui::remembered_path(remembered_path_e::language_open_door), L"/old/3");
        ASSERT_EQ(dialogs->asked.size(), 2u);
        EXPECT_NE(dialogs->asked[0].find(L"Wav files"), std::wstring::npos);
        EXPECT_NE(dialogs->asked[0].find(L".wav"), std::wstring::npos);
    }
    {
        gui::dialog_plate_vocal_customization_t dialog(document, 1, nullptr);
        run(dialog, [&](window_t&) {});
        for (auto which : {remembered_path_e::vocal_busy, remembered_path_e::vocal_open_door,
                           remembered_path_e::vocal_call_incoming})
            EXPECT_EQ(gui::remembered_path(which), L"");
    }
    {
        gui::dialog_font_customization_t font(document, 1, nullptr);
        run(font, [&](window_t&) {});
        gui::dialog_image_customization_t image(document, 1, nullptr);
        run(image, [&](window_t&) {});
        EXPECT_EQ(gui::remembered_path(remembered_path_e::font), L"");
        EXPECT_EQ(gui::remembered_path(remembered_path_e::image), L"");
        // The other dialogs' paths stay.
        EXPECT_EQ(gui::remembered_path(remembered_path_e::language_open_door), L"/old/3");
    }
    dialogs->asked.clear();
    gui::dialog_image_customization_t image(document, 1, nullptr);
    run(image, [&](window_t& w) { w.button(L"Image").click(); });
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_NE(dialogs->asked[0].find(L"Image files"), std::wstring::npos);
    EXPECT_NE(dialogs->asked[0].find(L".bmp"), std::wstring::npos);
}

TEST_F(transfer_dialogs_test, status_texts_from_other_threads_reach_the_label_on_the_gui_thread)
{
    gui::dialog_font_customization_t dialog(document, 1, nullptr);
    run(dialog, [&](window_t& w) {
        auto& status = w.label(L"Select font file");
        std::thread reader([&] { dialog.set_status_text(L"from the reader"); });
        reader.join();
        // Kept at once, shown once the GUI thread runs its queue.
        EXPECT_EQ(dialog.status_text(), L"from the reader");
        EXPECT_EQ(status.text(), L"Select font file");
        env.pump();
        EXPECT_EQ(status.text(), L"from the reader");
    });
}

TEST_F(transfer_dialogs_test, download_waits_for_a_chosen_file_and_says_which_one_is_missing)
{
    auto dialogs = std::make_shared<test::answering_file_dialogs_t>();
    test::installed_t installed(vfs::set_file_dialogs, dialogs);
    struct case_t {
        std::function<std::unique_ptr<gui::transfer_dialog_base_t>(doc::document_t&, std::uint32_t)> make;
        const wchar_t* file_button;
        gui::remembered_path_e path;
        const wchar_t* missing;
    };
    const std::vector<case_t> cases{
        {[](doc::document_t& d, std::uint32_t k) { return std::make_unique<gui::dialog_font_customization_t>(d, k, nullptr); },
         L"Font", gui::remembered_path_e::font, L"Choose a font file first"},
        {[](doc::document_t& d, std::uint32_t k) { return std::make_unique<gui::dialog_image_customization_t>(d, k, nullptr); },
         L"Image", gui::remembered_path_e::image, L"Choose an image file first"},
    };
    const std::uint32_t key = add_module(test::keyed_type<display_key>());
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.file_button);
        auto dialog = c.make(document, key);
        run(*dialog, [&](window_t& w) {
            // Nothing chosen: Download cannot be pressed.
            auto& download = w.button(L"Download");
            EXPECT_FALSE(download.enabled());
            EXPECT_FALSE(download.click());
            // A cancelled picker leaves it so; a chosen file enables it.
            dialogs->answer.clear();
            w.button(c.file_button).click();
            EXPECT_FALSE(download.enabled());
            dialogs->answer = (folder / "chosen.bin").wstring();
            w.button(c.file_button).click();
            EXPECT_TRUE(download.enabled());
            // Started another way with the path gone: the status names what to do, no box.
            gui::set_remembered_path(c.path, std::wstring());
            EXPECT_FALSE(dialog->begin_transfer());
            EXPECT_FALSE(dialog->transfer_running());
        });
        EXPECT_EQ(dialog->status_text(), c.missing);
    }
    EXPECT_TRUE(env.messages().empty());
    EXPECT_TRUE(peer->sent.empty());

    // The audio dialogs keep their button; without the busy file they give their own text.
    gui::dialog_plate_vocal_customization_t vocal(document, add_module(test::keyed_type<audio_key>()), nullptr);
    run(vocal, [&](window_t& w) {
        EXPECT_TRUE(w.button(L"Download").enabled());
        w.button(L"Download").click();
        EXPECT_FALSE(vocal.transfer_running());
    });
    EXPECT_EQ(vocal.status_text(), L"You need to select an audio file for all messages");
    EXPECT_TRUE(env.messages().empty());
}

TEST_F(transfer_dialogs_test, update_without_a_language_asks_for_one_and_english_sends_nine)
{
    const std::uint32_t key = add_module(test::keyed_type<audio_key>());
    gui::dialog_plate_language_audio_customization_t dialog(document, key, nullptr);
    run(dialog, [&](window_t& w) {
        gui::set_remembered_path(gui::remembered_path_e::language_busy, write_file("busy.wav", "WAVE"));
        gui::set_remembered_path(gui::remembered_path_e::language_open_door, write_file("door.wav", "WAVE"));
        gui::set_remembered_path(gui::remembered_path_e::language_call_incoming, write_file("call.wav", "WAVE"));
        w.button(L"Update").click();
        env.pump();
        // Nothing started: no file opened, no route tried, the status untouched.
        EXPECT_FALSE(dialog.transfer_running());
        EXPECT_EQ(dialog.status_text(), L"Select audio files");
        ASSERT_EQ(env.messages().size(), 1u);
        EXPECT_EQ(env.messages()[0].text, L"Select one item from the drop-down menu");

        auto& list = w.combo_at(0);
        ASSERT_EQ(list.get_text(), L"");
        ASSERT_TRUE(list.pick(3));
        EXPECT_EQ(list.get_text(), L"English");
        EXPECT_EQ(dialog.language_index, 3);
        ASSERT_TRUE(start_over_peer(dialog));
    });
    ASSERT_FALSE(peer->sent.empty());
    // Module 9, size 4, kind 0, English (9), busy (0).
    EXPECT_EQ(peer->sent[0], "4D 00 0B 09 53 40 07 04 00 00 00 00 09 00");
}

// ---- exchanges -------------------------------------------------------------------------------

TEST_F(transfer_dialogs_test, a_font_goes_framed_to_the_display_module_start_blocks_end)
{
    gui::dialog_font_customization_t dialog(document, add_module(test::keyed_type<display_key>()), nullptr);
    const std::uint32_t saved = document.get_saved_position();
    const std::size_t undo = document.get_undo_list().size();
    peer->answer = acking(6);
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::font, write_file("abcd.bin", "ABCD"));
        ASSERT_TRUE(start_over_peer(dialog));
    });
    // The plant is left as it was.
    EXPECT_EQ(document.get_saved_position(), saved);
    EXPECT_EQ(document.get_undo_list().size(), undo);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(peer->sent, (std::vector<std::string>{
                              "4D 00 0B 06 53 40 07 04 00 00 00 01 00 00",
                              "4D 00 0C 06 53 00 08 00 00 00 00 41 42 43 44",
                              "4D 00 08 06 54 00 04 0A 01 94 02",
                          }));
    EXPECT_EQ(dialog.status_text(), L"Update completed!");
    EXPECT_FALSE(dialog.current_link());
}

TEST_F(transfer_dialogs_test, a_hundred_bytes_go_in_four_blocks_with_their_percentages)
{
    gui::dialog_font_customization_t dialog(document, add_module(test::keyed_type<display_key>()), nullptr);
    std::vector<std::wstring> statuses;
    std::string data(100, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + 1);
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::font, write_file("hundred.bin", data));
        ASSERT_TRUE(dialog.begin_transfer());
        dialog.start_graphics_transfer(peer);
        for (int i = 0; i < 5; ++i) {
            peer->reply(frame(6, ack(1)));
            statuses.push_back(dialog.status_text());
        }
        peer->reply(frame(6, ack(1))); // the end command's answer
    });
    ASSERT_EQ(peer->sent.size(), 6u);
    EXPECT_EQ(peer->sent[0], "4D 00 0B 06 53 40 07 64 00 00 00 01 00 00");
    const std::vector<std::string> heads{"53 00 24 00 00 00 00", "53 00 24 20 00 00 00", "53 00 24 40 00 00 00",
                                         "53 00 08 60 00 00 00"};
    for (std::size_t i = 0; i < heads.size(); ++i)
        EXPECT_EQ(peer->sent[i + 1].substr(12, heads[i].size()), heads[i]) << i;
    EXPECT_EQ(statuses[0], L"Downloading font resource... 0.000000%");
    EXPECT_EQ(statuses[1], L"Downloading font resource... 32.000000%");
    EXPECT_EQ(statuses[2], L"Downloading font resource... 64.000000%");
    EXPECT_EQ(statuses[3], L"Downloading font resource... 96.000000%");
    const std::uint32_t sum = static_cast<std::uint32_t>(
        adler32(0, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned>(data.size())));
    char end[64];
    std::snprintf(end, sizeof end, "4D 00 08 06 54 00 04 %02X %02X %02X %02X", sum & 0xFF, (sum >> 8) & 0xFF,
                  (sum >> 16) & 0xFF, sum >> 24);
    EXPECT_EQ(peer->sent[5], end);
    EXPECT_EQ(dialog.status_text(), L"Update completed!");
}

TEST_F(transfer_dialogs_test, the_graphics_layer_passes_only_its_modules_frames)
{
    gui::protocol_modularbus_graphics_t layer(6);
    struct upper_t : net::channel_t {
        std::vector<std::string> got;
        void deliver(const net::packet_t& p) override { got.push_back(hex_of(p)); }
    };
    auto* upper = new upper_t;
    layer.set_upper(upper);
    auto in = [&](const bytes_t& b) { layer.receive(net::packet_t(b.data(), static_cast<std::uint32_t>(b.size()))); };
    in({0x4D, 0x00, 0x05, 0x06, 0x53, 0x00, 0x00, 0x01});
    in({0x4D, 0x00, 0x05, 0x09, 0x53, 0x00, 0x00, 0x01}); // module 9
    in({0x4D, 0x00, 0x06, 0x06, 0x53, 0x00, 0x00, 0x01}); // length byte off by one
    in({0x4D, 0x00, 0x01});                               // too short
    in({0x01, 0x00, 0x00, 0x00});                         // the panel's own "not supported"
    EXPECT_EQ(upper->got, (std::vector<std::string>{"53 00 00 01", "01 00 00 00"}));

    std::uint32_t code = 0;
    EXPECT_EQ(gui::graphics_route(L"plate-mod-dy", code), gui::graphics_route_e::framed);
    EXPECT_EQ(code, 6u);
    EXPECT_EQ(gui::graphics_route(L"plate-mod-bf", code), gui::graphics_route_e::framed);
    EXPECT_EQ(code, 9u);
    EXPECT_EQ(gui::graphics_route(L"plate-mod-rfid", code), gui::graphics_route_e::framed);
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(gui::graphics_route(L"pozz-zefra", code), gui::graphics_route_e::mode_switch);
    EXPECT_EQ(gui::graphics_route(L"plate-mod-kb", code), gui::graphics_route_e::plain);
}

TEST_F(transfer_dialogs_test, an_unframed_module_gets_the_same_payloads_without_the_frame)
{
    gui::dialog_font_customization_t dialog(document, add_module(test::keyed_type<other_key>()), nullptr);
    peer->answer = [](const bytes_t&) -> std::optional<bytes_t> { return ack(1); };
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::font, write_file("abcd.bin", "ABCD"));
        ASSERT_TRUE(start_over_peer(dialog));
    });
    EXPECT_EQ(peer->sent, (std::vector<std::string>{
                              "53 40 07 04 00 00 00 01 00 00",
                              "53 00 08 00 00 00 00 41 42 43 44",
                              "54 00 04 0A 01 94 02",
                          }));
    EXPECT_EQ(dialog.status_text(), L"Update completed!");
}

// Replies that end a transfer, and what the dialog then shows. `when` counts the replies
// before the one under test (0: the start's answer, 1: the first block's, 2: the end's for
// a 4-byte file).
TEST_F(transfer_dialogs_test, refusals_errors_and_end_replies_give_their_texts)
{
    struct case_t {
        const char* name;
        std::function<std::unique_ptr<gui::transfer_dialog_base_t>(doc::document_t&, std::uint32_t)> make;
        int when;
        bytes_t reply;
        std::wstring status;
    };
    auto font = [](doc::document_t& d, std::uint32_t k) -> std::unique_ptr<gui::transfer_dialog_base_t> {
        return std::make_unique<gui::dialog_font_customization_t>(d, k, nullptr);
    };
    auto language = [](doc::document_t& d, std::uint32_t k) -> std::unique_ptr<gui::transfer_dialog_base_t> {
        auto dialog = std::make_unique<gui::dialog_plate_language_audio_customization_t>(d, k, nullptr);
        return dialog;
    };
    const std::vector<case_t> cases{
        {"start refused", font, 0, ack(0), L"Image too large!"},
        {"start refused, language", language, 0, ack(0), L"File too large!"},
        {"unsupported", font, 1, {0x01, 0x00, 0x00, 0x00}, L"Unsupported modular bus command!"},
        {"device error", font, 0, {0x2D, 0x00, 0x00, 0x01}, L"Device returned an error! - Downloading font resource... "},
        {"unknown", font, 1, {0x63, 0x00, 0x00, 0x01}, L"Device returned an unknown command!"},
        {"end: device error", font, 2, {0x2D, 0x00, 0x00, 0x01},
         L"Device returned an error! - Downloading font resource... "},
        {"end: unsupported", font, 2, {0x01, 0x00, 0x00, 0x00}, L"Unsupported modular bus command!"},
        {"end: upload failed", font, 2, ack(0), L"Upload failed!"},
        {"end: any other answer", font, 2, {0x22, 0x00, 0x00, 0x00}, L"Update completed!"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<module_peer_t>();
        const bool audio = c.status == L"File too large!";
        auto dialog = c.make(document, add_module(test::keyed_type<display_key>()));
        run(*dialog, [&](window_t& w) {
            if (audio) {
                gui::set_remembered_path(gui::remembered_path_e::language_busy, write_file("b.wav", "ABCD"));
                w.combo_at(0).pick(0);
            } else {
                gui::set_remembered_path(gui::remembered_path_e::font, write_file("f.bin", "ABCD"));
            }
            ASSERT_TRUE(dialog->begin_transfer());
            dialog->start_graphics_transfer(fresh);
            for (int i = 0; i < c.when; ++i)
                fresh->reply(frame(6, ack(1)));
            fresh->reply(frame(6, c.reply));
            EXPECT_EQ(dialog->status_text(), c.status);
            EXPECT_FALSE(dialog->transfer_running());
            // Nothing after the end reaches the module or changes the text.
            const std::size_t sent = fresh->sent.size();
            fresh->reply(frame(6, ack(1)));
            dialog->on_tick();
            dialog->finish_transfer(L"a second end");
            EXPECT_EQ(fresh->sent.size(), sent);
            EXPECT_EQ(dialog->status_text(), c.status);
        });
    }
}

TEST_F(transfer_dialogs_test, a_block_asked_again_is_resent_until_the_ticks_run_out)
{
    gui::dialog_font_customization_t dialog(document, add_module(test::keyed_type<display_key>()), nullptr);
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::font, write_file("f.bin", std::string(40, 'x')));
        ASSERT_TRUE(dialog.begin_transfer());
        dialog.start_graphics_transfer(peer);
        peer->reply(frame(6, ack(1))); // start taken: block 1
        for (int i = 0; i < 3; ++i) {
            for (int t = 0; t < 5; ++t)
                dialog.on_tick();
            peer->reply(frame(6, ack(0))); // asked again
        }
        ASSERT_EQ(peer->sent.size(), 5u);
        for (int i = 2; i < 5; ++i)
            EXPECT_EQ(peer->sent[i], peer->sent[1]);
        // The repeats do not renew the budget: 20 ticks after the last acknowledgement.
        for (int t = 0; t < 4; ++t)
            dialog.on_tick();
        EXPECT_TRUE(dialog.transfer_running());
        dialog.on_tick();
        EXPECT_FALSE(dialog.transfer_running());
    });
    EXPECT_EQ(dialog.status_text(), L"Connection timed out");
}

TEST_F(transfer_dialogs_test, a_silent_module_times_out_after_twenty_ticks_and_an_ack_renews_them)
{
    gui::dialog_font_customization_t dialog(document, add_module(test::keyed_type<display_key>()), nullptr);
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::font, write_file("f.bin", std::string(70, 'x')));
        ASSERT_TRUE(dialog.begin_transfer());
        // The panel takes a while to report: the link, once made, has its own 20 ticks.
        for (int i = 0; i < 10; ++i)
            dialog.on_tick();
        dialog.start_graphics_transfer(peer);
        for (int i = 0; i < 15; ++i)
            dialog.on_tick();
        ASSERT_TRUE(dialog.transfer_running());
        peer->reply(frame(6, ack(1)));
        expect_time_out_at_twentieth_tick(dialog);
    });
    EXPECT_EQ(dialog.status_text(), L"Connection timed out");
}

TEST_F(transfer_dialogs_test, an_empty_font_ends_with_the_first_answer_and_no_end_command)
{
    gui::dialog_font_customization_t dialog(document, add_module(test::keyed_type<display_key>()), nullptr);
    peer->answer = acking(6);
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::font, write_file("empty.bin", ""));
        ASSERT_TRUE(start_over_peer(dialog));
    });
    EXPECT_EQ(peer->sent, (std::vector<std::string>{"4D 00 0B 06 53 40 07 00 00 00 00 01 00 00"}));
    EXPECT_EQ(dialog.status_text(), L"Update completed!");
}

// ---- the audio chain -----------------------------------------------------------------------

TEST_F(transfer_dialogs_test, the_vocal_dialog_sends_busy_open_door_and_call_incoming_in_turn)
{
    gui::dialog_plate_vocal_customization_t dialog(document, add_module(test::keyed_type<audio_key>()), nullptr);
    peer->answer = acking(9);
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::vocal_busy, write_file("busy.wav", "B"));
        gui::set_remembered_path(gui::remembered_path_e::vocal_open_door, write_file("door.wav", std::string(2000, 'd')));
        gui::set_remembered_path(gui::remembered_path_e::vocal_call_incoming, write_file("call.wav", "CC"));
        ASSERT_TRUE(start_over_peer(dialog));
    });
    std::vector<std::string> starts;
    for (const std::string& s : peer->sent)
        if (s.substr(12, 5) == "53 40")
            starts.push_back(s.substr(12));
    EXPECT_EQ(starts, (std::vector<std::string>{
                          "53 40 07 01 00 00 00 00 AA 00",
                          "53 40 07 D0 07 00 00 00 AA 01",
                          "53 40 07 02 00 00 00 00 AA 02",
                      }));
    // busy: start, 1 block, end; open door: start, 63 blocks, end; call: start, 1 block, end.
    EXPECT_EQ(peer->sent.size(), 3u + 65u + 3u);
    EXPECT_EQ(dialog.status_text(), L"Update completed!");
    EXPECT_EQ(dialog.message_step, 0);
}

TEST_F(transfer_dialogs_test, a_missing_later_audio_file_is_reported_and_the_tick_ends_the_transfer)
{
    gui::dialog_plate_vocal_customization_t dialog(document, add_module(test::keyed_type<audio_key>()), nullptr);
    peer->answer = acking(9);
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::vocal_busy, write_file("busy.wav", "B"));
        gui::set_remembered_path(gui::remembered_path_e::vocal_open_door, (folder / "gone.wav").wstring());
        gui::set_remembered_path(gui::remembered_path_e::vocal_call_incoming, write_file("call.wav", "CC"));
        ASSERT_TRUE(start_over_peer(dialog));
        env.pump();
        EXPECT_TRUE(dialog.transfer_running());
        EXPECT_EQ(peer->sent.size(), 3u); // the busy message only
        for (int i = 0; i < 20; ++i)
            dialog.on_tick();
    });
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_EQ(env.messages()[0].text, L"Cannot open file " + (folder / "gone.wav").wstring());
    EXPECT_EQ(dialog.status_text(), L"Connection timed out");
}

TEST_F(transfer_dialogs_test, files_over_eight_mebibytes_are_refused_before_anything_is_sent)
{
    gui::dialog_plate_language_audio_customization_t dialog(document, add_module(test::keyed_type<audio_key>()),
                                                            nullptr);
    run(dialog, [&](window_t& w) {
        w.combo_at(0).pick(3);
        gui::set_remembered_path(gui::remembered_path_e::language_busy, write_file("busy.wav", "B"));
        const auto big = folder / "big.wav";
        std::ofstream(big, std::ios::binary).close();
        std::filesystem::resize_file(big, gui::max_transfer_file + 1);
        gui::set_remembered_path(gui::remembered_path_e::language_call_incoming, big.wstring());
        EXPECT_FALSE(dialog.begin_transfer());
    });
    EXPECT_EQ(dialog.status_text(), L"File too large!");
    EXPECT_TRUE(peer->sent.empty());
}

// ---- the image ---------------------------------------------------------------------------------

TEST_F(transfer_dialogs_test, bitmaps_become_one_bit_panel_images)
{
    bmp_t logo;
    logo.width = 128;
    logo.height = 48;
    logo.pixel = [](int x, int) { return x < 8 ? 0x00007F00u : 0x00FF80FFu; }; // green 127 dark, 128 light
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(gui::dialog_image_customization_t::convert_bitmap_bytes(logo.bytes(), image));
    ASSERT_EQ(image.size(), 774u);
    EXPECT_EQ(hex(image.data(), 8), "80 30 00 00 01 00 FF 00");
    EXPECT_EQ(image[6 + 16], 0xFF); // the second row starts dark again

    struct case_t {
        const char* name;
        bmp_t bmp;
        std::string expected;
    };
    auto make = [](std::function<void(bmp_t&)> f) {
        bmp_t b;
        f(b);
        return b;
    };
    const std::vector<case_t> cases{
        {"red and blue do not count", make([](bmp_t& b) {
             b.width = 2;
             b.pixel = [](int x, int) { return x == 0 ? 0x00FF7FFFu : 0x00008000u; };
         }),
         "02 01 00 00 01 00 80"},
        {"9 x 2: bits 0-8 the top row", make([](bmp_t& b) {
             b.width = 9;
             b.height = 2;
             b.pixel = [](int, int r) { return r == 0 ? 0u : 0xFFFFFFu; };
         }),
         "09 02 00 00 01 00 FF 80 00"},
        {"1 bit, colours-used 0, table at 54 and 58", make([](bmp_t& b) {
             b.width = 2;
             b.depth = 1;
             b.table = {0xFFFFFF, 0x000000};
             b.pixel = [](int x, int) { return std::uint32_t(x); };
         }),
         "02 01 00 00 01 00 40"},
        {"1 bit without a table: 0 black, 1 white", make([](bmp_t& b) {
             b.width = 2;
             b.depth = 1;
             b.pixel = [](int x, int) { return std::uint32_t(x); };
         }),
         "02 01 00 00 01 00 80"},
        {"8 bits, colours-used 2", make([](bmp_t& b) {
             b.width = 3;
             b.depth = 8;
             b.colours_used = 2;
             b.table = {0x00FF00, 0x000000};
             b.pixel = [](int x, int) { return x == 1 ? 1u : 0u; };
         }),
         "03 01 00 00 01 00 40"},
        {"4 bits, a larger header honoured", make([](bmp_t& b) {
             b.width = 2;
             b.depth = 4;
             b.header_size = 124;
             b.colours_used = 16;
             b.table.assign(16, 0xFFFFFF);
             b.table[5] = 0x000000;
             b.pixel = [](int x, int) { return x == 1 ? 5u : 0u; };
         }),
         "02 01 00 00 01 00 40"},
        {"RLE", make([](bmp_t& b) {
             b.depth = 8;
             b.compression = 1;
         }),
         "refused"},
        {"16 bits", make([](bmp_t& b) { b.depth = 16; }), "refused"},
        {"32 bits", make([](bmp_t& b) { b.depth = 32; }), "refused"},
        {"width 0", make([](bmp_t& b) { b.width = 0; }), "refused"},
        {"width 256", make([](bmp_t& b) { b.width = 256; }), "refused"},
        {"height 256", make([](bmp_t& b) { b.height = 256; }), "refused"},
        {"top row first", make([](bmp_t& b) { b.height = -2; }), "refused"},
        {"core header", make([](bmp_t& b) { b.header_size = 12; }), "refused"},
        {"300 colours", make([](bmp_t& b) {
             b.depth = 8;
             b.colours_used = 300;
             b.table.assign(300, 0);
         }),
         "refused"},
        {"table past the end", make([](bmp_t& b) {
             b.depth = 8;
             b.colours_used = 200;
         }),
         "refused"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(image_hex(c.bmp), c.expected) << c.name;

    // Rows past the end of the file.
    std::string cut = logo.bytes();
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(gui::dialog_image_customization_t::convert_bitmap_bytes(cut, image));
    EXPECT_FALSE(gui::dialog_image_customization_t::convert_bitmap_bytes("BM", image));
}

TEST_F(transfer_dialogs_test, the_image_dialog_sends_the_converted_image_and_refuses_other_files)
{
    bmp_t small;
    small.width = 9;
    small.height = 2;
    small.pixel = [](int, int r) { return r == 0 ? 0u : 0xFFFFFFu; };
    {
        gui::dialog_image_customization_t dialog(document, add_module(test::keyed_type<display_key>()), nullptr);
        peer->answer = acking(6);
        run(dialog, [&](window_t&) {
            gui::set_remembered_path(gui::remembered_path_e::image, write_file("small.bmp", small.bytes()));
            ASSERT_TRUE(start_over_peer(dialog));
        });
        ASSERT_EQ(peer->sent.size(), 3u);
        EXPECT_EQ(peer->sent[0], "4D 00 0B 06 53 40 07 09 00 00 00 02 00 00");
        EXPECT_EQ(peer->sent[1], "4D 00 11 06 53 00 0D 00 00 00 00 09 02 00 00 01 00 FF 80 00");
        // The checksum covers the image bytes sent.
        const unsigned char sent[] = {0x09, 0x02, 0, 0, 1, 0, 0xFF, 0x80, 0};
        const std::uint32_t sum = static_cast<std::uint32_t>(adler32(0, sent, sizeof sent));
        EXPECT_EQ(peer->sent[2].substr(21), hex(reinterpret_cast<const std::uint8_t*>(&sum), 4));
        EXPECT_EQ(dialog.status_text(), L"Update completed!");
    }
    bmp_t rle = small;
    rle.compression = 1;
    for (bool ip : {false, true}) {
        SCOPED_TRACE(ip ? "IP" : "bus");
        auto fresh = std::make_shared<module_peer_t>();
        gui::dialog_image_customization_t dialog(document, add_module(test::keyed_type<display_key>()), nullptr);
        run(dialog, [&](window_t&) {
            gui::set_remembered_path(gui::remembered_path_e::image, write_file("rle.bmp", rle.bytes()));
            ASSERT_TRUE(dialog.begin_transfer());
            if (ip)
                EXPECT_FALSE(dialog.queue_start_record());
            else
                dialog.start_graphics_transfer(fresh);
        });
        EXPECT_TRUE(fresh->sent.empty());
        EXPECT_TRUE(dialog.record_queue.values_.empty());
        EXPECT_FALSE(dialog.transfer_running());
        EXPECT_EQ(dialog.status_text(), L"Unsupported bitmap format");
    }
}

// ---- the pozz-zefra mode switch ----------------------------------------------------------------

TEST_F(transfer_dialogs_test, a_pozz_zefra_module_gets_the_mode_switch_and_a_half_second_pause_on_the_worker)
{
    test::virtual_clock_t clock;
    gui::dialog_font_customization_t dialog(document, add_module(test::keyed_type<pozz_key>()), nullptr);
    dialog.set_clock(clock);
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::font, write_file("f.bin", "ABCD"));
        ASSERT_TRUE(dialog.begin_transfer());
        dialog.start_graphics_transfer(peer);
        // The worker sends it: no frame, then 500 ms on the clock.
        ASSERT_TRUE(env.pump_until([&] { return clock.now_ms() >= 500; }));
    });
    ASSERT_FALSE(peer->sent.empty());
    EXPECT_EQ(peer->sent[0], "0F 00 00 00 00 00");
    EXPECT_EQ(clock.now_ms() % 10000, 500u);
}

// ---- IP records ----------------------------------------------------------------------------------

TEST_F(transfer_dialogs_test, ip_records_carry_the_module_byte_and_the_bus_commands)
{
    gui::dialog_font_customization_t dialog(document, add_module(test::keyed_type<display_key>()), nullptr);
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::font, write_file("abcd.bin", "ABCD"));
        ASSERT_TRUE(dialog.begin_transfer());
        ASSERT_TRUE(dialog.queue_start_record());
        while (dialog.bytes_sent < dialog.bytes_total)
            dialog.queue_next_block();
        dialog.queue_end_record();
    });
    std::vector<std::string> records;
    for (const net::prog_value_t& v : dialog.record_queue.values_) {
        EXPECT_EQ(v.id(), 77);
        records.push_back(hex(v.data(), v.length()));
    }
    EXPECT_EQ(records, (std::vector<std::string>{
                           "06 53 40 07 04 00 00 00 01 00 00",
                           "06 53 00 08 00 00 00 00 41 42 43 44",
                           "06 54 00 04 0A 01 94 02",
                       }));
}

TEST_F(transfer_dialogs_test, audio_records_begin_with_module_nine)
{
    gui::dialog_plate_vocal_customization_t dialog(document, add_module(test::keyed_type<audio_key>()), nullptr);
    run(dialog, [&](window_t&) {
        gui::set_remembered_path(gui::remembered_path_e::vocal_busy, write_file("busy.wav", "xyz"));
        ASSERT_TRUE(dialog.begin_transfer());
        ASSERT_TRUE(dialog.queue_start_record());
        dialog.queue_next_block();
    });
    ASSERT_EQ(dialog.record_queue.values_.size(), 2u);
    EXPECT_EQ(hex(dialog.record_queue.values_[1].data(), 4), "09 53 00 07");
}

// ---- closing ---------------------------------------------------------------------------------------

TEST_F(transfer_dialogs_test, exit_during_a_transfer_detaches_the_dialog_from_its_link)
{
    {
        // An unframed module: the dialog's reply channel sits on the peer itself.
        gui::dialog_font_customization_t dialog(document, add_module(test::keyed_type<other_key>()), nullptr);
        run(dialog, [&](window_t&) {
            gui::set_remembered_path(gui::remembered_path_e::font, write_file("f.bin", std::string(100, 'x')));
            ASSERT_TRUE(dialog.begin_transfer());
            dialog.start_graphics_transfer(peer);
            peer->reply(ack(1));
            EXPECT_TRUE(peer->upper_installed);
            EXPECT_TRUE(dialog.transfer_running());
        });
    }
    // The dialog is gone and took its channel with it: a late reply goes nowhere.
    EXPECT_FALSE(peer->upper_installed);
    const std::size_t sent = peer->sent.size();
    peer->reply(ack(1));
    EXPECT_EQ(peer->sent.size(), sent);
}

} // namespace
