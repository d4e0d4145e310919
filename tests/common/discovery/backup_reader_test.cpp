// Reading the plant backup back from the emulated TL08 over a pseudo-terminal: the
// decompression, the backup dialog's outcomes and frames, and "Reload from" as a user runs it.
#include "common/programming/layer3_fixture.hpp"
#include "common/shell/main_window_fixture.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/plant_types.hpp"
#include "discovery/backup_reader.hpp"
#include "discovery/install.hpp"
#include "discovery_fixture.hpp"
#include "plant_text.hpp"
#include "programming/plant_backup.hpp"
#include "programming/pool_sender.hpp"

#include <gtest/gtest.h>

#include <bzlib.h>

#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using bytes_t = std::vector<std::uint8_t>;

bytes_t bzip2(const bytes_t& input, int block_size)
{
    std::vector<char> out(input.size() + input.size() / 100 + 600);
    unsigned int length = static_cast<unsigned int>(out.size());
    char* source = reinterpret_cast<char*>(const_cast<std::uint8_t*>(input.data()));
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &length, source, static_cast<unsigned int>(input.size()),
                                       block_size, 0, 30),
              BZ_OK);
    return bytes_t(out.begin(), out.begin() + length);
}

bytes_t image_of(std::uint32_t signature, std::uint32_t length, const bytes_t& stream)
{
    bytes_t image;
    for (const std::uint32_t word : {signature, length})
        for (int i = 0; i < 4; ++i)
            image.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    image.insert(image.end(), stream.begin(), stream.end());
    return image;
}

bytes_t image_of(const bytes_t& stream)
{
    return image_of(net::backup::signature, static_cast<std::uint32_t>(stream.size()), stream);
}

bytes_t bytes_of(const std::string& text) { return bytes_t(text.begin(), text.end()); }

// A Plim plant whose names hold characters outside the basic plane and the multilingual plane.
std::unique_ptr<doc::document_t> sample_plant()
{
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    plant::plant_t& plant = document->plant_;
    const plant::vertex_handle_t root = plant::find_root_node(plant);
    auto block = boost::make_shared<plant::node_physical_t>(L"Block \U0001F6AA \u00E8", discovery_test::type_of(L"block_plim"),
                                                            L"020001");
    block->mask_ = plant::category_mask_t(plant::plimplant_e);
    const plant::vertex_handle_t b = plant.add_vertex(block);
    plant.add_edge(plant.find_pad(root, plant::plimplant_e), b, 0, plant::attach_color_e);
    const plant::vertex_handle_t bus = plant.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplates_e, 64));
    plant.add_edge(b, bus, 0, plant::own_pad_color_e);
    auto panel = boost::make_shared<plant::node_physical_t>(L"Entrance \U00010348", discovery_test::type_of(L"plate_plim_a"),
                                                            L"4C1234");
    panel->mask_ = plant::category_mask_t(plant::plimplates_e);
    plant.add_edge(bus, plant.add_vertex(panel), 0, plant::attach_color_e);
    return document;
}

