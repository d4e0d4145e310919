// Safe replacement of files: which file is replaced (links), which targets are refused and
// why, temporaries left by killed writers, and the reason a failed write names.
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/safe_file.hpp"
#include "file_test_util.hpp"

namespace {

namespace fs = std::filesystem;
using stdext::file_replacement_t;

void replace(const std::string& path, const std::string& bytes)
{
    file_replacement_t file(path);
    ASSERT_TRUE(file.write(bytes.data(), bytes.size()));
    file.commit();
}

// The reason a replacement of `path` is refused with; empty when it is not.
std::string refusal(const std::string& path)
{
    try {
        file_replacement_t file(path);
        return std::string();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(safe_file, temporary_names_belong_to_one_target)
{
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {".plant.quor-zefra.0123456789ab.tmp", true},
        {".plant.quor-zefra.0123456789ab.tm", false},
        {".plant.quor-zefra.0123456789a.tmp", false},   // one digit short
        {".plant.quor-zefra.0123456789abc.tmp", false}, // one digit more
        {".plant.quor-zefra.0123456789AB.tmp", false},  // never written in upper case
        {".plant.quor-zefra.0123456789xb.tmp", false},
        {".other.quor-zefra.0123456789ab.tmp", false},
        {"plant.quor-zefra.0123456789ab.tmp", false},
        {".plant.quor-zefra.tmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stdext::is_temporary_name_of(c.name, "plant.quor-zefra"), c.temporary) << c.name;
}

TEST(safe_file, links_are_followed_to_the_file_they_name)
{
    test::temp_folder_t folder;
    fs::create_directory(folder.path("real"));
    test::write_bytes(folder.path("real/plant"), "old");
    fs::create_symlink("real/plant", folder.path("relative"));       // relative to the link's folder
    fs::create_symlink(folder.path("relative"), folder.path("chain")); // a link to a link
    fs::create_symlink("real/new-plant", folder.path("dangling"));   // target not there yet
    fs::create_symlink("loop-b", folder.path("loop-a"));
    fs::create_symlink("loop-a", folder.path("loop-b"));

    replace(folder.path("chain"), "through the chain");
    EXPECT_TRUE(fs::is_symlink(folder.path("chain")));
    EXPECT_TRUE(fs::is_symlink(folder.path("relative")));
    EXPECT_EQ(test::read_bytes(folder.path("real/plant")), "through the chain");

    replace(folder.path("dangling"), "created");
    EXPECT_TRUE(fs::is_symlink(folder.path("dangling")));
    EXPECT_EQ(test::read_bytes(folder.path("real/new-plant")), "created");

    EXPECT_EQ(refusal(folder.path("loop-a")), "cannot write " + folder.path("loop-a") + ": Too many levels of symbolic links");
    // Nothing else was left behind.
    EXPECT_EQ(names_in(folder.path("real")), (std::vector<std::string>{"new-plant", "plant"}));
}

TEST(safe_file, targets_that_may_not_be_replaced_are_refused_with_the_reason)
{
    test::temp_folder_t folder;
    test::write_bytes(folder.path("read-only"), "keep");
    fs::permissions(folder.path("read-only"), fs::perms(0444));
    fs::create_symlink("read-only", folder.path("link-to-read-only"));
    fs::create_directory(folder.path("folder"));
    ASSERT_EQ(::mkfifo(folder.path("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", folder.path("device"));

    const struct {
        const char* name;
        std::string reason;
    } cases[] = {
        {"read-only", "Permission denied"},
        {"link-to-read-only", "Permission denied"},
        {"folder", "Is a directory"},
        {"fifo", "not a regular file"},
        {"device", "not a regular file"},
    };
    for (const auto& c : cases) {
        const std::string reason = refusal(folder.path(c.name));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
    EXPECT_EQ(test::read_bytes(folder.path("read-only")), "keep");
    EXPECT_EQ(names_in(folder.folder()),
              (std::vector<std::string>{"device", "fifo", "folder", "link-to-read-only", "read-only"}));

    // A writable file keeps its permissions; a private one is made 0600.
    test::write_bytes(folder.path("shared"), "old");
    fs::permissions(folder.path("shared"), fs::perms(0640));
    replace(folder.path("shared"), "new");
    EXPECT_EQ(fs::status(folder.path("shared")).permissions(), fs::perms(0640));
    {
        file_replacement_t file(folder.path("shared"), file_replacement_t::mode_e::private_e);
        file.commit();
    }
    EXPECT_EQ(fs::status(folder.path("shared")).permissions(), fs::perms(0600));
}

TEST(safe_file, stale_temporaries_go_and_those_of_live_writers_stay)
{
    test::temp_folder_t folder;
    const std::string target = folder.path("plant");
    test::write_bytes(target, "old");
    // Writers killed while writing: their temporaries stay behind.
    for (int i = 0; i < 3; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            file_replacement_t file(target);
            file.write("partial", 7);
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // Another target's temporary and an unrelated hidden file are not touched.
    test::write_bytes(folder.path(".other.0123456789ab.tmp"), "x");
    test::write_bytes(folder.path(".plant.notes"), "x");
    // An empty one made a moment ago may belong to a writer that has not locked it yet.
    test::write_bytes(folder.path(".plant.00000000ffff.tmp"), "");
    // Each killed writer removed the temporary of the one before it.
    ASSERT_EQ(names_in(folder.folder()).size(), 5u);

    // A writer that is still at work keeps its temporary while another replaces the file.
    file_replacement_t live(target);
    live.write("live", 4);
    replace(target, "new");
    std::vector<std::string> expected{".other.0123456789ab.tmp", ".plant.00000000ffff.tmp", ".plant.notes",
                                      fs::path(live.temporary()).filename().string(), "plant"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(folder.folder()), expected);
    live.commit();
    EXPECT_EQ(test::read_bytes(target), "live");
    EXPECT_EQ(names_in(folder.folder()),
              (std::vector<std::string>{".other.0123456789ab.tmp", ".plant.00000000ffff.tmp", ".plant.notes", "plant"}));
}

TEST(safe_file, a_failed_or_abandoned_write_removes_its_temporary_and_names_the_reason)
{
    test::temp_folder_t folder;
    const std::string target = folder.path("plant");
    test::write_bytes(target, "old");
    {
        file_replacement_t abandoned(target);
        abandoned.write("half", 4);
    }
    EXPECT_EQ(names_in(folder.folder()), std::vector<std::string>{"plant"});

    // A write the system refuses (here the file size limit of the process) is named.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string reason;
        try {
            file_replacement_t file(target);
            const std::string block(3000, 'x');
            file.write(block.data(), block.size());
            file.write(block.data(), block.size());
            file.commit();
        } catch (const std::runtime_error& e) {
            reason = e.what();
        }
        ::_exit(reason == "cannot write " + target + ": File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::read_bytes(target), "old");
    EXPECT_EQ(names_in(folder.folder()), std::vector<std::string>{"plant"});
}

} // namespace
