#pragma once
// File dialogs that answer as a test tells them: the chosen path (an empty answer cancels)
// for every file dialog, and a record of what each was asked ("<default file>|<filter>").
//
//   auto dialogs = std::make_shared<test::answering_file_dialogs_t>();
//   test::installed_t installed(vfs::set_file_dialogs, dialogs);
//   dialogs->answer = L"/tmp/x/report.html";
#include <deque>
#include <string>
#include <vector>

#include "shell/folders.hpp"

namespace test {

struct answering_file_dialogs_t : vfs::file_dialogs_t {
    bool show_file_dialog(bool, const std::wstring&, const std::wstring&, const std::wstring& default_file,
                          const std::wstring& filter, std::wstring& chosen) override
    {
        asked.push_back(default_file + L"|" + filter);
        if (answer.empty())
            return false;
        chosen = answer;
        return true;
    }
    bool show_folder_dialog(const std::wstring&, const std::wstring&, std::wstring&) override { return false; }

    std::wstring answer;
    std::vector<std::wstring> asked;
};

// File dialogs that give the queued answers in turn, one per dialog (an empty answer, or none
// left, cancels).
struct scripted_file_dialogs_t : vfs::file_dialogs_t {
    bool show_file_dialog(bool, const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                          std::wstring& chosen) override
    {
        if (answers.empty())
            return false;
        chosen = answers.front();
        answers.pop_front();
        return !chosen.empty();
    }
    bool show_folder_dialog(const std::wstring&, const std::wstring&, std::wstring&) override { return false; }

    std::deque<std::wstring> answers;
};

} // namespace test
