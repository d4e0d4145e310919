// Feeds arbitrary bytes to the plant file reader and to the backup stream reader. Every input
// must end in a document or in an exception; crashes, leaks and undefined behaviour are
// findings. The reader is chosen by the bytes, so the golden files of tests/data/plants/
// serve as seed corpus as they are: "<" first gives the XML plant file reader, a zero second
// byte the backup stream form (UTF-16LE), anything else the text plant file reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"

namespace {

// The run's own folder for the input files, removed when the run ends.
struct fuzz_folder_t {
    fuzz_folder_t()
    {
        char pattern[] = "/tmp/lz-plant-fuzz-XXXXXX";
        if (const char* made = ::mkdtemp(pattern))
            path = made;
    }
    ~fuzz_folder_t()
    {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    std::string path;
};

std::string temporary_path(const char* extension)
{
    static const fuzz_folder_t folder;
    return folder.path + "/input" + extension;
}

void load_file(const std::uint8_t* data, std::size_t size, const char* extension)
{
    const std::string path = temporary_path(extension);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const std::wstring wide = from_utf8(path);
        auto document = doc::make_serialization_helper(wide)->load(wide);
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        gui::set_message_box_hook([](int, const std::wstring&, const std::wstring&) { return mb_result_no_e; });
        return true;
    }();
    (void)quiet;
    if (size > 0 && data[0] == '<') {
        load_file(data, size, ".quor-zefra");
    } else if (size > 1 && data[1] == 0) {
        try {
            auto document = doc::load_document_from_bytes(std::string(reinterpret_cast<const char*>(data), size));
        } catch (const std::exception&) {
        }
    } else {
        load_file(data, size, ".txt");
    }
    return 0;
}
