// A small command-line demo of the plant core: builds the default plant of every registered
// plant type, saves it as a plant file, reads it back and prints what the graph holds.
//
//   plant_demo [folder]                the demo (folder: where the files go)
//   plant_demo --golden folder         writes the reference plant files of every plant type
//                                      (the files tests/data/plants holds)
//   plant_demo --check-golden folder   writes them again into a temporary folder and compares
//                                      them byte for byte with those in the folder; exit 1 when
//                                      one differs or is missing
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/serialization/extended_type_info_typeid.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/pad_value.hpp"
#include "core/plant.hpp"
#include "core/plant_types.hpp"
#include "core/view.hpp"

namespace {

namespace fs = std::filesystem;

// The file name stem of a document class's reference files: its export key without
// "document_" and "_t" ("document_sp_tarn_t" gives "sp_tarn").
std::string reference_stem(const doc::document_t& document)
{
    const auto& base = boost::serialization::singleton<
        boost::serialization::extended_type_info_typeid<doc::document_t>>::get_const_instance();
    const boost::serialization::extended_type_info* derived = base.get_derived_extended_type_info(document);
    std::string key = derived && derived->get_key() ? derived->get_key() : "";
    const std::string prefix = "document_";
    if (key.rfind(prefix, 0) == 0)
        key.erase(0, prefix.size());
    if (key.size() > 2 && key.compare(key.size() - 2, 2, "_t") == 0)
        key.erase(key.size() - 2);
    return key;
}

// The signature of the signed reference plant: the MD5 digest of nothing and two exchanges.
net::details::signature_t reference_signature()
{
    net::details::signature_t signature;
    const std::uint8_t digest[16] = {0xD4, 0x1D, 0x8C, 0xD9, 0x8F, 0x00, 0xB2, 0x04,
                                     0xE9, 0x80, 0x09, 0x98, 0xEC, 0xF8, 0x42, 0x7E};
    std::copy(std::begin(digest), std::end(digest), signature.md5.value);
    signature.packets = {L"0E0003000000028000-0E00080000000200", L"0A1-FF"};
    return signature;
}

// Writes the reference files of every plant type into the folder: the default plant of a new
// document, recording the path "/plants/<file name>", as XML (the type's extension) and as text
// (".txt"); the Plim plant a second time as "plim_signed" with a device signature pad on its
// root node. Returns the file names written.
std::vector<std::string> write_reference_files(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const doc::document_type_t& type : doc::document_types()) {
        if (!type.factory)
            continue;
        for (const bool sign : {false, true}) {
            for (const std::string& extension : {to_utf8(type.extension), std::string(".txt")}) {
                std::unique_ptr<doc::document_t> document(type.factory(false));
                if (!document)
                    continue;
                document->set_new_document(true);
                std::string stem = reference_stem(*document);
                if (sign) {
                    plant::vertex_handle_t root = plant::find_root_node(document->plant_);
                    if (stem != "plim" || !root)
                        continue;
                    plant::add_own_pad(document->plant_, root,
                                       boost::make_shared<plant::pad_value_signature_t>(reference_signature()));
                    stem += "_signed";
                }
                const std::string name = stem + extension;
                document->file_ = from_utf8("/plants/" + name);
                doc::save_document_file(*document, (folder / name).wstring());
                names.push_back(name);
            }
        }
    }
    return names;
}

std::string read_file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int check_reference_files(const fs::path& reference)
{
    std::string pattern = (fs::temp_directory_path() / "plant_demo.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const fs::path folder(pattern);
    int differences = 0;
    const std::vector<std::string> names = write_reference_files(folder);
    for (const std::string& name : names) {
        const std::string written = read_file_bytes(folder / name);
        const std::string expected = read_file_bytes(reference / name);
        if (written == expected)
            continue;
        ++differences;
        std::size_t at = 0;
        while (at < written.size() && at < expected.size() && written[at] == expected[at])
            ++at;
        std::cerr << name << ": differs from " << (reference / name).string() << " at byte " << at << " ("
                  << written.size() << " bytes written, " << expected.size() << " stored)\n";
    }
    std::error_code error;
    fs::remove_all(folder, error);
    if (names.empty()) {
        std::cerr << "no plant type is registered\n";
        return 1;
    }
    if (differences)
        std::cerr << "the program writes other plant files now; if that is meant, run plant_demo --golden "
                  << reference.string() << "\n";
    else
        std::cout << names.size() << " plant files as stored\n";
    return differences ? 1 : 0;
}

int run_demo(const fs::path& folder)
{
    fs::create_directories(folder);
    int failures = 0;
    for (const doc::document_type_t& type : doc::document_types()) {
        if (!type.factory)
            continue;
        std::unique_ptr<doc::document_t> document(type.factory(false));
        if (!document)
            continue;
        std::string name = to_utf8(type.title);
        for (char& c : name)
            if (c == '/')
                c = '-';
        std::wstring file = (folder / (name + to_utf8(type.extension))).wstring();
        std::cout << "== " << to_utf8(type.title) << "\n";
        if (!doc::save_document_as(*document, file)) {
            ++failures;
            continue;
        }
        std::unique_ptr<doc::document_t> loaded = doc::open_document_file(file);
        if (!loaded) {
            ++failures;
            continue;
        }
        const plant::plant_t& plant = loaded->plant_;
        std::cout << "   saved and reloaded " << to_utf8(file) << ": " << plant.num_vertices() << " vertices, "
                  << plant.num_edges() << " edges\n";
        plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) {
            std::cout << "   " << doc::describe_vertex(plant, v) << "\n";
        });
    }
    std::cout << (failures ? "some plants failed\n" : "all plants saved and reloaded\n");
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Message boxes of the core go to the terminal.
    gui::set_message_box_hook([](int, const std::wstring& text, const std::wstring& caption) {
        std::cerr << to_utf8(caption) << ": " << to_utf8(text) << "\n";
        return static_cast<int>(mb_result_yes_e);
    });

    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "--golden" || mode == "--check-golden") {
            if (argc != 3) {
                std::cerr << "usage: plant_demo " << mode << " folder\n";
                return 2;
            }
            if (mode == "--check-golden")
                return check_reference_files(argv[2]);
            fs::create_directories(argv[2]);
            for (const std::string& name : write_reference_files(argv[2]))
                std::cout << (fs::path(argv[2]) / name).string() << "\n";
            return 0;
        }
        return run_demo(argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "lumozefra-demo");
    } catch (const std::exception& e) {
        std::cerr << "plant_demo: " << e.what() << "\n";
        return 1;
    }
}
