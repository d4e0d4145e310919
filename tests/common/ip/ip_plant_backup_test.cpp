// The gateway's plant backup: base64 with its line breaks, the bzip2 buffer rule, the upload
// body and the fetch against a loopback HTTP server, the refusals of untrusted backups and
// the address and file-name checks.
#include "ip/ip_plant_backup.hpp"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>
#include <bzlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/nodes.hpp"
#include "link/http_client.hpp"
#include "link/http_test_server.hpp"
#include "shell/settings.hpp"
#include "support/restore.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using backup_mode_e = test::http_test_server_t::mode_e;

std::string bytes_of(std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += static_cast<char>(i * 7 + 3);
    return bytes;
}

std::string encode(const std::string& bytes)
{
    return net::base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string decode(const std::string& text, std::size_t capacity)
{
    std::string out(capacity, '\0');
    std::istringstream in(text);
    out.resize(net::base64_decode_into(in, reinterpret_cast<unsigned char*>(out.data()), capacity));
    return out;
}

std::string failure_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

TEST(plant_backup_base64, line_breaks_follow_complete_groups_of_48_bytes)
{
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(encode("M"), "TQ==");
    EXPECT_EQ(encode("Ma"), "TWE=");
    EXPECT_EQ(encode("Man"), "TWFu");
    const std::string full = encode(bytes_of(48));
    ASSERT_EQ(full.size(), 66u);
    EXPECT_EQ(full.substr(64), "\r\n");
    const std::string longer = encode(bytes_of(49));
    EXPECT_EQ(longer.substr(0, 66), full);
    EXPECT_EQ(longer.substr(66).size(), 4u);
    EXPECT_EQ(longer.substr(68), "==");
    // Bytes 0 to 47, then 0 to 48.
    std::string counting;
    for (int i = 0; i < 49; ++i)
        counting += static_cast<char>(i);
    const std::string line = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\r\n";
    EXPECT_EQ(encode(counting.substr(0, 48)), line);
    EXPECT_EQ(encode(counting), line + "MA==");
    // 47 bytes: the sixteenth group is padded and no line break follows it.
    EXPECT_EQ(encode(bytes_of(47)).size(), 64u);
    const std::string two_lines = encode(bytes_of(96));
    EXPECT_EQ(two_lines.size(), 132u);
    EXPECT_EQ(two_lines.substr(130), "\r\n");
}

TEST(plant_backup_base64, decoding_drops_line_breaks_and_stops_at_padding_or_a_foreign_character)
{
    for (std::size_t count : {0u, 1u, 2u, 3u, 47u, 48u, 49u, 100u, 1000u}) {
        const std::string bytes = bytes_of(count);
        const std::string text = encode(bytes);
        std::string joined;
        for (char c : text)
            if (c != '\r' && c != '\n')
                joined += c;
        EXPECT_EQ(decode(text, text.size()), bytes) << count;
        EXPECT_EQ(decode(joined, joined.size()), bytes) << count;
    }
    EXPECT_EQ(decode("TWE=TWFu", 8), "Ma") << "text after the padding is ignored";
    EXPECT_EQ(decode("TWFu<html>", 10), "Man");
    // Letters are ASCII letters, whatever a locale counts as alphanumeric.
    EXPECT_EQ(decode("TWFu\xE9TWFu", 9), "Man");
    EXPECT_EQ(decode("TWFuT", 5), "Man") << "a final single character gives no byte";
    EXPECT_EQ(decode("TWFuTW", 6), "ManM");
}

TEST(plant_backup_base64, capacity_and_character_values)
{
    // Eight characters need six bytes, padding or not.
    EXPECT_EQ(failure_of([] { decode("TWFuTQ==", 5); }), "Not enough space");
    EXPECT_EQ(decode("TWFuTQ==", 6), "ManM");
    const struct {
        char c;
        int value;
    } values[] = {{'A', 0}, {'Z', 25}, {'a', 26}, {'z', 51}, {'0', 52}, {'9', 61}, {'+', 62}, {'/', 63}, {'\0', 0}};
    for (const auto& v : values)
        EXPECT_EQ(net::base64_char_value(v.c), v.value) << v.c;
    for (char c : {'=', '-', '_', ' ', '<'})
        EXPECT_EQ(failure_of([c] { net::base64_char_value(c); }), "Invalid base64 data") << c;
}

// bzip2 with the backup's parameters, encoded: a backup text around any bytes.
std::string backup_text_of(const std::string& bytes)
{
    std::string compressed(bytes.size() * 2 + 1024, '\0');
    auto length = static_cast<unsigned int>(compressed.size());
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(compressed.data(), &length, const_cast<char*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size()), 2, 0, 30),
              BZ_OK);
    compressed.resize(length);
    return encode(compressed);
}

