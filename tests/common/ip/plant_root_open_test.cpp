// The family plants of tests/data/plants opened with the program's device types and the upgrade
// that runs after every load, their root's type key damaged. The root's type decides which pads
// the upgrade rebuilds: a root read as any other type than its plant's root type would lose the
// root's pads and, with them, the addresses and links of the devices below. So a root of another
// type (another root's key, a device's key) is refused naming the key found, the key expected and
// the file, which is left as it is; a root without a key opens as the intact plant does, with
// every vertex and edge. The XML and text forms, and the stream form of backups, alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addressing/allocation.hpp"
#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/document_upgrade.hpp"
#include "gui/headless_factory.hpp"

namespace plant_root_open_test {

std::string reference(const std::string& file)
{
    return test::read_bytes(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + file);
}

std::string replace_once(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "not unique: " << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The root's key piece of a plant file (the only "devroot" these files hold) with another key.
std::string root_key_piece(bool text, const std::string& key)
{
    return text ? " " + std::to_string(key.size()) + " " + key + " " : "<type_name_>" + key + "<";
}

// What an open gives: the counts of the plant and the bytes a save of it writes (the path the
// file stores kept), or the message shown.
struct opened_t {
    bool loaded = false;
    std::size_t vertices = 0;
    std::size_t edges = 0;
    std::string saved;
    std::wstring message;
};

class plant_root_open : public ::testing::Test, public ip_test::layers_t {
protected:
    // The upgrade allocates the addresses below the pads it rebuilds, as in the program.
    plant_root_open() { plant::addresses::install_address_allocation(); }

    opened_t saved_form(std::unique_ptr<doc::document_t> document, const std::string& file,
                        const std::string& extension)
    {
        opened_t result;
        result.loaded = true;
        result.vertices = document->plant_.num_vertices();
        result.edges = document->plant_.num_edges();
        document->file_ = from_utf8("/plants/" + file);
        doc::save_document_file(*document, from_utf8(folder.path("saved" + extension)));
        result.saved = test::read_bytes(folder.path("saved" + extension));
        return result;
    }

    opened_t open(const std::string& file, const std::string& name, const std::string& bytes)
    {
        test::write_bytes(folder.path(name), bytes);
        const std::size_t shown = env.messages().size();
        std::unique_ptr<doc::document_t> document = doc::open_document_file(from_utf8(folder.path(name)));
        if (!document) {
            opened_t result;
            EXPECT_EQ(env.messages().size(), shown + 1);
            if (env.messages().size() > shown)
                result.message = env.messages().back().text;
            return result;
        }
        EXPECT_EQ(env.messages().size(), shown) << "a box at an open that succeeded";
        return saved_form(std::move(document), file, name.substr(name.rfind('.')));
    }

    // The stream form of the intact plant, its root's key replaced, read back as a backup is.
    opened_t restore(const std::string& file, const std::string& key, std::string& failure)
    {
        std::unique_ptr<doc::document_t> document = doc::open_document_file(from_utf8(folder.path("intact.txt")));
        if (!document)
            return {};
        const std::string stream = to_utf8(from_utf16le(doc::save_document_to_bytes(*document)));
        const std::string damaged = replace_once(stream, root_key_piece(true, "devroot"), root_key_piece(true, key));
        try {
            return saved_form(doc::load_document_from_bytes(to_utf16le(from_utf8(damaged))), file, ".txt");
        } catch (const std::exception& e) {
            failure = e.what();
            return {};
        }
    }

    test::restore_t<doc::upgrade_services_t> upgrade{doc::upgrade_services()};
    gui::headless::environment_t env;
    test::temp_folder_t folder;
};

TEST_F(plant_root_open, a_root_is_of_its_plants_root_type_or_the_file_is_refused)
{
    const char* const files[] = {
        "gsm.quor-zefra",
        "gsm.txt",
        "blocks.quor-zefra",
        "blocks.txt",
        "users.quor-zefra",
        "users.txt",
        "receivers_plim.quor-zefra",
        "receivers_plim.txt",
        "modular_plim.quor-zefra",
        "modular_plim.txt",
    };
    // Empty: no key stored (read as the root type); the others: another root's key (the head of a
    // template), and the keys of devices that are never a plant's root.
    const char* const keys[] = {"", "template", "block_plim", "text-note"};
    for (const char* file_name : files) {
        const std::string file = file_name;
        const std::string extension = file.substr(file.rfind('.'));
        const bool text = extension == ".txt";
        const opened_t intact = open(file, "intact" + extension, reference(file));
        ASSERT_TRUE(intact.loaded) << file << ": " << to_utf8(intact.message);
        std::wstring kind;
        {
            auto document = doc::open_document_file(from_utf8(folder.path("intact" + extension)));
            ASSERT_TRUE(document);
            kind = document->get_system_title();
        }
        for (const std::string key : keys) {
            SCOPED_TRACE(file + " with the root key \"" + key + "\"");
            const std::string name = "damaged" + extension;
            const std::string damaged =
                replace_once(reference(file), root_key_piece(text, "devroot"), root_key_piece(text, key));
            const opened_t opened = open(file, name, damaged);
            std::string backup_failure;
            const opened_t restored = text ? restore(file, key, backup_failure) : opened_t{};
            if (key.empty()) {
                ASSERT_TRUE(opened.loaded) << to_utf8(opened.message);
                EXPECT_EQ(opened.vertices, intact.vertices);
                EXPECT_EQ(opened.edges, intact.edges);
                EXPECT_EQ(opened.saved, intact.saved);
                if (text) {
                    ASSERT_TRUE(restored.loaded) << backup_failure;
                    EXPECT_EQ(restored.vertices, intact.vertices);
                    EXPECT_EQ(restored.edges, intact.edges);
                    EXPECT_EQ(restored.saved, intact.saved);
                }
                continue;
            }
            const std::string reason = "The root of the plant is of the type \"" + key +
                                       "\"; the root of a plant of the kind \"" + to_utf8(kind) +
                                       "\" is of the type \"devroot\".";
            EXPECT_FALSE(opened.loaded) << opened.vertices << " vertices, " << opened.edges << " edges";
            EXPECT_EQ(opened.message,
                      L"Cannot load file " + from_utf8(folder.path(name)) + L".\n" + from_utf8(reason));
            EXPECT_EQ(test::read_bytes(folder.path(name)), damaged) << "the refused file was changed";
            if (text) {
                EXPECT_FALSE(restored.loaded) << restored.vertices << " vertices, " << restored.edges << " edges";
                EXPECT_EQ(backup_failure, reason);
            }
        }
    }
}

} // namespace plant_root_open_test