// A folder of its own for the memory files of a test.
struct temp_folder_t {
    temp_folder_t()
    {
        char pattern[] = "/tmp/lz-backup-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~temp_folder_t()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string write(const std::string& name, const bytes_t& bytes) const
    {
        const std::string file = (path / name).string();
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    fs::path path;
};

TEST(backup_inflate, a_plant_survives_the_image_and_the_outputs_are_bounded)
{
    const std::string stream_form = doc::save_document_to_bytes(*sample_plant());
    const auto image = net::details::make_backup_image(stream_form);
    ASSERT_TRUE(image);
    std::vector<std::uint8_t> out;
    ASSERT_EQ(net::details::inflate_backup(image->data() + 8, static_cast<std::uint32_t>(image->size() - 8), out),
              net::details::inflate_result_e::ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), stream_form);
    // Loading brings the plant up to date as opening its file does.
    const auto loaded = doc::load_document_from_bytes(stream_form);
    const auto reopened = sample_plant();
    reopened->on_loaded();
    EXPECT_EQ(test::plant_text_but_id_counter(loaded->plant_), test::plant_text_but_id_counter(reopened->plant_));

    // Zeros inflate far beyond 96 times their stream; a ratio within it still succeeds.
    const bytes_t bomb = bzip2(bytes_t(4u << 20, 0), 9);
    ASSERT_GT(4u << 20, bomb.size() * 96 + 65536);
    EXPECT_EQ(net::details::inflate_backup(bomb.data(), static_cast<std::uint32_t>(bomb.size()), out),
              net::details::inflate_result_e::too_large);
    EXPECT_TRUE(out.empty());
    // A stream of many blocks cut short: its first blocks alone overflow every buffer, but it
    // is damaged, not too large. Cuts inside the end marker and checksum count as well.
    bytes_t text;
    for (int i = 0; i < 20000; ++i)
        for (const char c : std::string("<vertex_data_t><name>Panel</name><id>0</id></vertex_data_t>\n"))
            text.insert(text.end(), {static_cast<std::uint8_t>(c), 0});
    const bytes_t blocks = bzip2(text, 2);
    ASSERT_EQ(net::details::inflate_backup(blocks.data(), static_cast<std::uint32_t>(blocks.size()), out),
              net::details::inflate_result_e::too_large);
    for (const std::size_t cut : {blocks.size() / 4, blocks.size() / 2, blocks.size() - 11, blocks.size() - 6,
                                  blocks.size() - 1}) {
        EXPECT_EQ(net::details::inflate_backup(blocks.data(), static_cast<std::uint32_t>(cut), out),
                  net::details::inflate_result_e::invalid)
            << "cut to " << cut << " of " << blocks.size();
        EXPECT_TRUE(out.empty());
    }
    const bytes_t within = bzip2(bytes_t(60000, 7), 2);
    EXPECT_EQ(net::details::inflate_backup(within.data(), static_cast<std::uint32_t>(within.size()), out),
              net::details::inflate_result_e::ok);
    EXPECT_EQ(out, bytes_t(60000, 7));
    bytes_t damaged = image_of(bytes_of(stream_form)); // not bzip2 at all
    EXPECT_EQ(net::details::inflate_backup(damaged.data() + 8, static_cast<std::uint32_t>(damaged.size() - 8), out),
              net::details::inflate_result_e::invalid);
}

TEST(backup_inflate, a_whole_stream_is_told_from_one_cut_short_at_every_padding)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255);
    // Streams of many lengths: their bit counts end at every place in a byte.
    for (std::size_t n = 1; n <= 48; ++n) {
        bytes_t input(n * 7);
        for (auto& b : input)
            b = static_cast<std::uint8_t>(byte(rng));
        const bytes_t stream = bzip2(input, 1);
        EXPECT_TRUE(net::details::ends_like_a_bzip2_stream(stream.data(), static_cast<std::uint32_t>(stream.size())))
            << n;
        for (std::uint32_t cut = 1; cut <= 11; ++cut)
            EXPECT_FALSE(net::details::ends_like_a_bzip2_stream(stream.data(),
                                                                static_cast<std::uint32_t>(stream.size() - cut)))
                << n << " cut by " << cut;
        bytes_t longer = stream;
        longer.push_back(0);
        EXPECT_FALSE(net::details::ends_like_a_bzip2_stream(longer.data(), static_cast<std::uint32_t>(longer.size())));
    }
}

// The dialog with every text it was given, in order.
class recorded_backup_dialog_t : public net::dialog_read_backup_t {
public:
    using dialog_read_backup_t::dialog_read_backup_t;
    void set_text(const std::wstring& text) override
    {
        {
            std::lock_guard lock(mutex_);
            texts_.push_back(text);
        }
        dialog_read_backup_t::set_text(text);
    }
    std::vector<std::wstring> texts() const
    {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::wstring> texts_;
};

struct backup_dialog : ::testing::Test, layer3_test::l3_fixture_t {
    temp_folder_t folder;
    std::shared_ptr<emu::layer3_journal_t> frames = std::make_shared<emu::layer3_journal_t>();
    // Read requests answered in place of the block: 1 with the code 0x0030, 2 without data.
    std::shared_ptr<std::atomic<int>> odd_answer = std::make_shared<std::atomic<int>>(0);

    backup_dialog()
    {
        EXPECT_EQ(emulator.command("tl08 on"), "ok");
        emulator.add_responder([odd = odd_answer](const net::packet_t& p, std::vector<net::packet_t>& replies) {
            if (*odd == 0 || p.size() < 13 || p[0] != 0x01 || p[5] != 0x0E || p[11] != 0x2E || p[12] != 0x80)
                return false;
            bytes_t reply(p.data(), p.data() + 5);
            const std::uint8_t code = *odd == 1 ? 0x30 : 0x2E;
            reply.insert(reply.end(), {0x0E, 0x00, 0x07, 0x00, 0x00, 0x00, code, 0x00, 0x04, 0x00, 0x00, 0x06, 0x00});
            replies.push_back(net::packet_t(reply.data(), static_cast<std::uint32_t>(reply.size())));
            return true;
        });
        // The application-programming frames the block receives, without selector and word.
        emulator.add_responder([journal = frames](const net::packet_t& p, std::vector<net::packet_t>&) {
            if (p.size() > 5 && p[0] == 0x01)
                journal->note(bytes_t(p.data() + 5, p.data() + p.size()));
            return false;
        });
    }
    void load(const bytes_t& memory) { ASSERT_EQ(emulator.command("tl08 load " + folder.write("memory", memory)), "ok"); }
    std::uint64_t reads()
    {
        std::istringstream stats(emulator.command("tl08 stats"));
        std::string ok, word;
        std::uint64_t n = 0;
        stats >> ok >> word >> n;
        return n;
    }

