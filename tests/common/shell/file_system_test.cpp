#include "shell/file_system.hpp"

#include "shell/archive_writers.hpp"

#include "archive_test_support.hpp"
#include "tar_header.hpp"

#include <gtest/gtest.h>

#include "base/text.hpp"

#include <cstring>
#include <iterator>
#include <sstream>

using namespace archive_test;

namespace {

std::wstring error_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const vfs::file_error_t& e) {
        return e.message();
    }
    return L"(no error)";
}

class file_system_test : public scratch_test {
protected:
    // A zip written by our writer, whose entries may carry any name.
    void make_zip(const std::string& name, const std::vector<std::pair<std::wstring, std::string>>& entries)
    {
        vfs::file_system_write_zip_t writer(wpath(name));
        int i = 0;
        for (const auto& [entry, content] : entries) {
            const std::string source = path("src" + std::to_string(i++));
            write_file(source, content);
            ASSERT_TRUE(writer.add_file(entry, wide(source)));
        }
        ASSERT_TRUE(writer.finish());
    }
    // A plain tar written by our tar writer, entry names as given.
    void make_tar(const std::string& name, const std::vector<std::pair<std::wstring, std::string>>& entries)
    {
        std::vector<std::uint8_t> packet;
        auto writer = vfs::make_mem_writer(packet);
        for (const auto& [entry, content] : entries)
            ASSERT_TRUE(writer->add_data(entry, content));
        ASSERT_TRUE(writer->finish());
        write_file(path(name), bunzip2(packet));
    }
};

} // namespace

TEST(file_system_paths, folder_file_name_and_extension)
{
    struct case_t {
        std::wstring path, folder, file, extension;
    };
    const case_t cases[] = {
        {L"a/b\\c.txt", L"a/b", L"c.txt", L"txt"},
        {L"C:x", L"C", L"x", L""},
        {L"pack.Quor-Capsa", L"", L"pack.Quor-Capsa", L"quor-capsa"},
        {L"/tmp/x.TAR", L"/tmp", L"x.TAR", L"tar"},
        {L"plain", L"", L"plain", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vfs::get_folder(c.path), c.folder) << c.path.size();
        EXPECT_EQ(vfs::get_file_name(c.path), c.file);
        EXPECT_EQ(vfs::get_extension(c.path), c.extension);
    }
    EXPECT_FALSE(vfs::file_exists(static_cast<const wchar_t*>(nullptr)));
}

// The kind of file system follows the path's ending, compared in lower case.
TEST_F(file_system_test, open_chooses_the_reader_by_the_ending)
{
    make_zip("pack.ZIP", {{L"Script.TXT", "run"}});
    make_zip("dev.Quor-Capsa", {{L"fw/image.bin", "img"}});
    make_tar("res.tar", {{L"fonts/a.fnt", "font"}});
    write_file(path("script.txt"), "beside");
    write_file(path("other.txt"), "other file");

    auto zip = vfs::open_file_system(wpath("pack.ZIP"));
    EXPECT_EQ(zip->get_count(), 1);
    EXPECT_TRUE(zip->exists(L"script.txt")); // a-z compared ignoring case
    EXPECT_EQ(zip->read_file(L"SCRIPT.txt"), "run");

    auto capsa = vfs::open_file_system(wpath("dev.Quor-Capsa"));
    EXPECT_EQ(capsa->read_file(L"fw/image.bin"), "img");
    EXPECT_FALSE(capsa->exists(L"fw\\image.bin")); // separators compared as they stand

    auto tar = vfs::open_file_system(wpath("res.tar"));
    ASSERT_EQ(tar->get_count(), 1);
    EXPECT_EQ(tar->get_name(0), L"fonts/a.fnt");
    EXPECT_EQ(tar->read_file(L"fonts/a.fnt"), "font");

    // A ".txt" path, a missing file and a file of no archive kind open their folder.
    for (const std::string name : {"script.txt", "missing.zip", "other.txt.zip"}) {
        if (name == "other.txt.zip")
            write_file(path(name), "not a zip");
        auto folder = vfs::open_file_system(wpath(name));
        EXPECT_EQ(folder->get_count(), 0) << name;
        EXPECT_EQ(folder->read_file(L"other.txt"), "other file") << name;
    }

    EXPECT_EQ(error_of([&] { zip->read_file(L"dir/absent.bin"); }), L"Cannot open archive entry absent.bin");

    // A path without a folder gives a file system over the current folder.
    auto bare = vfs::open_file_system(L"script.txt");
    auto* std_fs = dynamic_cast<vfs::file_system_std_t*>(bare.get());
    ASSERT_NE(std_fs, nullptr);
    EXPECT_EQ(std_fs->root(), L"");
}

