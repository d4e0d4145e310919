#pragma once
// Package tests: the per-user folders and the skin folder in a fresh temporary folder, the
// headless environment recording message boxes, and helpers writing files and zip archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "gui/headless_factory.hpp"
#include "panels/resource_packages.hpp"
#include "shell/archive_writers.hpp"
#include "shell/folders.hpp"
#include "support/restore.hpp"

namespace package_test {

using entries_t = std::vector<std::pair<std::wstring, std::string>>;

class package_fixture : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        skin_ = root_ + "/skins";
        std::filesystem::create_directories(skin_);
        previous_skin_ = resources::set_skin_folder(from_utf8(skin_));
    }
    void TearDown() override
    {
        resources::set_skin_folder(previous_skin_);
        user_folders_fixture::TearDown();
    }

    std::string common() const { return to_utf8(vfs::get_common_config_folder()); }
    std::string user_resources() const { return common() + "/resources"; }

    // A file below `folder` ("de/default.txt"), with its folders.
    static void put(const std::string& folder, const std::string& relative, const std::string& bytes)
    {
        shell_test::write_bytes(folder + "/" + relative, bytes);
    }
    static std::string get(const std::string& path) { return shell_test::read_bytes(path); }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    // A zip archive at `path` holding the entries, names as given.
    void make_zip(const std::string& path, const entries_t& entries)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        vfs::file_system_write_zip_t writer(from_utf8(path));
        int i = 0;
        for (const auto& [name, bytes] : entries) {
            const std::string source = root_ + "/zip-source-" + std::to_string(i++);
            shell_test::write_bytes(source, bytes);
            ASSERT_TRUE(writer.add_file(name, from_utf8(source)));
        }
        ASSERT_TRUE(writer.finish());
    }

    std::vector<std::wstring> message_texts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& message : env_.messages())
            texts.push_back(message.text);
        return texts;
    }

    gui::headless::environment_t env_;
    std::string skin_;
    std::wstring previous_skin_;
};

} // namespace package_test
