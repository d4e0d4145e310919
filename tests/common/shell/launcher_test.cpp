// The interface-designer launcher: which installation runs, with which arguments, and the
// notice when none does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "dialog_test_support.hpp"
#include "shell/launcher.hpp"

namespace {

using gui::launch_result_e;
using gui::headless::window_t;

class launcher_test : public shell_test::dialog_fixture {
protected:
    // A fake tool: writes its arguments, one per line, to `<name>.out` beside it and exits
    // with `status`.
    std::wstring make_tool(const std::string& name, int status, unsigned mode = 0755) {
        const std::string path = root_ + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                            << path << ".out\"\n"
                            << "exit " << status << "\n";
        ::chmod(path.c_str(), mode);
        return from_utf8(path);
    }
    bool ran(const std::string& name) const { return std::filesystem::exists(root_ + "/" + name + ".out"); }
    std::string output(const std::string& name) const {
        return shell_test::read_bytes(root_ + "/" + name + ".out");
    }
    std::wstring absent(const std::string& name) const { return from_utf8(root_ + "/absent/" + name); }

    // Expects the missing-tool notice as the next modal dialog and closes it.
    void expect_notice() {
        env_->on_modal([](window_t& w) {
            EXPECT_NO_THROW(w.label(L"Panelsmith error"));
            EXPECT_NO_THROW(w.label(L"Panelsmith is missing. Please install the software."));
            EXPECT_TRUE(w.widgets_of(gui::headless::widget_kind_e::button_e).empty());
            EXPECT_EQ(w.dialog_kind(), 1) << "closed with its close box";
            EXPECT_TRUE(w.request_close());
        });
    }
};

TEST_F(launcher_test, arguments_reach_the_tool_verbatim_without_a_shell) {
    const std::wstring tool = make_tool("Panelsmith", 0);
    const std::vector<std::wstring> arguments = {
        L"plain", L"two words", L"'quoted' \"double\"", L"$(touch pwned); *", L"", L"Tür \U0001F511"};
    EXPECT_EQ(gui::launch_panelsmith({tool}, arguments), launch_result_e::ran_e);
    EXPECT_EQ(output("Panelsmith"),
              "plain\ntwo words\n'quoted' \"double\"\n$(touch pwned); *\n\nT\xC3\xBCr \xF0\x9F\x94\x91\n");
    EXPECT_FALSE(std::filesystem::exists(root_ + "/pwned"));
    EXPECT_TRUE(env_->windows().empty()) << "no notice after a successful run";
}

TEST_F(launcher_test, installations_are_tried_in_order) {
    struct case_t {
        const char* name;
        bool first_installed;
        int first_status;
        bool second_installed;
        int second_status;
        launch_result_e expected;
        bool first_runs;
        bool second_runs;
    } cases[] = {
        {"64-bit runs", true, 0, true, 0, launch_result_e::ran_e, true, false},
        {"only 32-bit installed", false, 0, true, 0, launch_result_e::ran_e, false, true},
        {"64-bit fails, 32-bit runs", true, 3, true, 0, launch_result_e::ran_e, true, true},
        {"both fail", true, 1, true, 2, launch_result_e::failed_e, true, true},
        {"neither installed", false, 0, false, 0, launch_result_e::missing_e, false, false},
    };
    int index = 0;
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = "x64-" + std::to_string(index);
        const std::string second = "x86-" + std::to_string(index);
        ++index;
        const std::wstring first_path = c.first_installed ? make_tool(first, c.first_status) : absent(first);
        const std::wstring second_path =
            c.second_installed ? make_tool(second, c.second_status) : absent(second);
        const std::size_t windows_before = env_->windows().size();
        if (c.expected != launch_result_e::ran_e)
            expect_notice();
        EXPECT_EQ(gui::launch_panelsmith({first_path, second_path}), c.expected);
        EXPECT_EQ(ran(first), c.first_runs);
        EXPECT_EQ(ran(second), c.second_runs);
        EXPECT_EQ(env_->pending_scripts(), 0u);
        EXPECT_EQ(env_->windows().size(), windows_before);
    }
}

TEST_F(launcher_test, a_file_that_cannot_be_executed_is_not_an_installation) {
    const std::wstring tool = make_tool("Panelsmith", 0, 0644);
    EXPECT_EQ(gui::run_installed_tool({tool, from_utf8(root_)}, {}), launch_result_e::missing_e);
    EXPECT_FALSE(ran("Panelsmith"));
}

TEST_F(launcher_test, option_and_fixed_places) {
    EXPECT_EQ(opt::enable_panelsmith.name(), "enable-panelsmith");
    EXPECT_FALSE(gui::panelsmith_enabled());
    const auto paths = gui::panelsmith_paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_NE(paths[0].find(L"Panelsmith-x64"), std::wstring::npos);
    EXPECT_NE(paths[1].find(L"Panelsmith-x86"), std::wstring::npos);
}

} // namespace