class plant_backup_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_port_ = cfg::get_device_setting(L"gateway-http-port", std::wstring());
        test::use_as_gateway_http(server_);
        document_.reset(doc::document_plim_t::create(false));
        document_->plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Entrée \U0001F6AA", nullptr));
        filter_.emplace(net::plant_backup_document_filter(), [](const doc::document_t& d) {
            return dynamic_cast<const doc::document_plim_t*>(&d) != nullptr;
        });
    }
    void TearDown() override { cfg::set_device_setting(L"gateway-http-port", saved_port_); }

    std::string failed_fetch()
    {
        return failure_of([] { net::fetch_plant_backup("127.0.0.1", "/lumofile/plant.bak"); });
    }

    // The debug trace written while `action` runs.
    std::string trace_of(const std::function<void()>& action)
    {
        const fs::path file = fs::temp_directory_path() / ("plant_backup_trace_" + std::to_string(::getpid()));
        fs::remove(file);
        const bool was_on = is_trace_enabled();
        set_debug_file(file.string());
        set_trace_enabled(true);
        action();
        set_trace_enabled(was_on);
        set_debug_file("");
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        fs::remove(file);
        return text;
    }

    test::http_test_server_t server_;
    std::wstring saved_port_;
    std::unique_ptr<doc::document_t> document_;
    std::optional<test::restore_t<net::backup_document_filter_t>> filter_;
};

TEST_F(plant_backup_test, posted_body_and_fetch_back_to_an_equal_document)
{
    ASSERT_TRUE(net::upload_plant_backup(*document_, L"127.0.0.1"));
    const std::string text = net::make_plant_backup_text(*document_);
    EXPECT_EQ(server_.last_upload_body(), "--abc--\r\nplant.bak\r\n" + text + "\r\n--abc--\r\n");
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].rfind("POST /upload_lumoplant.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                          "Content-Type: text/plain\r\nContent-Length: " +
                                              std::to_string(server_.last_upload_body().size()) + "\r\n",
                                          0),
              0u);

    const auto fetched = net::fetch_plant_backup("127.0.0.1", "/lumofile/plant.bak");
    ASSERT_TRUE(fetched);
    // The fetched plant is the posted one read as any plant file is read (its upgrade included).
    const auto reread = doc::load_document_from_bytes(doc::save_document_to_bytes(*document_));
    ASSERT_TRUE(reread);
    EXPECT_EQ(doc::save_document_to_bytes(*fetched), doc::save_document_to_bytes(*reread));
    EXPECT_EQ(server_.requests()[1],
              "GET /lumofile/plant.bak HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\nConnection: close\r\n\r\n");
}

TEST_F(plant_backup_test, untrusted_backups_are_refused)
{
    server_.put_file("plant.bak", net::make_plant_backup_text(*document_));
    {
        // A document of a class the filter does not take, and no filter at all.
        test::restore_t other(net::plant_backup_document_filter(), [](const doc::document_t&) { return false; });
        EXPECT_EQ(failed_fetch(), "Backup file corrupted.");
        net::plant_backup_document_filter() = nullptr;
        EXPECT_EQ(failed_fetch(), "Backup file corrupted.");
    }
    server_.set_mode(backup_mode_e::html_e);
    EXPECT_EQ(failed_fetch(), "Backup file corrupted.");
    // A body cut before its announced length is the transfer's failure.
    server_.set_mode(backup_mode_e::truncated_e);
    EXPECT_EQ(failed_fetch(), "HTTP: Incomplete response");
    server_.set_mode(backup_mode_e::not_found_e);
    EXPECT_EQ(failed_fetch(), "HTTP: Response returned with status code 404");
    // A gateway that takes the request and never answers: a time-out, like a socket error.
    server_.set_mode(backup_mode_e::silence_e);
    {
        const auto saved = net::http_client_t::set_default_timeouts(2000ms, 300ms);
        EXPECT_EQ(failed_fetch(), boost::system::system_error(boost::asio::error::timed_out).what());
        net::http_client_t::set_default_timeouts(saved.first, saved.second);
    }

    // A body larger than any backup is cut off, even a sound backup drowned in line breaks.
    server_.set_mode(backup_mode_e::normal_e);
    std::string drowned = net::make_plant_backup_text(*document_);
    drowned.resize(net::max_backup_body_bytes + 1, '\n');
    server_.put_file("plant.bak", drowned);
    EXPECT_EQ(failed_fetch(), "Backup file corrupted.");

    // A well-formed backup whose text is no plant: the loader's own message.
    server_.set_mode(backup_mode_e::normal_e);
    server_.put_file("plant.bak", backup_text_of(to_utf16le(L"22 serialization::archive 11 0 0 99 garbage")));
    EXPECT_EQ(failed_fetch(), doc::invalid_content_text());
}

