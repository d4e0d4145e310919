// The diagnostic log bundle: written and opened again, hostile archives refused.
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/pad_value.hpp"
#include "core/root_node.hpp"
#include "diagnostics/log_bundle.hpp"
#include "link/trace_decode.hpp"
#include "link/trace_text.hpp"
#include "restore.hpp"
#include "shell/archive_writers.hpp"
#include "shell/file_system.hpp"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A temporary folder that also serves as the user's state folder (where the bundle code makes
// its private work folders), the message boxes answered and recorded, and the bundle road of
// the open-file code installed; everything put back afterwards.
class LogBundle : public testing::Test {
protected:
    LogBundle()
    {
        std::string pattern = (fs::temp_directory_path() / "bundle-test-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        if (const char* old = std::getenv("XDG_STATE_HOME"))
            old_state_ = old;
        fs::create_directories(root_ / "state");
        setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
        net::install_log_bundle_services();
        net::trace_log().clear();
    }
    ~LogBundle() override
    {
        net::trace_log().clear();
        if (old_state_)
            setenv("XDG_STATE_HOME", old_state_->c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        fs::remove_all(root_);
    }

    // Work folders left behind in the state folder.
    std::size_t work_folders_left() const
    {
        std::size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(root_ / "state"))
            n += e.is_directory() && e.path().filename().string().rfind("bundle-", 0) == 0;
        return n;
    }

    // A zip with the given entries (name, content).
    std::wstring make_zip(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const fs::path sources = root_ / "sources";
        fs::create_directories(sources);
        vfs::file_system_write_zip_t zip((root_ / file).wstring());
        int n = 0;
        for (const auto& [name, content] : entries) {
            const fs::path source = sources / std::to_string(n++);
            std::ofstream(source, std::ios::binary) << content;
            EXPECT_TRUE(zip.add_file(from_utf8(name), source.wstring()));
        }
        EXPECT_TRUE(zip.finish());
        return (root_ / file).wstring();
    }

    fs::path root_;
    std::optional<std::string> old_state_;
    test::restore_t<doc::document_file_services_t> services_{doc::document_file_services()};
    std::vector<std::wstring> messages_;
    test::installed_t<decltype(&gui::set_message_box_hook), gui::message_box_hook_t> boxes_{
        gui::set_message_box_hook, [this](int, const std::wstring& text, const std::wstring&) {
            messages_.push_back(text);
            return static_cast<int>(mb_result_ok_e);
        }};
};

std::unique_ptr<doc::document_t> small_plant()
{
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    document->set_new_document(true);
    return document;
}

TEST_F(LogBundle, WrittenBundleOpensAgainWithItsPlantAndLogs)
{
    auto document = small_plant();
    auto node = boost::make_shared<plant::node_root_t>(L"Panel/1 \u00fc", nullptr, L"");
    node->type_name_ = L"devroot";
    auto* vertex = document->plant_.add_vertex(node);

    auto finder = net::install_programming_secret_finder();
    auto& log = net::trace_log();
    log.append(net::make_trace_packet(net::trace_direction_t::sent, 0x21,
                                      std::vector<std::uint8_t>{1, 30, 0, 3, 'a', 'b', 'c'}.data(), 7, 1));
    log.append(net::make_trace_note("done"));

    const std::wstring target = (root_ / "run.quor-zefra-report").wstring();
    net::write_log_bundle(*document, {vertex}, L"Programming failed \u00e8", target);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(work_folders_left(), 0u);

    vfs::archive_entries_t entries;
    ASSERT_TRUE(vfs::read_archive_entries(target, entries));
    std::vector<std::wstring> names;
    for (const auto& e : entries)
        names.push_back(e.first);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"readme.txt", L"plant.quor-zefra", L"Panel_1 _.log", L"trace.log"}));
    EXPECT_EQ(entries[0].second, to_utf8(L"Programming failed \u00e8"));
    EXPECT_EQ(entries[3].second.find("61 62 63"), std::string::npos);
    EXPECT_NE(entries[3].second.find("01 1E 00 03 ** ** **"), std::string::npos);
    const auto before = log.snapshot();

    log.clear();
    auto opened = doc::open_document_file(target);
    ASSERT_TRUE(opened) << (messages_.empty() ? "" : to_utf8(messages_[0]));
    EXPECT_TRUE(opened->file_.empty());
    EXPECT_EQ(opened->plant_.num_vertices(), document->plant_.num_vertices());
    EXPECT_EQ(work_folders_left(), 0u);

    // A note naming the bundle and its message, then each log's records.
    const auto after = log.snapshot();
    ASSERT_FALSE(after.empty());
    EXPECT_NE(after[0].note.find(to_utf8(L"Programming failed \u00e8")), std::string::npos);
    bool found = false;
    for (const auto& r : after)
        if (r.bytes == before[0].bytes && r.secrets == before[0].secrets && r.address == 0x21)
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(LogBundle, PlantFileKeepsSignatureDigestsAndDropsTheirExchanges)
{
    auto document = small_plant();
    plant::plant_t& graph = document->plant_;
    net::details::signature_t signature;
    for (int i = 0; i < 16; ++i)
        signature.md5.value[i] = static_cast<std::uint8_t>(0xA0 + i);
    signature.packets = {L"0E0012C0FFEE-FF", L"0A1-FF"};
    std::vector<plant::vertex_handle_t> pads;
    for (const wchar_t* name : {L"Block 1", L"Block 2"}) {
        auto node = boost::make_shared<plant::node_root_t>(name, nullptr, L"");
        node->type_name_ = L"devroot";
        pads.push_back(plant::add_own_pad(graph, graph.add_vertex(node),
                                          boost::make_shared<plant::pad_value_signature_t>(signature)));
    }
    const std::string own_before = doc::save_document_to_bytes(*document);

    const std::wstring target = (root_ / "signed.quor-zefra-report").wstring();
    net::write_log_bundle(*document, {}, L"m", target);

    // The document keeps its own pads, lists included.
    EXPECT_EQ(doc::save_document_to_bytes(*document), own_before);
    for (auto* pad : pads)
        EXPECT_EQ(dynamic_cast<plant::pad_value_signature_t&>(graph.data(pad)).get_value(), signature);

    vfs::archive_entries_t entries;
    ASSERT_TRUE(vfs::read_archive_entries(target, entries));
    ASSERT_EQ(entries[1].first, L"plant.quor-zefra");
    EXPECT_EQ(entries[1].second.find("C0FFEE"), std::string::npos);
    auto opened = doc::open_document_file(target);
    ASSERT_TRUE(opened);
    std::size_t signatures = 0;
    plant::for_each_vertex(opened->plant_, [&](plant::vertex_handle_t v) {
        if (auto* pad = dynamic_cast<plant::pad_value_signature_t*>(opened->plant_.get_vertex_data(v).get())) {
            ++signatures;
            EXPECT_EQ(pad->get_value().md5, signature.md5);
            EXPECT_TRUE(pad->get_value().packets.empty());
        }
    });
    EXPECT_EQ(signatures, pads.size());
}