    struct outcome_t {
        std::vector<std::wstring> texts;
        bool ended_by_itself = false;
        std::shared_ptr<std::vector<std::uint8_t>> backup;
        std::uint32_t backup_length = 0;
        std::vector<int> gauge;
        std::wstring status;
    };
    // Runs the dialog on the block; a failure is closed as the user closes it.
    // With `until_ended` a "Close" shown on the way (a silent identify) is not pressed.
    outcome_t read(std::function<void(layer3_test::window_t&)> play = {}, bool until_ended = false)
    {
        const plant::vertex_handle_t v = device(plim_type, L"010203", L"Block");
        recorded_backup_dialog_t dialog(document, nullptr, node(v), v);
        dialog.set_clock(clock);
        outcome_t outcome;
        env.on_modal([&](layer3_test::window_t& w) {
            if (play)
                play(w);
            EXPECT_TRUE(wait([&] { return w.is_ended() || (!until_ended && w.button_at(0).text() == L"Close"); }))
                << w.describe();
            outcome.ended_by_itself = w.is_ended();
            outcome.status = w.label_at(0).text();
            if (!w.is_ended())
                w.button_at(0).click();
            EXPECT_TRUE(wait([&] { return w.is_ended(); }));
            outcome.gauge = gui::headless::fake_of(dialog.gauge()).history_;
        });
        dialog.show_modal();
        outcome.texts = dialog.texts();
        outcome.backup = dialog.backup();
        outcome.backup_length = dialog.backup_length();
        return outcome;
    }
};

const std::wstring contacted = L"Device TL08 contacted, getting backup file.";
const std::wstring loading = L"Backup file retrieved, loading data..";

TEST_F(backup_dialog, a_valid_image_is_read_in_32_byte_pieces_and_ends_the_dialog)
{
    const std::string stream_form = doc::save_document_to_bytes(*sample_plant());
    const bytes_t image = *net::details::make_backup_image(stream_form);
    ASSERT_GT(image.size(), 64u);
    load(image);
    const outcome_t seen = read();
    EXPECT_EQ(seen.texts, (std::vector<std::wstring>{contacted, loading, L"Backup file retrieved."}));
    EXPECT_TRUE(seen.ended_by_itself);
    ASSERT_TRUE(seen.backup);
    EXPECT_EQ(seen.backup_length, stream_form.size());
    EXPECT_EQ(std::string(seen.backup->begin(), seen.backup->end()), stream_form);
    // The gauge counts the bytes left down to 0, from what the first piece left.
    const std::uint32_t length = static_cast<std::uint32_t>(image.size() - 8);
    ASSERT_FALSE(seen.gauge.empty());
    EXPECT_EQ(seen.gauge.front(), static_cast<int>(length - 24));
    EXPECT_EQ(seen.gauge.back(), 0);
    EXPECT_EQ(reads(), 1 + (length - 24 + 31) / 32);

    const auto f = frames->seen();
    ASSERT_GE(f.size(), 5u);
    EXPECT_EQ(f[0], (bytes_t{0x0D, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f[1], (bytes_t{0x0E, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x80, 0x00}));
    EXPECT_EQ(f[2], (bytes_t{0x0E, 0x00, 0x08, 0x00, 0x00, 0x00, 0x2E, 0x80, 0x05, 0x00, 0x00, 0x06, 0x00, 0x20}));
    EXPECT_EQ(f[3], (bytes_t{0x0E, 0x00, 0x08, 0x00, 0x00, 0x00, 0x2E, 0x80, 0x05, 0x20, 0x00, 0x06, 0x00, 0x20}));
    // The session closes with the single byte 0 once the link is let go.
    const bytes_t close{0x0F, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(wait([&] { return frames->seen().back() == close; }));
    EXPECT_TRUE(clock.timeouts().empty());
}

TEST_F(backup_dialog, what_the_memory_holds_decides_the_outcome)
{
    const bytes_t stream = bzip2(bytes_of(doc::save_document_to_bytes(*sample_plant())), 2);
    bytes_t damaged = image_of(stream);
    damaged[8 + stream.size() / 2] ^= 0x55;
    const bytes_t bomb = bzip2(bytes_t(4u << 20, 0), 9);
    bytes_t longest = image_of(net::backup::signature, 0x20000, bytes_t(0x20000 - 8, 0x42));

    struct row_t {
        const char* name;
        std::optional<bytes_t> memory; // none: erased
        std::vector<std::wstring> texts;
        std::uint64_t reads;
        std::vector<std::string> commands = {};
        int odd_answer = 0; // see odd_answer above
    };
    const std::wstring invalid = L"Retrieved backup file invalid.";
    const std::wstring reading_error = L"Backup data reading error";
    const row_t rows[] = {
        {"erased memory", std::nullopt, {contacted, L"No backup on device"}, 1},
        {"a length above 0x20000", image_of(net::backup::signature, 0x20001, {}), {contacted, reading_error}, 1},
        {"a foreign signature", image_of(0x31415A27, 16, bytes_t(16, 1)), {contacted, reading_error}, 1},
        {"an answer with another code", image_of(stream), {contacted, L"Backup packet reading error"}, 0, {},
         1},
        {"an answer without data", image_of(stream), {contacted, L"Backup packet reading error"}, 0, {}, 2},
        // Accepted: the reads go on past the header (until the device falls silent).
        {"the longest stream is accepted", longest, {contacted, L"Cannot contact node Block"}, 3,
         {"tl08 silent-after 2"}},
        {"a damaged stream", damaged, {contacted, loading, invalid}, 1 + (stream.size() - 24 + 31) / 32},
        {"a stream inflating beyond 96 times", image_of(bomb), {contacted, loading, L"Backup file rerieval failed."},
         1 + (bomb.size() - 24 + 31) / 32},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint64_t before = reads();
        if (row.memory)
            load(*row.memory);
        else
            ASSERT_EQ(emulator.command("tl08 erase"), "ok");
        for (const std::string& command : row.commands)
            ASSERT_EQ(emulator.command(command), "ok");
        *odd_answer = row.odd_answer;
        const outcome_t seen = read();
        *odd_answer = 0;
        ASSERT_EQ(emulator.command("tl08 silent-after off"), "ok");
        EXPECT_EQ(seen.texts, row.texts);
        EXPECT_FALSE(seen.ended_by_itself);
        EXPECT_EQ(seen.status, row.texts.back());
        EXPECT_FALSE(seen.backup);
        EXPECT_EQ(reads() - before, row.reads);
    }
    EXPECT_EQ(clock.timeouts(), (std::vector<std::uint64_t>{3000}));
}

TEST_F(backup_dialog, a_silent_or_odd_device_and_the_users_cancel)
{
    const std::string stream_form = doc::save_document_to_bytes(*sample_plant());
    load(*net::details::make_backup_image(stream_form));
    const std::wstring cannot = L"Cannot contact node Block";
    struct row_t {
        const char* name;
        std::vector<std::string> commands;
        std::vector<std::wstring> texts;
        bool backup;
        std::vector<std::uint64_t> timeouts;
        bool cancel = false;
    };
    const row_t rows[] = {
        {"a silent identify: the reads go on after 200 ms", {"tl08 identify silent"},
         {cannot, loading, L"Backup file retrieved."}, true, {200}},
        {"another identify code: contacted without identity", {"tl08 identify 5"},
         {L"Device  contacted, getting backup file.", loading, L"Backup file retrieved."}, true, {}},
        {"silence mid-transfer: 3000 ms after the last request", {"tl08 silent-after 2"}, {contacted, cannot}, false,
         {3000}},
        // No time-out: the pending wait ended with the press.
        {"cancel mid-transfer: the wait ends", {"tl08 silent-after 2"}, {contacted, L"Operation aborted by user"}, false,
         {}, true},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        for (const std::string& command : row.commands)
            ASSERT_EQ(emulator.command(command), "ok");
        const std::size_t timeouts_before = clock.timeouts().size();
        outcome_t seen;
        const std::uint64_t reads_before = reads();
        if (row.cancel) {
            // The user presses "Cancel" while the third read waits for its answer.
            seen = read([&](layer3_test::window_t& w) {
                ASSERT_TRUE(wait([&] { return reads() >= reads_before + 3; }));
                ASSERT_EQ(w.button_at(0).text(), L"Cancel");
                w.button_at(0).click();
            });
            EXPECT_EQ(seen.status, L"Operation aborted by user");
        } else {
            seen = read({}, row.backup);
        }
        EXPECT_EQ(seen.texts, row.texts);
        EXPECT_EQ(static_cast<bool>(seen.backup), row.backup);
        if (!row.cancel) {
            EXPECT_EQ(seen.ended_by_itself, row.backup);
        }
        const auto timeouts = clock.timeouts();
        EXPECT_EQ(std::vector<std::uint64_t>(timeouts.begin() + timeouts_before, timeouts.end()), row.timeouts);
        ASSERT_EQ(emulator.command("tl08 identify 2"), "ok");
        ASSERT_EQ(emulator.command("tl08 silent-after off"), "ok");
    }
}

} // namespace