TEST_F(file_system_test, missing_folder_file_and_error_hook)
{
    auto folder = vfs::make_file_system_std(wide(root_.string()));
    EXPECT_EQ(error_of([&] { folder->read_file(L"sub/none.txt"); }), L"Cannot open file none.txt");

    struct document_error_t {
        std::wstring text;
    };
    auto previous = vfs::set_document_error_hook([](const std::wstring& m) { throw document_error_t{m}; });
    try {
        folder->read_file(L"none.txt");
        ADD_FAILURE() << "no error";
    } catch (const document_error_t& e) {
        EXPECT_EQ(e.text, L"Cannot open file none.txt");
    }
    vfs::set_document_error_hook(previous);
}

// A folder file system gives files below its root only: absolute names, drives,
// ".." parts and links that lead out are refused.
TEST_F(file_system_test, folder_refuses_names_outside_its_root)
{
    write_file(root_ / "outside" / "secret.txt", "secret");
    write_file(root_ / "root" / "sub" / "f.txt", "inside");
    fs::create_directory_symlink(root_ / "outside", root_ / "root" / "link_out");
    fs::create_directory_symlink(root_ / "root" / "sub", root_ / "root" / "link_in");

    vfs::file_system_std_t folder(wide((root_ / "root").string()));
    EXPECT_EQ(folder.read_file(L"sub/f.txt"), "inside");
    EXPECT_EQ(folder.read_file(L"sub\\f.txt"), "inside");
    EXPECT_EQ(folder.read_file(L"link_in/f.txt"), "inside");
    EXPECT_TRUE(folder.exists(L"./sub/f.txt"));

    // A file name missing as written is found ignoring the case of a-z in its folder, never outside.
    write_file(root_ / "root" / "sub" / "Sub.NCF", "upper");
    EXPECT_EQ(folder.read_file(L"sub/SUB.NCF"), "upper");
    EXPECT_EQ(folder.read_file(L"sub/sub.ncf"), "upper");
    EXPECT_EQ(folder.read_file(L"sub/F.TXT"), "inside");
    EXPECT_FALSE(folder.exists(L"SUB/f.txt")); // the folder part is taken as written
    EXPECT_FALSE(folder.exists(L"sub/g.txt"));
    EXPECT_FALSE(folder.exists(L"LINK_OUT/SECRET.TXT"));

    const std::wstring refused[] = {
        L"../outside/secret.txt", L"sub/../../outside/secret.txt", L"..\\outside\\secret.txt",
        wide((root_ / "outside" / "secret.txt").string()), L"C:secret.txt", L"\\outside\\secret.txt",
        L"link_out/secret.txt", L"",
    };
    for (const auto& name : refused) {
        EXPECT_FALSE(folder.exists(name)) << std::string(name.begin(), name.end());
        EXPECT_NE(error_of([&] { folder.read_file(name); }), L"(no error)");
    }
}

