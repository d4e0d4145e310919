// The configuration dialog: what it shows, what OK stores, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialog_test_support.hpp"
#include "shell/dialog_config.hpp"
#include "shell/dialog_password.hpp"
#include "shell/encryption.hpp"

namespace {

using gui::headless::widget_kind_e;
using gui::headless::window_t;

class dialog_config_test : public shell_test::dialog_fixture {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        locale_ = root_ + "/locale";
        for (const char* name : {"it", "de", "CVS"}) {
            std::filesystem::create_directories(locale_ + "/" + name);
            std::ofstream(locale_ + "/" + name + "/default.mo") << "catalogue";
        }
        std::filesystem::create_directories(locale_ + "/fr"); // no catalogue: not offered
        previous_lister_ = gui::set_serial_port_lister([] {
            return std::vector<gui::serial_port_entry_t>{{L"/dev/ttyUSB0", L"USB adapter 0"},
                                                         {L"/dev/ttyUSB1", L"USB adapter 1"}};
        });
    }
    void TearDown() override {
        gui::set_serial_port_lister(previous_lister_);
        dialog_fixture::TearDown();
    }

    // Runs the dialog with `script` playing the user; returns the modal result.
    int run(std::function<void(window_t&)> script) {
        env_->on_modal(std::move(script));
        gui::dialog_config_t dialog(nullptr, from_utf8(locale_));
        return dialog.show_modal();
    }

    static gui::headless::fake_checkbox_widget_t& checkbox_after(window_t& w, const std::wstring& label) {
        return dynamic_cast<gui::headless::fake_checkbox_widget_t&>(
            w.after(label, widget_kind_e::checkbox_e));
    }

    std::string locale_;
    gui::serial_port_lister_t previous_lister_;
};

