#include "shell/archive_writers.hpp"

#include "shell/file_system.hpp"

#include "archive_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace archive_test;

namespace {

class archive_writers_test : public scratch_test {
protected:
    void SetUp() override
    {
        scratch_test::SetUp();
        write_file(path("src/readme.txt"), "read me\n");
        write_file(path("src/image.bin"), big_);
    }

    // Adds the same entries to any file writer: two files, a missing source in between.
    void fill(vfs::file_system_write_t& writer)
    {
        EXPECT_TRUE(writer.add_file(L"readme.txt", wpath("src/readme.txt")));
        EXPECT_FALSE(writer.add_data(L"data.txt", "not supported")); // file writers add files only
        EXPECT_FALSE(writer.add_file(L"missing.txt", wpath("src/missing.txt")));
        EXPECT_FALSE(writer.add_file(L"folder", wpath("src")));
        EXPECT_TRUE(writer.add_file(long_name_, wpath("src/image.bin")));
        EXPECT_TRUE(writer.add_file(L"caf\u00E9/\U0001F600.txt", wpath("src/readme.txt")));
    }

    void expect_entries(const vfs::archive_entries_t& entries)
    {
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0], vfs::archive_entry_t(L"readme.txt", "read me\n"));
        EXPECT_EQ(entries[1].first, long_name_);
        EXPECT_TRUE(entries[1].second == big_);
        EXPECT_EQ(entries[2], vfs::archive_entry_t(L"caf\u00E9/\U0001F600.txt", "read me\n"));
    }

    const std::string big_ = noise(300000, 11);
    // Longer than tar's 100-byte name field and than its 155-byte prefix.
    const std::wstring long_name_ = std::wstring(L"logs/") + std::wstring(180, L'd') + L"/" +
                                    std::wstring(120, L'n') + L".bin";
};

} // namespace

TEST_F(archive_writers_test, zip_passes_unzip_and_reads_back)
{
    auto writer = vfs::make_archive_writer(wpath("bundle.ZIP"));
    ASSERT_NE(dynamic_cast<vfs::file_system_write_zip_t*>(writer.get()), nullptr);
    fill(*writer);
    EXPECT_TRUE(writer->finish());
    writer.reset();

    std::string output;
    EXPECT_EQ(run("unzip -t " + path("bundle.ZIP"), &output), 0) << output;
    vfs::archive_entries_t entries;
    ASSERT_TRUE(vfs::read_archive_entries(wpath("bundle.ZIP"), entries));
    expect_entries(entries);
}

TEST_F(archive_writers_test, tar_bz2_passes_tar_and_reads_back)
{
    auto writer = vfs::make_archive_writer(wpath("bundle.tar.bz2"));
    ASSERT_NE(dynamic_cast<vfs::file_system_write_bz2_t*>(writer.get()), nullptr);
    fill(*writer);
    EXPECT_TRUE(fs::exists(path("bundle.tar.bz2.tar")));
    EXPECT_FALSE(fs::exists(path("bundle.tar.bz2")));
    EXPECT_TRUE(writer->finish());
    EXPECT_FALSE(fs::exists(path("bundle.tar.bz2.tar")));

    std::string listing;
    ASSERT_EQ(run("LC_ALL=C.UTF-8 tar -tjf " + path("bundle.tar.bz2"), &listing), 0) << listing;
    const std::string long_utf8(long_name_.begin(), long_name_.end());
    EXPECT_EQ(listing, "readme.txt\n" + long_utf8 + "\ncaf\xC3\xA9/\xF0\x9F\x98\x80.txt\n");
    ASSERT_EQ(run("mkdir -p " + path("out") + " && tar -xjf " + path("bundle.tar.bz2") + " -C " + path("out")), 0);
    EXPECT_TRUE(read_file(path("out/" + long_utf8)) == big_);

    vfs::archive_entries_t entries;
    std::wstring error;
    ASSERT_TRUE(vfs::read_tar_bz2_entries(wpath("bundle.tar.bz2"), entries, &error));
    expect_entries(entries);
}

// Destroyed without finish: the zip is still complete, the tar.bz2 writer leaves its
// complete ".tar" and no target.
TEST_F(archive_writers_test, destroyed_without_finish)
{
    {
        auto zip = vfs::make_archive_writer(wpath("early.zip"));
        EXPECT_TRUE(zip->add_file(L"readme.txt", wpath("src/readme.txt")));
        auto bz2 = vfs::make_archive_writer(wpath("early.bz2"));
        EXPECT_TRUE(bz2->add_file(L"readme.txt", wpath("src/readme.txt")));
    }
    EXPECT_EQ(run("unzip -t " + path("early.zip")), 0);
    EXPECT_FALSE(fs::exists(path("early.bz2")));
    std::string listing;
    EXPECT_EQ(run("tar -tf " + path("early.bz2.tar"), &listing), 0);
    EXPECT_EQ(listing, "readme.txt\n");
}