// Zip files made by the zip tool, including one streamed to a pipe, whose entries
// carry their sizes in data descriptors after the data.
TEST_F(file_system_test, reads_zip_made_by_the_zip_tool)
{
    const std::string big = noise(200000, 7);
    write_file(root_ / "in" / "a.txt", "alpha");
    write_file(root_ / "in" / "sub" / "b.bin", big);
    ASSERT_EQ(run("cd " + path("in") + " && zip -q -r " + path("tool.zip") + " ."), 0);
    ASSERT_EQ(run("cd " + path("in") + " && zip -q -r - . | cat > " + path("stream.zip")), 0);
    const std::string streamed = read_file(path("stream.zip"));
    bool descriptor = false; // general-purpose flag bit 3 of a local header
    for (std::size_t at = streamed.find("PK\x03\x04"); at != std::string::npos && at + 8 < streamed.size();
         at = streamed.find("PK\x03\x04", at + 4))
        descriptor = descriptor || (streamed[at + 6] & 0x08);
    ASSERT_TRUE(descriptor) << "expected entries with data descriptors";

    for (const char* name : {"tool.zip", "stream.zip"}) {
        SCOPED_TRACE(name);
        auto files = vfs::open_file_system(wpath(name));
        EXPECT_EQ(files->read_file(L"a.txt"), "alpha");
        EXPECT_EQ(files->read_file(L"sub/b.bin"), big);
        bool folder_listed = false;
        for (int i = 0; i < files->get_count(); ++i)
            folder_listed = folder_listed || files->get_name(i) == L"sub/";
        EXPECT_TRUE(folder_listed);

        vfs::zip_reader_t zip;
        ASSERT_TRUE(zip.open(path(name)));
        EXPECT_EQ(zip.folders(), std::vector<std::string>{"sub/"});
        ASSERT_TRUE(zip.select("SUB/B.BIN"));
        EXPECT_EQ(zip.current_size(), big.size());
        std::ostringstream out;
        EXPECT_TRUE(zip.extract(out));
        EXPECT_EQ(out.str(), big);
        EXPECT_FALSE(zip.select("absent"));
        EXPECT_EQ(zip.current_size(), 0u);
        EXPECT_FALSE(zip.select(std::string(256, 'a')));
    }
}

TEST_F(file_system_test, zip_reader_lists_backslash_folders_and_fails_quietly)
{
    make_zip("win.zip", {{L"dir\\", ""}, {L"dir\\file.txt", "x"}});
    vfs::zip_reader_t zip;
    EXPECT_FALSE(zip.select("dir\\file.txt")); // nothing open yet
    ASSERT_TRUE(zip.open(path("win.zip")));
    EXPECT_EQ(zip.folders(), std::vector<std::string>{"dir\\"});
    EXPECT_EQ(zip.entries(), std::vector<std::string>{"dir\\file.txt"});
    zip.close();
    EXPECT_FALSE(zip.is_open());
    write_file(path("bad.zip"), "PK but not really");
    EXPECT_FALSE(zip.open(path("bad.zip")));
    EXPECT_TRUE(zip.error().empty());
}

// Entry names that would lead out of the folder an archive is unpacked into refuse
// the whole archive, with a message naming the entry; nothing is written anywhere.
TEST_F(file_system_test, hostile_entry_names_are_refused)
{
    const std::wstring hostile[] = {
        L"../x", L"a/../../x", L"/abs", L"\\abs", L"C:x", L"c:\\x", L"..\\x", L"a\\..\\..\\x", L"..",
    };
    int n = 0;
    for (const auto& name : hostile) {
        const std::string tag = std::to_string(n++);
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        make_zip("h" + tag + ".zip", {{L"ok.txt", "fine"}, {name, "payload"}});
        make_tar("h" + tag + ".tar", {{L"ok.txt", "fine"}, {name, "payload"}});
        const std::wstring expected = L"Archive entry name refused: " + name;

        for (const std::string& archive : {"h" + tag + ".zip", "h" + tag + ".tar"}) {
            vfs::archive_entries_t entries;
            std::wstring error;
            EXPECT_FALSE(vfs::read_archive_entries(wpath(archive), entries, &error));
            EXPECT_EQ(error, expected);

            auto files = vfs::open_file_system(wpath(archive));
            EXPECT_EQ(files->get_count(), 0);
            EXPECT_FALSE(files->exists(L"ok.txt"));
            EXPECT_EQ(error_of([&] { files->read_file(L"ok.txt"); }), expected);

            const fs::path target = root_ / "deep" / "target";
            error.clear();
            EXPECT_FALSE(vfs::extract_archive(wpath(archive), wide(target.string()), &error));
            EXPECT_EQ(error, expected);
        }
        vfs::zip_reader_t zip;
        EXPECT_FALSE(zip.open(path("h" + tag + ".zip")));
        EXPECT_EQ(zip.error(), expected);
    }
    // Nothing was written: neither the payload around the target nor anything in it.
    EXPECT_FALSE(fs::exists(root_ / "deep" / "target" / "ok.txt"));
    EXPECT_FALSE(fs::exists(root_ / "deep" / "x"));
    EXPECT_FALSE(fs::exists(root_ / "x"));
    EXPECT_FALSE(fs::exists("/abs"));

    // Entry names that only look odd stay accepted.
    make_zip("odd.zip", {{L"a..b/..c", "1"}, {L"dir\\file.txt", "2"}});
    EXPECT_EQ(vfs::open_file_system(wpath("odd.zip"))->get_count(), 2);
}

