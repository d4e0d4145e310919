#pragma once
// Main-window tests without a display: the headless window makers, a frame that records its
// menu bar, tool bar, status bar and accelerators (the headless frame has none), a file
// dialog that answers from a script, fresh per-user folders and the plant-file services.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "gui/dialog.hpp"
#include "gui/headless_factory.hpp"
#include "gui/menus.hpp"
#include "shell/config.hpp"
#include "shell/document_commands.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"
#include "user_folders_fixture.hpp"

namespace shell_test {

class recording_frame_t;

class recording_menu_t : public gui::menu_item_t {
public:
    recording_menu_t(gui::headless::window_t* frame, std::wstring title) : frame_(frame), title_(std::move(title)) {}
    ~recording_menu_t() override { clear(); }

    struct item_t {
        std::wstring label;
        std::wstring image;
        int id = 0;
        recording_menu_t* submenu = nullptr;
    };

    void clear() override
    {
        for (const item_t& item : items_)
            if (item.id)
                frame_->remove_handler(item.id);
        items_.clear();
        submenus_.clear();
    }
    int add_item(const std::wstring& label, gui::callback_t action, const std::wstring& image) override
    {
        const int id = frame_->add_handler(std::move(action));
        items_.push_back(item_t{label, image, id, nullptr});
        return id;
    }
    gui::menu_item_t* add_submenu(const std::wstring& label, const std::wstring& image) override
    {
        submenus_.push_back(std::make_unique<recording_menu_t>(frame_, label));
        items_.push_back(item_t{label, image, 0, submenus_.back().get()});
        return submenus_.back().get();
    }

    const std::wstring& title() const { return title_; }
    const std::vector<item_t>& items() const { return items_; }
    std::vector<std::wstring> labels() const
    {
        std::vector<std::wstring> out;
        for (const item_t& item : items_)
            out.push_back(item.label);
        return out;
    }
    recording_menu_t* submenu(const std::wstring& label) const
    {
        for (const item_t& item : items_)
            if (item.label == label)
                return item.submenu;
        return nullptr;
    }
    int id_of(const std::wstring& label) const
    {
        for (const item_t& item : items_)
            if (item.label == label)
                return item.id;
        return 0;
    }

private:
    gui::headless::window_t* frame_;
    std::wstring title_;
    std::vector<item_t> items_;
    std::vector<std::unique_ptr<recording_menu_t>> submenus_;
};

class recording_menu_bar_t : public gui::menu_bar_t {
public:
    explicit recording_menu_bar_t(gui::headless::window_t* frame) : frame_(frame) {}
    gui::menu_item_t* add_menu(const std::wstring& title) override
    {
        menus_.push_back(std::make_unique<recording_menu_t>(frame_, title));
        return menus_.back().get();
    }
    recording_menu_t* menu(const std::wstring& title) const
    {
        for (const auto& m : menus_)
            if (m->title() == title)
                return m.get();
        return nullptr;
    }
    std::vector<std::wstring> titles() const
    {
        std::vector<std::wstring> out;
        for (const auto& m : menus_)
            out.push_back(m->title());
        return out;
    }

private:
    gui::headless::window_t* frame_;
    std::vector<std::unique_ptr<recording_menu_t>> menus_;
};

class recording_tool_bar_t : public gui::tool_bar_t {
public:
    struct tool_t {
        int id;
        std::wstring label;
        std::wstring image;
        std::wstring tooltip;
    };
    int get_tool_count() override { return static_cast<int>(tools.size()); }
    void add_tool(int id, const std::wstring& label, const std::wstring& image, const std::wstring& tooltip) override
    {
        tools.push_back(tool_t{id, label, image, tooltip});
    }
    void add_separator() override { tools.push_back(tool_t{0, L"", L"", L""}); }
    gui::combo_t* add_combo(int, int) override { return nullptr; }
    gui::label_t* add_label(const std::wstring&) override { return nullptr; }
    void remove_tool(int) override {}
    void realize() override { ++realized; }