TEST_F(LogBundle, HostileOrIncompleteArchivesAreRefused)
{
    const std::string plant = "<not read>";
    struct row_t {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* reason; // part of the refusal
    };
    const row_t rows[] = {
        {"climbs out", {{"readme.txt", "m"}, {"../evil.quor-zefra", plant}}, ""},
        {"absolute", {{"readme.txt", "m"}, {"/tmp/evil.quor-zefra", plant}}, ""},
        {"no readme", {{"a.quor-zefra", plant}, {"x.log", ""}}, "readme"},
        {"no plant", {{"readme.txt", "m"}, {"x.log", ""}}, "no plant"},
        {"two plants", {{"readme.txt", "m"}, {"a.quor-zefra", plant}, {"b.quor-zefra", plant}}, "more than one"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring path = make_zip("hostile.zip", row.entries);
        messages_.clear();
        EXPECT_TRUE(net::is_log_bundle(path));
        EXPECT_FALSE(doc::open_document_file(path));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(to_utf8(messages_[0]).find(row.reason), std::string::npos) << to_utf8(messages_[0]);
        EXPECT_FALSE(fs::exists(root_ / "evil.quor-zefra"));
        EXPECT_FALSE(fs::exists("/tmp/evil.quor-zefra"));
        EXPECT_EQ(work_folders_left(), 0u);
        EXPECT_EQ(net::trace_log().size(), 0u);
    }
}

TEST_F(LogBundle, ABundleInsideABundleIsNotUnpacked)
{
    const std::wstring inner = make_zip("inner.zip", {{"readme.txt", "inner"}, {"p.quor-zefra", "x"}});
    std::ifstream in(fs::path(inner), std::ios::binary);
    const std::string inner_bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::wstring outer = make_zip("outer.zip", {{"readme.txt", "outer"}, {"plant.quor-zefra", inner_bytes}});
    EXPECT_FALSE(doc::open_document_file(outer));
    ASSERT_EQ(messages_.size(), 1u); // the inner one is read as a (bad) plant file
    EXPECT_NE(to_utf8(messages_[0]).find(doc::invalid_content_text()), std::string::npos);
    EXPECT_NE(to_utf8(messages_[0]).find("plant.quor-zefra"), std::string::npos) << to_utf8(messages_[0]);
    EXPECT_EQ(work_folders_left(), 0u);
}

TEST_F(LogBundle, FailedWriteKeepsThePreviousFile)
{
    auto document = small_plant();
    const fs::path target = root_ / "old.quor-zefra-report";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read);
    EXPECT_THROW(net::write_log_bundle(*document, {}, L"m", target.wstring()), std::runtime_error);
    fs::permissions(target, fs::perms::owner_all);
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "old");
    EXPECT_EQ(work_folders_left(), 0u);
}

} // namespace