TEST_F(file_system_test, extraction_writes_below_the_target_only)
{
    make_zip("bundle.zip", {{L"plant.quor-zefra", "plant"}, {L"logs\\gw1.log", "log"}, {L"logs/sub/", ""}});
    const fs::path target = root_ / "unpacked";
    std::wstring error;
    ASSERT_TRUE(vfs::extract_archive(wpath("bundle.zip"), wide(target.string()), &error))
        << std::string(error.begin(), error.end());
    EXPECT_EQ(read_file(target / "plant.quor-zefra"), "plant");
    EXPECT_EQ(read_file(target / "logs" / "gw1.log"), "log");
    EXPECT_TRUE(fs::is_directory(target / "logs" / "sub"));

    // A link already in the target that leads out is not written through.
    fs::create_directories(root_ / "elsewhere");
    fs::create_directory_symlink(root_ / "elsewhere", target / "link");
    fs::create_symlink(root_ / "elsewhere" / "file", target / "file_link");
    make_zip("through.zip", {{L"link/new.txt", "escaped"}});
    EXPECT_FALSE(vfs::extract_archive(wpath("through.zip"), wide(target.string()), &error));
    EXPECT_EQ(error, L"Archive entry name refused: link/new.txt");
    make_zip("through2.zip", {{L"file_link", "escaped"}});
    EXPECT_FALSE(vfs::extract_archive(wpath("through2.zip"), wide(target.string()), &error));
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
}

// Sizes are capped: a stated size above the limit is refused before anything is read,
// and content that expands past the limit (a zip or bzip2 bomb) is refused as it grows.
TEST_F(file_system_test, oversized_entries_are_refused)
{
    // Stated sizes above 1 GiB: a zip whose central directory claims ~3.75 GiB and a
    // tar header claiming 8 GiB.
    make_zip("claim.zip", {{L"big.bin", "small"}});
    std::string zip = read_file(path("claim.zip"));
    const std::size_t central = zip.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    std::memcpy(zip.data() + central + 24, "\x00\x00\x00\xF0", 4);
    write_file(path("claim.zip"), zip);
    write_file(path("claim.tar"), tar_header("big.bin", 077777777777ull) + std::string(1024, '\0'));
    for (const char* name : {"claim.zip", "claim.tar"}) {
        vfs::archive_entries_t entries;
        std::wstring error;
        EXPECT_FALSE(vfs::read_archive_entries(wpath(name), entries, &error)) << name;
        EXPECT_EQ(error, L"Archive entry too large: big.bin") << name;
    }

    // Bombs: a few kilobytes that expand to 8 MiB, with the limits lowered to 1 MiB.
    const vfs::archive_limits_t previous = vfs::set_archive_limits({1 << 20, 1 << 20});
    const std::string zeros(8 << 20, '\0');
    make_zip("bomb.zip", {{L"zeros.bin", zeros}});
    std::vector<std::uint8_t> packet;
    {
        auto writer = vfs::make_mem_writer(packet);
        ASSERT_TRUE(writer->add_data(L"zeros.bin", zeros));
        ASSERT_TRUE(writer->finish());
    }
    EXPECT_LT(packet.size(), 64u * 1024);
    vfs::archive_entries_t entries;
    std::wstring error;
    EXPECT_FALSE(vfs::read_archive_entries(wpath("bomb.zip"), entries, &error));
    EXPECT_EQ(error, L"Archive entry too large: zeros.bin");
    EXPECT_FALSE(vfs::read_tar_bz2_bytes(std::string(packet.begin(), packet.end()), entries, &error));
    EXPECT_EQ(error, L"Archive content too large");
    vfs::zip_reader_t reader;
    ASSERT_TRUE(reader.open(path("bomb.zip")));
    ASSERT_TRUE(reader.select("zeros.bin"));
    std::ostringstream out;
    EXPECT_FALSE(reader.extract(out));
    EXPECT_TRUE(out.str().empty());
    vfs::set_archive_limits(previous);

    // Within the limits the same archives read.
    EXPECT_TRUE(vfs::read_archive_entries(wpath("bomb.zip"), entries, &error));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second.size(), zeros.size());
}

