// A small command-line demo of the plant core: builds the default plant of every registered
// plant type, saves it as a plant file, reads it back and prints what the graph holds.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/plant.hpp"
#include "core/plant_types.hpp"
#include "core/view.hpp"

int main(int argc, char** argv)
{
    // Message boxes of the core go to the terminal.
    gui::set_message_box_hook([](int, const std::wstring& text, const std::wstring& caption) {
        std::cerr << to_utf8(caption) << ": " << to_utf8(text) << "\n";
        return static_cast<int>(mb_result_yes_e);
    });

    std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "lumozefra-demo";
    std::filesystem::create_directories(folder);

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
        std::cout << "   saved and reloaded " << to_utf8(file) << ": " << plant.num_vertices()
                  << " vertices, " << plant.num_edges() << " edges\n";
        plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) {
            std::cout << "   " << doc::describe_vertex(plant, v) << "\n";
        });
    }
    std::cout << (failures ? "some plants failed\n" : "all plants saved and reloaded\n");
    return failures ? 1 : 0;
}