TEST_F(plant_backup_test, hostile_gateways_end_the_fetch_within_a_bound)
{
    const std::string text = net::make_plant_backup_text(*document_);
    const std::string chunked_head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::ostringstream size;
    size << std::hex << text.size();
    // A sound backup in chunks is read as the plant.
    server_.set_raw_response(chunked_head + size.str() + "\r\n" + text + "\r\n0\r\n\r\n");
    EXPECT_TRUE(net::fetch_plant_backup("127.0.0.1", "/lumofile/plant.bak"));

    // The endless bodies end at the backup's size cap: their deadline leaves a loaded machine
    // room to send that much, the trickle's does not.
    const struct {
        const char* name;
        std::string prefix;
        std::string piece;
        std::chrono::milliseconds pause;
        std::chrono::seconds deadline;
        std::string failure; // the start of the error text
    } cases[] = {
        {"head never ends", "HTTP/1.0 200 OK\r\n", "X-Pad: " + std::string(1000, 'h') + "\r\n", 0ms, 60s,
         "HTTP: The response head of 127.0.0.1 is longer than 65536 bytes"},
        {"endless body", "HTTP/1.0 200 OK\r\n\r\n", std::string(65536, 'A'), 0ms, 60s, "Backup file corrupted."},
        {"endless chunks", chunked_head, "10000\r\n" + std::string(65536, 'A') + "\r\n", 0ms, 60s,
         "Backup file corrupted."},
        {"one byte at a time", "HTTP/1.0 200 OK\r\n\r\n", "A", 200ms, 2s,
         "HTTP: No complete response from 127.0.0.1 within 2 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.set_endless_response(c.prefix, c.piece, c.pause);
        const std::string failure = failure_of(
            [&c] { net::fetch_plant_backup("127.0.0.1", "/lumofile/plant.bak", nullptr, c.deadline); });
        EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << failure;
    }
}

TEST_F(plant_backup_test, cancel_stops_a_running_fetch_without_a_document)
{
    // The gateway sends its head and then one byte now and then; the user cancels.
    server_.set_endless_response("HTTP/1.0 200 OK\r\n\r\n", "A", 100ms);
    std::atomic<bool> cancel{false};
    std::thread user([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    std::unique_ptr<doc::document_t> fetched;
    EXPECT_NO_THROW(fetched = net::fetch_plant_backup("127.0.0.1", "/lumofile/plant.bak", &cancel));
    user.join();
    EXPECT_FALSE(fetched);
    EXPECT_EQ(server_.requests().size(), 1u);
}

// A backup read back is refused for the damage a plant file is refused for, with the reason
// the plant reader gives: a link of the edge list, a control character in a name.
TEST_F(plant_backup_test, damaged_backups_are_refused_as_damaged_plant_files_are)
{
    const std::string stream = to_utf8(from_utf16le(doc::save_document_to_bytes(*document_)));
    const struct {
        const char* what;
        std::string from;
        std::string to;
        std::string reason;
    } cases[] = {
        {"link to itself", " 0 3 0 2 ", " 3 3 0 2 ", "Data corrupted. Link 2 of the plant joins a vertex to itself."},
        {"NUL in a name", "24 Zefra/Single block Plant", std::string("24 Zefra/Single\0block Plant", 27),
         doc::invalid_content_text()},
    };
    for (const auto& c : cases) {
        const auto at = stream.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        const std::string damaged = std::string(stream).replace(at, c.from.size(), c.to);
        const std::string text = backup_text_of(to_utf16le(from_utf8(damaged)));
        EXPECT_EQ(failure_of([&] { net::read_plant_backup_text(text); }), c.reason) << c.what;
    }
    // The undamaged stream reads.
    EXPECT_NE(net::read_plant_backup_text(backup_text_of(to_utf16le(from_utf8(stream)))), nullptr);
}

TEST_F(plant_backup_test, decompression_buffer_grows_up_to_the_factor_96)
{
    // Output of about 30 times the compressed size, beyond 12 x + 64 KiB: a later factor takes
    // it, and the loader then refuses the text (not the decompression).
    std::mt19937 random(3);
    std::string medium;
    while (medium.size() < 600000)
        medium += std::string(1 + random() % 60, static_cast<char>('a' + random() % 4));
    const std::string medium_text = backup_text_of(medium);
    EXPECT_NE(failure_of([&] { net::read_plant_backup_text(medium_text); }), "Backup file corrupted.");

    // Far more than 96 times its size: refused.
    const std::string flat(8 << 20, 'a');
    EXPECT_EQ(failure_of([&] { net::read_plant_backup_text(backup_text_of(flat)); }), "Backup file corrupted.");
}

TEST_F(plant_backup_test, refused_or_unreachable_uploads_are_traced_and_reported_false)
{
    server_.set_mode(backup_mode_e::not_found_e);
    bool delivered = true;
    const std::string trace = trace_of([&] { delivered = net::upload_plant_backup(*document_, L"127.0.0.1"); });
    EXPECT_FALSE(delivered);
    EXPECT_NE(trace.find("Exception in test HTTP: Response returned with status code 404"), std::string::npos)
        << trace;

    // Addresses from a plant file: no connection is made for a port, a path or an empty element.
    server_.set_mode(backup_mode_e::normal_e);
    const std::size_t before = server_.requests().size();
    // "127.1" and "localhost" would reach the server if they were let through.
    for (const wchar_t* address : {L"127.0.0.1:80", L"../../x", L"127..0.1", L"127.0.0.1/x", L"127.1", L"localhost"}) {
        EXPECT_FALSE(net::upload_plant_backup(*document_, address)) << address;
        EXPECT_NE(failure_of([&] { net::fetch_plant_backup(to_utf8(address), "/lumofile/plant.bak"); }), "");
    }
    EXPECT_EQ(failure_of([] { net::fetch_plant_backup("", "/lumofile/plant.bak"); }), "Connection failed.");
    EXPECT_EQ(server_.requests().size(), before);
}

TEST_F(plant_backup_test, upload_without_host_writes_a_private_local_file)
{
    const fs::path folder = fs::temp_directory_path() / ("plant_backup_local_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const bool stored = net::upload_plant_backup(*document_, L"");
    fs::current_path(previous);
    EXPECT_TRUE(stored);
    std::ifstream in(folder / "plant.bak", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), net::make_plant_backup_text(*document_));
    EXPECT_EQ(fs::status(folder / "plant.bak").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(server_.requests().empty());
    fs::remove_all(folder);
}

TEST_F(plant_backup_test, a_file_is_posted_under_its_file_name_with_its_bytes_unchanged)
{
    const fs::path folder = fs::temp_directory_path() / ("plant_backup_file_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string content = "DELETE FROM x;\r\nINSERT \xFF\x01\r\n";
    const fs::path file = folder / "C:\\data\\plant.sql";
    std::ofstream(file, std::ios::binary) << content;
    EXPECT_TRUE(net::upload_plant_backup_file(from_utf8(file.string()), L"127.0.0.1"));
    EXPECT_EQ(server_.last_upload_body(), "--abc--\r\nplant.sql\r\n" + content + "\r\n--abc--\r\n");
    // A name outside the basic plane travels as UTF-8.
    const fs::path named = folder / "pl\u00e4nt\U0001F6AA.sql";
    std::ofstream(named, std::ios::binary) << "x";
    EXPECT_TRUE(net::upload_plant_backup_file(from_utf8(named.string()), L"127.0.0.1"));
    EXPECT_EQ(server_.last_upload_body(), "--abc--\r\npl\xC3\xA4nt\xF0\x9F\x9A\xAA.sql\r\nx\r\n--abc--\r\n");

    const std::size_t before = server_.requests().size();
    const std::string trace = trace_of([&] {
        EXPECT_FALSE(net::upload_plant_backup_file(from_utf8((folder / "missing.sql").string()), L"127.0.0.1"));
    });
    EXPECT_NE(trace.find("Exception in test "), std::string::npos);
    EXPECT_EQ(server_.requests().size(), before) << "nothing posted";
    fs::remove_all(folder);
}

TEST(plant_backup_local, remote_names_must_be_plain_file_names)
{
    const struct {
        const wchar_t* name;
        bool plain;
    } cases[] = {
        {L"Plant_2026-12-16.bak", true}, {L"plant.bak", true},  {L"", false},
        {L".", false},                   {L"..", false},        {L"../plant.bak", false},
        {L"a/b", false},                 {L"a\\b", false},      {L"x..y", false},
        {L"line\nbreak", false},         {L"tab\tname", false}, {L"Entr\u00e9e \U0001F6AA.bak", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::is_plain_remote_file_name(c.name), c.plain) << to_utf8(c.name);

    const fs::path folder = fs::temp_directory_path() / ("plant_backup_folder_" + std::to_string(::getpid())) / "backups";
    fs::remove_all(folder.parent_path());
    EXPECT_EQ(failure_of([&] { net::local_backup_path(from_utf8(folder.string()), L"../../etc/passwd"); }),
              "File recover failed.");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(net::local_backup_path(from_utf8(folder.string()), L"plant.bak"), (folder / "plant.bak").string());
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::remove_all(folder.parent_path());
}

} // namespace