TEST_F(file_system_test, damaged_zip_entry_is_refused)
{
    make_zip("crc.zip", {{L"data.bin", noise(5000, 3)}});
    std::string zip = read_file(path("crc.zip"));
    zip[60] = static_cast<char>(zip[60] ^ 0x55); // inside the compressed data
    write_file(path("crc.zip"), zip);
    vfs::archive_entries_t entries;
    std::wstring error;
    EXPECT_FALSE(vfs::read_archive_entries(wpath("crc.zip"), entries, &error));
    EXPECT_EQ(error, L"Archive entry damaged: data.bin");
}

// Tar archives written by the tar tool in its GNU and pax forms: long names, a UTF-8
// name, folders; links carry no content and are left out.
TEST_F(file_system_test, reads_gnu_and_pax_tar_made_by_the_tar_tool)
{
    const std::string long_dir = std::string(120, 'd');
    const std::string long_utf8 = "\xC3\xA9" + std::string(110, 'e'); // a long-name record in UTF-8
    const std::string big = noise(300000, 5);
    write_file(root_ / "in" / long_dir / "deep.txt", "deep");
    write_file(root_ / "in" / "caf\xC3\xA9.txt", "utf8");
    write_file(root_ / "in" / "big.bin", big);
    write_file(root_ / "in" / long_utf8, "long");
    fs::create_symlink("big.bin", root_ / "in" / "soft");
    fs::create_hard_link(root_ / "in" / "big.bin", root_ / "in" / "hard");
    for (const char* format : {"gnu", "pax"}) {
        SCOPED_TRACE(format);
        const std::string name = std::string(format) + ".tar";
        ASSERT_EQ(run("cd " + path("in") + " && LC_ALL=C.UTF-8 tar --format=" + format + " --sort=name -cf " +
                      path(name) + " big.bin caf\xC3\xA9.txt " + long_dir + " " + long_utf8 + " hard soft"),
                  0);
        vfs::archive_entries_t entries;
        std::wstring error;
        ASSERT_TRUE(vfs::read_archive_entries(wpath(name), entries, &error)) << to_utf8(error);
        const vfs::archive_entries_t expected = {
            {L"big.bin", big},
            {L"caf\u00E9.txt", "utf8"},
            {wide(long_dir) + L"/", ""},
            {wide(long_dir) + L"/deep.txt", "deep"},
            {L"\u00E9" + std::wstring(110, L'e'), "long"},
        };
        EXPECT_EQ(entries, expected);

        // The same archive compressed with bzip2, from a file and from memory.
        ASSERT_EQ(run("bzip2 -k " + path(name)), 0);
        vfs::archive_entries_t from_file, from_memory;
        ASSERT_TRUE(vfs::read_tar_bz2_entries(wpath(name + ".bz2"), from_file, &error));
        EXPECT_EQ(from_file, expected);
        ASSERT_TRUE(vfs::read_tar_bz2_bytes(read_file(path(name + ".bz2")), from_memory, &error));
        EXPECT_EQ(from_memory, expected);
    }
}