    std::vector<tool_t> tools;
    int realized = 0;
};

class recording_status_bar_t : public gui::status_bar_t {
public:
    void set_fields(int count, const int* w) override { widths.assign(w, w + count); }
    void set_text(const std::wstring& text, int field) override { texts[field] = text; }
    std::vector<int> widths;
    std::map<int, std::wstring> texts;
};

class recording_accelerator_t : public gui::accelerator_t {
public:
    struct entry_t {
        int modifier;
        int key;
        int id;
    };
    void add(int modifier, int key, int id) override { entries.push_back(entry_t{modifier, key, id}); }
    void apply() override { ++applied; }
    std::vector<entry_t> entries;
    int applied = 0;
};

class recording_frame_t : public gui::headless::window_t {
public:
    recording_frame_t() : window_t(gui::headless::window_kind_e::frame_e) {}
    gui::menu_bar_t* make_menu_bar() override { return menu_bar = new recording_menu_bar_t(this); }
    gui::tool_bar_t* make_tool_bar() override { return tool_bar = new recording_tool_bar_t; }
    gui::status_bar_t* make_status_bar() override { return status_bar = new recording_status_bar_t; }
    gui::accelerator_t* make_accelerator() override { return accelerator = new recording_accelerator_t; }

    // Owned by the main window.
    recording_menu_bar_t* menu_bar = nullptr;
    recording_tool_bar_t* tool_bar = nullptr;
    recording_status_bar_t* status_bar = nullptr;
    recording_accelerator_t* accelerator = nullptr;
};

// File dialogs answered from a script (an empty answer cancels); every call is recorded.
class scripted_file_dialogs_t : public vfs::file_dialogs_t {
public:
    struct call_t {
        bool open;
        std::wstring start_folder;
        std::wstring default_file;
        std::wstring filter;
    };
    bool show_file_dialog(bool open, const std::wstring&, const std::wstring& start_folder,
                          const std::wstring& default_file, const std::wstring& filter, std::wstring& chosen) override
    {
        calls.push_back(call_t{open, start_folder, default_file, filter});
        if (answers.empty() || answers.front().empty()) {
            if (!answers.empty())
                answers.pop_front();
            return false;
        }
        chosen = answers.front();
        answers.pop_front();
        return true;
    }
    bool show_folder_dialog(const std::wstring&, const std::wstring&, std::wstring&) override { return false; }

    std::deque<std::wstring> answers;
    std::vector<call_t> calls;
};

class main_window_fixture : public user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        cfg::get_config_store().reload();
        env_ = std::make_unique<gui::headless::environment_t>();
        env_->set_modal_timeout(std::chrono::milliseconds(2000));
        previous_maker_ = gui::set_frame_factory_maker([this](gui::widget_factory_t*) {
            frame_ = new recording_frame_t;
            return frame_;
        });
        dialogs_ = std::make_shared<scripted_file_dialogs_t>();
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
        gui::install_document_services();
        saved_test_prog_ = opt::test_prog.value;
        saved_device_plant_ = opt::device_plant.value;
        saved_panelsmith_ = opt::enable_panelsmith.value;
        saved_services_ = gui::main_window_services();
        saved_commands_ = gui::main_window_commands();
        gui::set_exit_code(0);
    }

    void TearDown() override
    {
        window_.reset();
        gui::main_window_services() = saved_services_;
        gui::main_window_commands() = saved_commands_;
        opt::test_prog.value = saved_test_prog_;
        opt::device_plant.value = saved_device_plant_;
        opt::enable_panelsmith.value = saved_panelsmith_;
        gui::set_callback_exception_reporter(gui::exception_reporter_t());
        vfs::set_file_dialogs(previous_dialogs_);
        gui::set_frame_factory_maker(previous_maker_);
        env_.reset();
        gui::set_exit_code(0);
        user_folders_fixture::TearDown();
    }

    gui::window_t& start(const std::wstring& file = std::wstring())
    {
        window_ = gui::application_t::get_instance().create_main_window(file);
        env_->pump();
        return *window_;
    }

    std::wstring temp_path(const std::string& name) const { return from_utf8(root_ + "/" + name); }
    std::vector<std::wstring> message_texts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env_->messages())
            texts.push_back(m.text);
        return texts;
    }
    // Runs the command of a menu entry as the user would pick it.
    bool pick(const std::wstring& menu, const std::wstring& label)
    {
        const gui::window_t::entry_t* entry = window_->find_entry(menu, label);
        if (!entry || !entry->id)
            return false;
        return frame_->command(entry->id);
    }

    std::unique_ptr<gui::headless::environment_t> env_;
    recording_frame_t* frame_ = nullptr;
    std::shared_ptr<scripted_file_dialogs_t> dialogs_;
    std::unique_ptr<gui::window_t> window_;

private:
    gui::frame_factory_maker_t previous_maker_;
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
    std::wstring saved_test_prog_;
    std::wstring saved_device_plant_;
    bool saved_panelsmith_ = false;
    gui::main_window_services_t saved_services_;
    gui::window_commands_t saved_commands_ = gui::main_window_commands();
};

} // namespace shell_test
