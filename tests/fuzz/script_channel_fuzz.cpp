// libFuzzer target: the program's reading of what the script host sends. The host interprets
// scripts from downloaded packages, so the program takes its messages as hostile: any byte
// stream decodes to checked messages or is refused, and a decoded message encodes back to
// one that decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firmware/script_channel.hpp"

namespace ch = resources::channel;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // The first byte: how many commands the run has bound.
    const std::size_t commands = data[0] % (ch::max_commands + 1);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    while (rest.size() >= 4) {
        const std::uint32_t length = ch::length_of(reinterpret_cast<const unsigned char*>(rest.data()));
        rest.remove_prefix(4);
        if (length == 0 || length > ch::max_message || length > rest.size())
            break;
        const std::string_view body = rest.substr(0, length);
        rest.remove_prefix(length);
        const auto message = ch::decode_host_message(body, commands);
        if (!message)
            continue;
        std::string again;
        if (message->kind == ch::command_e) {
            check(message->command.slot < commands);
            check(message->command.arguments.size() <= ch::max_arguments);
            for (const auto& a : message->command.arguments)
                check(a.kind <= ch::number_arg && a.bytes.find('\0') == std::string::npos);
            again = ch::encode(message->command);
        } else if (message->kind == ch::end_e) {
            check(message->end.ending <= ch::end_limit);
            again = ch::encode(message->end);
        } else {
            check(message->kind == ch::form_e);
            again = ch::encode_form(message->reading, message->position);
        }
        const auto decoded = ch::decode_host_message(std::string_view(again).substr(4), commands);
        check(decoded && decoded->kind == message->kind && decoded->position == message->position);
        if (message->kind == ch::command_e) {
            check(decoded->command.arguments.size() == message->command.arguments.size());
            for (std::size_t i = 0; i < decoded->command.arguments.size(); ++i)
                check(decoded->command.arguments[i].bytes == message->command.arguments[i].bytes &&
                      decoded->command.arguments[i].integer == message->command.arguments[i].integer);
        }
    }
    // The start message the host reads: refused or whole.
    if (const auto start = ch::decode_start(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)))
        check(start->commands.size() <= ch::max_commands);
    return 0;
}