// Entry names are UTF-8 when the bytes are well-formed UTF-8 (shortest form, no
// surrogate, at most U+10FFFF), otherwise each byte is taken as Latin-1.
TEST_F(file_system_test, entry_names_decode_as_utf8_or_latin1)
{
    struct case_t {
        std::string raw;
        std::wstring name;
    };
    const case_t cases[] = {
        {"plain.txt", L"plain.txt"},
        {"\xC2\x80", L"\u0080"},                     // lowest two-byte form
        {"\xC1\xBF", L"\u00C1\u00BF"},               // overlong two-byte form
        {"\xDF\xBF", L"\u07FF"},
        {"\xE0\xA0\x80", L"\u0800"},                 // lowest three-byte form
        {"\xE0\x9F\xBF", L"\u00E0\u009F\u00BF"},     // overlong
        {"\xED\x9F\xBF", L"\uD7FF"},                 // just below the surrogates
        {"\xED\xA0\x80", L"\u00ED\u00A0\u0080"},     // a surrogate
        {"\xEF\xBF\xBF", L"\uFFFF"},
        {"\xF0\x90\x80\x80", L"\U00010000"},         // lowest four-byte form
        {"\xF0\x8F\xBF\xBF", L"\u00F0\u008F\u00BF\u00BF"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},         // highest code point
        {"\xF4\x90\x80\x80", L"\u00F4\u0090\u0080\u0080"},
        {"\xF5\x80\x80\x80", L"\u00F5\u0080\u0080\u0080"},
        {"caf\xE9", L"caf\u00E9"},                   // a lone Latin-1 byte
        {"\xC3", L"\u00C3"},                         // sequence cut short
        {"\xC3(", L"\u00C3("},                       // continuation missing
        {"\xE2\x82", L"\u00E2\u0082"},
        {"\x80", L"\u0080"},                         // continuation without lead
    };
    std::string tar;
    for (const auto& c : cases)
        tar += tar_header(c.raw, 0);
    write_file(path("names.tar"), tar + std::string(1024, '\0'));
    vfs::archive_entries_t entries;
    std::wstring error;
    ASSERT_TRUE(vfs::read_archive_entries(wpath("names.tar"), entries, &error)) << to_utf8(error);
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].first, cases[i].name) << "case " << i;
}

// The total across entries is capped, for the readers that hold every entry and for
// the zip reader across the entries it extracts (a label project keeps them all).
TEST_F(file_system_test, total_across_entries_is_capped)
{
    const std::string part(400 << 10, 'z');
    make_zip("three.zip", {{L"a/labels/1", part}, {L"b/labels/2", part}, {L"c/labels/3", part}});
    make_tar("three.tar", {{L"1", part}, {L"2", part}, {L"3", part}});
    std::vector<std::uint8_t> packet;
    {
        auto writer = vfs::make_mem_writer(packet);
        for (const wchar_t* name : {L"1", L"2", L"3"})
            ASSERT_TRUE(writer->add_data(name, part));
        ASSERT_TRUE(writer->finish());
    }
    const vfs::archive_limits_t previous = vfs::set_archive_limits({1 << 20, 1 << 20});
    for (const char* name : {"three.zip", "three.tar"}) {
        vfs::archive_entries_t entries;
        std::wstring error;
        EXPECT_FALSE(vfs::read_archive_entries(wpath(name), entries, &error)) << name;
        EXPECT_EQ(error, L"Archive content too large") << name;
        EXPECT_TRUE(entries.empty());
    }
    vfs::archive_entries_t entries;
    std::wstring error;
    EXPECT_FALSE(vfs::read_tar_bz2_bytes(std::string(packet.begin(), packet.end()), entries, &error));
    EXPECT_EQ(error, L"Archive content too large");

    // The zip reader gives two entries, then refuses the third before writing any of it;
    // opening the archive again starts the count afresh.
    vfs::zip_reader_t reader;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(reader.open(path("three.zip")));
        std::size_t written = 0;
        for (const auto& entry : std::vector<std::string>(reader.entries())) {
            std::ostringstream out;
            ASSERT_TRUE(reader.select(entry));
            const bool fits = written + part.size() <= (1u << 20);
            const bool ok = reader.extract(out);
            written += out.str().size();
            EXPECT_EQ(ok, fits) << entry;
            if (!ok) {
                EXPECT_TRUE(out.str().empty());
                EXPECT_EQ(reader.error(), L"Archive content too large");
            }
        }
        EXPECT_EQ(written, 2 * part.size());
    }
    vfs::set_archive_limits(previous);

    // With room for all three, every reader gives all three.
    EXPECT_TRUE(vfs::read_archive_entries(wpath("three.zip"), entries, &error));
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_TRUE(vfs::read_archive_entries(wpath("three.tar"), entries, &error));
    EXPECT_EQ(entries.size(), 3u);
}