TEST_F(archive_writers_test, writer_kind_follows_the_extension)
{
    for (const char* name : {"a.7z", "noext", "b.Zip"}) {
        auto writer = vfs::make_archive_writer(wpath(name));
        EXPECT_NE(dynamic_cast<vfs::file_system_write_zip_t*>(writer.get()), nullptr) << name;
        EXPECT_TRUE(writer->add_file(L"readme.txt", wpath("src/readme.txt")));
        EXPECT_TRUE(writer->finish());
        EXPECT_EQ(run("unzip -t " + path(name)), 0) << name; // on that very name
    }
    EXPECT_NE(dynamic_cast<vfs::file_system_write_bz2_t*>(vfs::make_archive_writer(wpath("c.BZ2")).get()), nullptr);
}

// A target that cannot be created, or that cannot take the bytes, is reported, never
// taken for success.
TEST_F(archive_writers_test, failures_are_reported)
{
    for (const char* name : {"no/such/folder/x.zip", "no/such/folder/x.bz2"}) {
        auto writer = vfs::make_archive_writer(wpath(name));
        EXPECT_FALSE(writer->add_file(L"readme.txt", wpath("src/readme.txt"))) << name;
        EXPECT_FALSE(writer->finish()) << name;
    }
    fs::create_directory(path("dir.zip"));
    EXPECT_FALSE(vfs::make_archive_writer(wpath("dir.zip"))->finish());

    // A full device: the zip's writes fail.
    fs::create_symlink("/dev/full", path("full.zip"));
    auto zip = vfs::make_archive_writer(wpath("full.zip"));
    zip->add_file(L"image.bin", wpath("src/image.bin"));
    EXPECT_FALSE(zip->finish());

    // The compressed target cannot take the bytes: finish fails and keeps the ".tar".
    fs::create_symlink("/dev/full", path("full.bz2"));
    auto bz2 = vfs::make_archive_writer(wpath("full.bz2"));
    EXPECT_TRUE(bz2->add_file(L"image.bin", wpath("src/image.bin")));
    EXPECT_FALSE(bz2->finish());
    EXPECT_TRUE(fs::exists(path("full.bz2.tar")));

    // Adding after finish is refused.
    auto done = vfs::make_archive_writer(wpath("done.zip"));
    EXPECT_TRUE(done->finish());
    EXPECT_FALSE(done->add_file(L"readme.txt", wpath("src/readme.txt")));
}

TEST_F(archive_writers_test, memory_writer_appends_one_bzip2_stream)
{
    // No entries: a valid bzip2 stream of an empty tar archive.
    std::vector<std::uint8_t> empty;
    {
        auto writer = vfs::make_mem_writer(empty);
        EXPECT_TRUE(writer->finish());
    }
    vfs::archive_entries_t entries{{L"stale", "x"}};
    ASSERT_TRUE(vfs::read_tar_bz2_bytes(std::string(empty.begin(), empty.end()), entries));
    EXPECT_TRUE(entries.empty());
    write_file(path("empty.tar.bz2"), std::string(empty.begin(), empty.end()));
    EXPECT_EQ(run("tar -tjf " + path("empty.tar.bz2")), 0);

    // Entries are appended after what the packet already holds, in pieces of at most
    // 2048 bytes.
    std::vector<std::uint8_t> packet{0xAA, 0xBB};
    std::size_t largest_piece = 0;
    auto writer = vfs::make_mem_writer([&](const std::uint8_t* data, std::size_t length) {
        largest_piece = std::max(largest_piece, length);
        packet.insert(packet.end(), data, data + length);
    });
    EXPECT_TRUE(writer->add_file(L"a.txt", L"a"));
    EXPECT_TRUE(writer->add_file(L"font_msg.json", L"{\"text\":\"\u00FC\U0001F600\"}"));
    EXPECT_TRUE(writer->add_data(L"image.bin", big_));
    EXPECT_TRUE(packet.size() == 2u);
    EXPECT_TRUE(writer->finish());
    writer.reset();
    EXPECT_LE(largest_piece, 2048u);
    ASSERT_GT(packet.size(), 2u);
    EXPECT_EQ(packet[0], 0xAA);
    EXPECT_EQ(packet[1], 0xBB);
    const std::string stream(packet.begin() + 2, packet.end());
    EXPECT_EQ(stream.substr(0, 4), "BZh2"); // block size 200 kB

    ASSERT_TRUE(vfs::read_tar_bz2_bytes(stream, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], vfs::archive_entry_t(L"a.txt", "a")); // one letter, one byte
    EXPECT_EQ(entries[1].second, "{\"text\":\"\xC3\xBC\xF0\x9F\x98\x80\"}");
    EXPECT_TRUE(entries[2].second == big_);
    write_file(path("packet.tar.bz2"), stream);
    std::string listing;
    EXPECT_EQ(run("tar -tjf " + path("packet.tar.bz2"), &listing), 0);
    EXPECT_EQ(listing, "a.txt\nfont_msg.json\nimage.bin\n");
}
