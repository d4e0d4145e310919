// Files opened on the user's word: regular files only, never a wait, a size cap.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/input_file.hpp"
#include "file_test_util.hpp"

namespace {

TEST(input_file, only_regular_files_within_the_cap_are_read)
{
    test::temp_folder_t folder;
    test::write_bytes(folder.path("eight"), "12345678");
    test::write_bytes(folder.path("nine"), "123456789");
    ASSERT_EQ(::mkfifo(folder.path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", folder.path("zero").c_str()), 0);
    ASSERT_EQ(::symlink(folder.path("eight").c_str(), folder.path("link").c_str()), 0);
    std::filesystem::create_directory(folder.path("folder"));
    using links_e = stdext::input_file_t::links_e;
    const struct {
        const char* name;
        links_e links;
        const char* error;  // empty: read
    } cases[] = {
        {"eight", links_e::follow_e, ""},
        {"link", links_e::follow_e, ""},
        {"link", links_e::refuse_e, "Too many levels of symbolic links"},
        {"nine", links_e::follow_e, "larger than 8 bytes"},
        {"fifo", links_e::follow_e, "not a regular file"},
        {"zero", links_e::follow_e, "not a regular file"},
        {"folder", links_e::follow_e, "not a regular file"},
        {"missing", links_e::follow_e, "No such file or directory"},
    };
    for (const auto& c : cases) {
        stdext::input_file_t file(folder.path(c.name), 8, c.links);
        EXPECT_EQ(file.error(), c.error) << c.name;
        EXPECT_EQ(static_cast<bool>(file), *c.error == '\0') << c.name;
        std::string bytes = "old";
        EXPECT_EQ(file.read_all(bytes), *c.error == '\0') << c.name;
        EXPECT_EQ(bytes, *c.error ? "" : "12345678") << c.name;
    }
    std::string bytes, error;
    EXPECT_FALSE(stdext::read_input_file(folder.path("zero"), std::uint64_t(1) << 30, bytes, &error));
    EXPECT_EQ(error, "not a regular file");
    test::write_bytes(folder.path("big"), std::string(2049, 'x'));
    EXPECT_FALSE(stdext::read_input_file(folder.path("big"), 2048, bytes, &error));
    EXPECT_EQ(error, "larger than 2 KiB");
}

// A file that grows between the open and the read is refused, not read past its measure.
TEST(input_file, a_file_that_changed_while_read_is_refused)
{
    test::temp_folder_t folder;
    test::write_bytes(folder.path("plant"), "1234");
    stdext::input_file_t file(folder.path("plant"), 100);
    ASSERT_TRUE(file);
    test::write_bytes(folder.path("plant"), "123456");
    std::string bytes;
    EXPECT_FALSE(file.read_all(bytes));
    EXPECT_EQ(file.error(), "the file changed while it was read");
}

// The stream reads from the start with the locale given, and owns the descriptor.
TEST(input_file, the_streams_read_the_file)
{
    test::temp_folder_t folder;
    test::write_bytes(folder.path("text"), "line 1\nline 2\n");
    stdext::input_file_t file(folder.path("text"), 100);
    char head[4] = {};
    EXPECT_EQ(file.read_at(5, head, 4), 4u);
    EXPECT_EQ(std::string(head, 4), "1\nli");
    std::unique_ptr<std::istream> in = file.release_stream();
    ASSERT_TRUE(in);
    EXPECT_FALSE(file);
    std::string line;
    std::getline(*in, line);
    EXPECT_EQ(line, "line 1");
    std::getline(*in, line);
    EXPECT_EQ(line, "line 2");
}

} // namespace
