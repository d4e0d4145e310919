// Every reference plant of tests/data/plants opens through the main window as the user opens
// it (File > Open: the load, the upgrade and the checks that follow it) without a message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "main_window_fixture.hpp"

namespace {

class wx_reference_plants : public wxtest::main_window_test {};

TEST_F(wx_reference_plants, every_reference_plant_opens_without_a_message)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(LZ_SOURCE_DIR) / "tests/data/plants"))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 20u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        wxtest::clear_messages();
        EXPECT_TRUE(window_->open_file(from_utf8(file.string())));
        wxtest::run_for(20);
        // The user records' plant keeps devices outside the tree on purpose: the notice that
        // names them is the only message it may give.
        const bool loose = file.stem() == "users";
        for (const wxtest::message_t& message : wxtest::messages())
            if (!loose || message.text.find(L"They are kept, and saved as they are.") == std::wstring::npos)
                ADD_FAILURE() << file.filename().string() << ": " << to_utf8(message.text);
        window_->set_document(nullptr);
    }
    wxtest::clear_messages();
}

} // namespace