// A damaged or truncated tar is refused; a tar without its end blocks keeps what it
// holds; a file of the wrong kind is no archive of that kind.
TEST_F(file_system_test, tar_damage_and_wrong_kinds)
{
    make_tar("ok.tar", {{L"a.txt", std::string(2000, 'a')}, {L"b.txt", "b"}});
    const std::string tar = read_file(path("ok.tar"));
    std::vector<std::uint8_t> packet;
    {
        auto writer = vfs::make_mem_writer(packet);
        ASSERT_TRUE(writer->add_data(L"a.txt", "a"));
        ASSERT_TRUE(writer->finish());
    }
    // A pax header naming the entry with 10 MiB, beyond what the reader takes.
    std::string huge_pax;
    {
        const std::string record_tail = " path=" + std::string(10 << 20, 'n') + "\n";
        std::size_t length = record_tail.size() + 1; // the record's length counts its own digits
        while (std::to_string(length).size() + record_tail.size() != length)
            ++length;
        std::string record = std::to_string(length) + record_tail;
        std::string header = tar_header("PaxHeaders/n", record.size());
        header[156] = 'x';
        std::memset(header.data() + 148, ' ', 8);
        unsigned sum = 0;
        for (const unsigned char c : header)
            sum += c;
        std::snprintf(header.data() + 148, 8, "%06o", sum);
        record.resize((record.size() + 511) / 512 * 512, '\0');
        huge_pax = header + record + tar_header("n", 1) + "n" + std::string(511 + 1024, '\0');
    }
    struct case_t {
        const char* name;
        std::string bytes;
        bool read;
        std::wstring error;
        std::size_t entries;
    };
    const case_t cases[] = {
        {"cut_in_data.tar", tar.substr(0, 1500), false, L"Archive entry damaged: a.txt", 0},
        {"huge_pax_name.tar", huge_pax, false, L"Archive entry damaged: ", 0},
        {"no_end.tar", tar.substr(0, 512 * 7), true, L"", 2},
        {"bad_second.tar", tar.substr(0, 512 * 5) + std::string(512, 'x') + tar.substr(512 * 6), false,
         L"Archive entry damaged: ", 0},
        {"not_tar.tar", std::string(1024, 'x'), false, L"", 0},
        {"empty.tar", std::string(), false, L"", 0},
        {"compressed.tar", std::string(packet.begin(), packet.end()), false, L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(path(c.name), c.bytes);
        vfs::archive_entries_t entries;
        std::wstring error = L"untouched";
        EXPECT_EQ(vfs::read_archive_entries(wpath(c.name), entries, &error), c.read);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(entries.size(), c.entries);
    }
    // A plain tar is no tar.bz2.
    vfs::archive_entries_t entries;
    std::wstring error = L"untouched";
    EXPECT_FALSE(vfs::read_tar_bz2_bytes(tar, entries, &error));
    EXPECT_EQ(error, L"");
    // A tar.bz2 of several compressed blocks cut short after its first block is damaged.
    std::vector<std::uint8_t> blocks;
    {
        auto writer = vfs::make_mem_writer(blocks);
        ASSERT_TRUE(writer->add_data(L"a.bin", noise(300000, 1)));
        ASSERT_TRUE(writer->add_data(L"b.bin", noise(300000, 2)));
        ASSERT_TRUE(writer->finish());
    }
    const std::string whole(blocks.begin(), blocks.end());
    ASSERT_TRUE(vfs::read_tar_bz2_bytes(whole, entries, &error));
    for (const std::size_t cut : {whole.size() * 3 / 4, whole.size() - 1}) {
        error = L"untouched";
        EXPECT_FALSE(vfs::read_tar_bz2_bytes(whole.substr(0, cut), entries, &error)) << cut;
        EXPECT_EQ(error.rfind(L"Archive entry damaged: ", 0), 0u) << cut << ": " << to_utf8(error);
    }
    EXPECT_FALSE(vfs::read_tar_bz2_entries(wpath("absent.tar.bz2"), entries, &error));
}

// The number of entries is capped like their sizes: an archive with one entry more than the cap
// is refused whole, by every reader; folders count as entries.
TEST_F(file_system_test, entry_count_is_capped)
{
    const vfs::archive_limits_t previous = vfs::set_archive_limits({1 << 20, 1 << 20, 4});
    for (const std::size_t count : {std::size_t{4}, std::size_t{5}}) {
        SCOPED_TRACE(testing::Message() << count << " entries");
        const bool fits = count <= 4;
        std::vector<std::pair<std::wstring, std::string>> files{{L"dir/", ""}};
        for (std::size_t i = 1; i < count; ++i)
            files.emplace_back(L"dir/" + std::to_wstring(i), "x");
        make_zip("many.zip", files);
        files.erase(files.begin());
        files.emplace_back(L"last", "x");
        make_tar("many.tar", files);
        std::vector<std::uint8_t> packet;
        {
            auto writer = vfs::make_mem_writer(packet);
            for (const auto& [name, content] : files)
                ASSERT_TRUE(writer->add_data(name, content));
            ASSERT_TRUE(writer->finish());
        }
        const std::wstring refusal = fits ? L"" : L"Archive holds too many entries";
        for (const char* name : {"many.zip", "many.tar"}) {
            vfs::archive_entries_t entries;
            std::wstring error = L"untouched";
            EXPECT_EQ(vfs::read_archive_entries(wpath(name), entries, &error), fits) << name;
            EXPECT_EQ(error, refusal) << name;
            EXPECT_EQ(entries.size(), fits ? count : 0) << name;
        }
        vfs::archive_entries_t entries;
        std::wstring error = L"untouched";
        EXPECT_EQ(vfs::read_tar_bz2_bytes(std::string(packet.begin(), packet.end()), entries, &error), fits);
        EXPECT_EQ(error, refusal);
        vfs::zip_reader_t reader;
        EXPECT_EQ(reader.open(path("many.zip")), fits);
        EXPECT_EQ(reader.error(), refusal);
        const std::string target = path(fits ? "out_fits" : "out_refused");
        EXPECT_EQ(vfs::extract_archive(wpath("many.zip"), wide(target), &error), fits);
        EXPECT_EQ(fs::exists(target + "/dir/1"), fits);
    }
    vfs::set_archive_limits(previous);
}

TEST_F(file_system_test, entry_size_cap_holds_at_its_bound)
{
    // An entry of exactly the largest size is read; one byte more is refused, in a zip and a tar.
    const vfs::archive_limits_t previous = vfs::set_archive_limits({1024, 1 << 20});
    for (const std::size_t size : {std::size_t{1024}, std::size_t{1025}}) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        const bool fits = size <= 1024;
        make_zip("edge.zip", {{L"edge.bin", std::string(size, 'e')}});
        make_tar("edge.tar", {{L"edge.bin", std::string(size, 'e')}});
        for (const char* name : {"edge.zip", "edge.tar"}) {
            vfs::archive_entries_t entries;
            std::wstring error = L"untouched";
            EXPECT_EQ(vfs::read_archive_entries(wpath(name), entries, &error), fits) << name;
            EXPECT_EQ(error, fits ? L"" : L"Archive entry too large: edge.bin") << name;
            EXPECT_EQ(entries.size(), fits ? 1u : 0u) << name;
        }
    }
    vfs::set_archive_limits(previous);
}