TEST_F(dialog_config_test, shows_the_stored_values_but_never_the_password) {
    prepare_config([](cfg::config_data_t& c) {
        c.language = L"it";
        c.port = L"/dev/ttyUSB1";
        c.size = 1;
        c.font_size = 2;
        c.legacy_dusko = true;
        c.smart_update = false;
        c.password = vfs::encrypt_text(L"secret");
    });
    const int result = run([](window_t& w) {
        auto& language = w.combo_after(L"Language");
        EXPECT_EQ(language.entry_texts().size(), 3u) << "CVS and folders without default.mo are left out";
        EXPECT_EQ(language.entry_texts().front(), L"English") << "the program's own language first";
        EXPECT_EQ(language.get_selected_index(), 2); // then "de", "it" sorted by folder name
        auto& port = w.combo_after(L"Serial port");
        EXPECT_EQ(port.entry_texts(), (std::vector<std::wstring>{L"USB adapter 0", L"USB adapter 1"}));
        EXPECT_EQ(port.get_text(), L"USB adapter 1");
        EXPECT_EQ(w.combo_after(L"Icon size").get_text(), L"Medium");
        EXPECT_EQ(w.combo_after(L"Text size").get_text(), L"Large");
        EXPECT_EQ(w.combo_after(L"Plant has old Dusko").get_text(), L"There are SN smaller 491104");
        EXPECT_FALSE(checkbox_after(w, L"Show optional messages").is_checked());
        EXPECT_FALSE(checkbox_after(w, L"Use smart handling of '!'").is_checked());
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(w.edit_at(i).is_password());
            EXPECT_EQ(w.edit_at(i).text(), L"") << "a stored password is never shown";
        }
        EXPECT_TRUE(w.button(L"Ok").click());
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(writes_.load(), 0) << "OK without a change writes nothing";
    EXPECT_EQ(config().password, vfs::encrypt_text(L"secret")) << "empty fields keep the password";
}

TEST_F(dialog_config_test, ok_stores_every_edited_field_into_the_configuration_file) {
    prepare_config([](cfg::config_data_t& c) {
        c.language = L"it";
        c.disabled_msgs = {L"cvs-import", L"plate_users_disabled"};
    });
    const int result = run([this](window_t& w) {
        EXPECT_TRUE(w.combo_after(L"Language").pick(1));
        EXPECT_TRUE(w.combo_after(L"Serial port").pick(L"USB adapter 0"));
        EXPECT_TRUE(w.combo_after(L"Icon size").pick(L"Large"));
        EXPECT_TRUE(w.combo_after(L"Text size").pick(L"Medium"));
        EXPECT_TRUE(w.combo_after(L"Plant has old Dusko").pick(L"There are SN smaller 491104"));
        EXPECT_TRUE(checkbox_after(w, L"Show optional messages").toggle());
        EXPECT_TRUE(checkbox_after(w, L"Use smart handling of '!'").set_by_user(false));
        EXPECT_TRUE(w.edit_at(0).type(L"pa\U0001F511ss"));
        EXPECT_TRUE(w.edit_at(1).type(L"pa\U0001F511ss"));
        EXPECT_TRUE(w.button(L"Ok").click());
        EXPECT_TRUE(message_texts().empty());
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(writes_.load(), 1) << "one handle, one write";
    const cfg::config_data_t stored = config_on_disk();
    EXPECT_EQ(stored.language, L"de");
    EXPECT_EQ(stored.port, L"/dev/ttyUSB0");
    EXPECT_EQ(stored.size, 2);
    EXPECT_EQ(stored.font_size, 1);
    EXPECT_TRUE(stored.legacy_dusko);
    EXPECT_FALSE(stored.smart_update);
    EXPECT_TRUE(stored.disabled_msgs.empty());
    EXPECT_EQ(stored.password, vfs::encrypt_text(L"pa\U0001F511ss"));
    EXPECT_EQ(vfs::decrypt_text(stored.password), L"pa\U0001F511ss");
}

TEST_F(dialog_config_test, values_not_offered_are_kept_and_unticked_messages_stay_suppressed) {
    prepare_config([](cfg::config_data_t& c) {
        c.language = L"fr";     // its folder holds no catalogue
        c.port = L"/dev/ttyS7"; // not present now
        c.disabled_msgs = {L"cvs-import"};
    });
    EXPECT_EQ(run([](window_t& w) {
                  EXPECT_EQ(w.combo_after(L"Language").get_selected_index(), -1);
                  auto& port = w.combo_after(L"Serial port");
                  EXPECT_EQ(port.entry_texts(), (std::vector<std::wstring>{L"/dev/ttyS7 (not connected)", L"USB adapter 0",
                                                                          L"USB adapter 1"}))
                      << "the configured port is shown, marked as absent";
                  EXPECT_EQ(port.get_text(), L"/dev/ttyS7 (not connected)");
                  EXPECT_TRUE(w.combo_after(L"Text size").pick(L"Large"));
                  EXPECT_TRUE(w.button(L"Ok").click());
              }),
              1);
    const cfg::config_data_t stored = config_on_disk();
    EXPECT_EQ(stored.language, L"fr");
    EXPECT_EQ(stored.port, L"/dev/ttyS7");
    EXPECT_EQ(stored.font_size, 2);
    EXPECT_EQ(stored.disabled_msgs, (std::vector<std::wstring>{L"cvs-import"}));
}

TEST_F(dialog_config_test, refused_entries_keep_the_dialog_open_and_store_nothing) {
    struct case_t {
        const char* name;
        int stored_size; // 7: no entry of the size table
        const wchar_t* password;
        const wchar_t* confirmation;
        const wchar_t* message;
    } cases[] = {
        {"mismatch", 0, L"one", L"onE", L"password value mismatch"},
        {"only the password", 0, L"one", L"", L"password value mismatch"},
        {"empty icon size", 7, L"", L"", L"Select one item from the drop-down menu"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        prepare_config([&](cfg::config_data_t& d) {
            d = cfg::config_data_t();
            d.size = c.stored_size;
        });
        env_->clear_messages();
        const int result = run([&](window_t& w) {
            EXPECT_TRUE(w.combo_after(L"Language").pick(0));
            EXPECT_TRUE(w.combo_after(L"Serial port").pick(0));
            EXPECT_TRUE(w.edit_at(0).type(c.password));
            EXPECT_TRUE(w.edit_at(1).type(c.confirmation));
            EXPECT_TRUE(w.button(L"Ok").click());
            EXPECT_EQ(message_texts(), std::vector<std::wstring>{c.message});
            EXPECT_FALSE(w.is_ended()) << "the dialog stays open";
            EXPECT_TRUE(w.button(L"Cancel").click());
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(writes_.load(), 0);
        EXPECT_EQ(config(), [&] {
            cfg::config_data_t d;
            d.size = c.stored_size;
            return d;
        }()) << "nothing was stored";
    }
}

TEST_F(dialog_config_test, corrected_entry_is_accepted_after_a_refusal) {
    prepare_config([](cfg::config_data_t& c) { c.size = 7; });
    EXPECT_EQ(run([this](window_t& w) {
                  w.edit_at(0).type(L"new");
                  w.edit_at(1).type(L"New");
                  w.button(L"Ok").click();
                  w.button(L"Ok").click(); // the icon size is still empty too
                  EXPECT_EQ(message_texts().size(), 2u);
                  w.edit_at(1).type(L"new");
                  w.button(L"Ok").click();
                  EXPECT_EQ(message_texts().back(), L"Select one item from the drop-down menu");
                  w.combo_after(L"Icon size").pick(L"Small");
                  w.button(L"Ok").click();
              }),
              1);
    EXPECT_EQ(config_on_disk().password, vfs::encrypt_text(L"new"));
    EXPECT_EQ(config_on_disk().size, 0);
}

TEST_F(dialog_config_test, cancel_after_editing_writes_nothing) {
    prepare_config([](cfg::config_data_t& c) { c.password = vfs::encrypt_text(L"keep"); });
    const cfg::config_data_t before = config();
    EXPECT_EQ(run([](window_t& w) {
                  w.combo_after(L"Language").pick(0);
                  w.combo_after(L"Icon size").pick(L"Large");
                  checkbox_after(w, L"Show optional messages").toggle();
                  w.edit_at(0).type(L"x");
                  w.edit_at(1).type(L"x");
                  w.button(L"Cancel").click();
              }),
              0);
    EXPECT_EQ(writes_.load(), 0);
    EXPECT_EQ(config(), before);
}

TEST_F(dialog_config_test, the_remove_box_clears_the_start_up_password) {
    prepare_config([](cfg::config_data_t& c) { c.password = vfs::encrypt_text(L"old"); });
    EXPECT_EQ(run([](window_t& w) {
                  auto& remove = w.checkbox(L"Remove the start-up password");
                  EXPECT_TRUE(remove.enabled());
                  w.edit_at(0).type(L"typed");
                  EXPECT_TRUE(remove.toggle());
                  EXPECT_FALSE(w.edit_at(0).enabled());
                  EXPECT_EQ(w.edit_at(0).text(), L"");
                  w.button(L"Ok").click();
              }),
              1);
    EXPECT_EQ(config_on_disk().password, L"");
    EXPECT_TRUE(gui::check_startup_password()) << "no password: no dialog at start-up";
    EXPECT_EQ(env_->pending_scripts(), 0u);

    // Without a stored password there is nothing to remove.
    EXPECT_EQ(run([](window_t& w) {
                  EXPECT_FALSE(w.checkbox(L"Remove the start-up password").enabled());
                  w.button(L"Cancel").click();
              }),
              0);
}

TEST_F(dialog_config_test, without_translations_or_port_service_english_is_offered_and_no_port) {
    gui::set_serial_port_lister(nullptr);
    std::filesystem::remove_all(locale_);
    prepare_config([](cfg::config_data_t& c) { c.language = L"it"; });
    EXPECT_EQ(run([](window_t& w) {
                  EXPECT_EQ(w.combo_after(L"Language").entry_texts(), std::vector<std::wstring>{L"English"});
                  EXPECT_EQ(w.combo_after(L"Language").get_selected_index(), -1);
                  EXPECT_TRUE(w.combo_after(L"Serial port").entry_texts().empty());
                  w.button(L"Ok").click();
              }),
              1);
    EXPECT_EQ(config().language, L"it");
}

TEST_F(dialog_config_test, a_port_path_may_be_typed_and_the_configured_one_is_always_shown) {
    auto previous_probe = gui::set_serial_port_probe([](const std::wstring& port) { return port == L"/dev/pts/7"; });
    struct case_t {
        const char* name;
        std::wstring stored;
        std::wstring first_entry; // empty: the lister's ports only
        std::function<void(gui::headless::fake_combo_t&)> user;
        std::wstring kept;
    } cases[] = {
        {"a pty typed by hand", L"/dev/ttyUSB1", L"", [](auto& port) { EXPECT_TRUE(port.type(L" /dev/pts/7\n")); },
         L"/dev/pts/7"},
        {"a configured pty present now", L"/dev/pts/7", L"/dev/pts/7", [](auto&) {}, L"/dev/pts/7"},
        {"a configured port gone", L"/dev/ttyACM3", L"/dev/ttyACM3 (not connected)", [](auto&) {}, L"/dev/ttyACM3"},
        {"a listed port picked instead", L"/dev/pts/7", L"/dev/pts/7", [](auto& port) { port.pick(2); },
         L"/dev/ttyUSB1"},
        {"the friendly name typed", L"", L"", [](auto& port) { port.type(L"USB adapter 0"); }, L"/dev/ttyUSB0"},
        {"an emptied field keeps the port", L"/dev/ttyUSB1", L"", [](auto& port) { port.type(L"  "); },
         L"/dev/ttyUSB1"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        prepare_config([&](cfg::config_data_t& d) {
            d = cfg::config_data_t();
            d.port = c.stored;
        });
        EXPECT_EQ(run([&](window_t& w) {
                      auto& port = w.combo_after(L"Serial port");
                      EXPECT_FALSE(port.read_only());
                      std::vector<std::wstring> entries{L"USB adapter 0", L"USB adapter 1"};
                      if (!c.first_entry.empty())
                          entries.insert(entries.begin(), c.first_entry);
                      EXPECT_EQ(port.entry_texts(), entries);
                      c.user(port);
                      EXPECT_TRUE(w.button(L"Ok").click());
                  }),
                  1);
        EXPECT_EQ(config_on_disk().port, c.kept);
    }
    gui::set_serial_port_probe(previous_probe);
}

} // namespace

// With no language configured (the default: the program's own texts) the Language list shows
// that language chosen, and OK leaves the setting as it was.
TEST_F(dialog_config_test, without_a_configured_language_the_programs_own_is_shown_chosen) {
    std::filesystem::remove_all(locale_);
    prepare_config([](cfg::config_data_t& c) { c.language.clear(); });
    EXPECT_EQ(run([](window_t& w) {
                  auto& language = w.combo_after(L"Language");
                  EXPECT_EQ(language.entry_texts(), std::vector<std::wstring>{L"English"});
                  EXPECT_EQ(language.get_selected_index(), 0);
                  EXPECT_EQ(language.get_text(), L"English");
                  w.button(L"Ok").click();
              }),
              1);
    EXPECT_EQ(config().language, L"") << "nothing configured stays so";
}
