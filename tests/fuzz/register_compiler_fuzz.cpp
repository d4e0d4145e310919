// Feeds arbitrary register-script packages to the register-script compiler. The input is a
// small package held in memory: its pieces, split at lines "=====", are the files sensor.ini
// (compiled), A.INI, B.INI, C.NCF, D.INI, E.INI, F.INI and G.INI, so FILE lines reach one
// another (and themselves). Every input must end in an image or in an exception, within the
// run's time-out; crashes, leaks, undefined behaviour and hangs are findings. The seeds in
// tests/fuzz/register_seeds/ hold both dialects, includes, OSDTEXT and the limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/msg_box.hpp"
#include "firmware/register_compiler.hpp"
#include "shell/file_system.hpp"

namespace {

const wchar_t* const file_names[] = {L"sensor.ini", L"A.INI", L"B.INI", L"C.NCF",
                                     L"D.INI",      L"E.INI", L"F.INI", L"G.INI"};

vfs::archive_entries_t package(const std::string& input)
{
    static const std::string separator = "\n=====\n";
    vfs::archive_entries_t entries;
    std::size_t start = 0;
    for (const wchar_t* name : file_names) {
        const std::size_t end = input.find(separator, start);
        entries.emplace_back(name, input.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + separator.size();
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        gui::set_message_box_hook([](int, const std::wstring&, const std::wstring&) { return mb_result_no_e; });
        return true;
    }();
    (void)quiet;
    vfs::file_system_imp_t files(package(std::string(reinterpret_cast<const char*>(data), size)));
    try {
        const std::vector<std::uint8_t> image = vm::compile_register_file(files, L"sensor.ini");
        if (image.size() > vm::max_image_bytes) // the layout refuses an image past 16-bit addresses
            __builtin_trap();
    } catch (const std::exception&) {
    }
    return 0;
}
