#include "module_version.hpp"

namespace emu {

namespace {

constexpr std::uint8_t request[] = {0x02, 0x01, 0x05};
constexpr std::uint8_t answer_head = 0x02;
constexpr std::uint8_t answer_status = 0x00;
constexpr std::uint8_t answer_kind = 0x06;

net::packet_t version_answer(const std::string& text, std::uint8_t kind)
{
    net::packet_t out;
    out << net::u8_t(answer_head) << net::u8_t(answer_status) << net::u8_t(kind);
    for (char c : text)
        out << net::u8_t(static_cast<std::uint8_t>(c));
    return out;
}

// The answers to one request as the fault has them.
std::vector<net::packet_t> answers(const module_version_settings_t& settings)
{
    using fault_e = module_version_settings_t::fault_e;
    std::vector<net::packet_t> out;
    if (settings.fault == fault_e::silent)
        return out;
    if (settings.fault == fault_e::short_reply) {
        out.push_back(version_answer(std::string(), answer_kind));
        return out;
    }
    const std::uint8_t kind = settings.fault == fault_e::not_six ? answer_kind + 1 : answer_kind;
    for (const std::string& text : settings.texts)
        out.push_back(version_answer(text, kind));
    return out;
}

} // namespace

bool apply_module_version_command(const std::vector<std::string_view>& words, module_version_settings_t& next,
                                  std::vector<net::packet_t>& to_send, bool& release, bool& good)
{
    using fault_e = module_version_settings_t::fault_e;
    if (words.empty())
        return false;
    const std::string_view name = words[0];
    good = false;
    release = false;
    if (name == "module-version") {
        good = words.size() >= 2;
        if (good) {
            next.texts.clear();
            if (!(words.size() == 2 && words[1] == "off"))
                for (std::size_t i = 1; i < words.size(); ++i)
                    next.texts.emplace_back(words[i]);
        }
    } else if (name == "module-version-fault") {
        good = words.size() == 2;
        if (!good)
            return true;
        const std::string_view fault = words[1];
        if (fault == "none")
            next.fault = fault_e::none;
        else if (fault == "silent")
            next.fault = fault_e::silent;
        else if (fault == "short")
            next.fault = fault_e::short_reply;
        else if (fault == "not-6")
            next.fault = fault_e::not_six;
        else if (fault == "hold")
            next.fault = fault_e::hold;
        else
            good = false;
    } else if (name == "module-version-release") {
        good = words.size() == 1 && next.held > 0;
        if (good) {
            module_version_settings_t released = next;
            released.fault = fault_e::none;
            to_send.clear();
            for (; next.held > 0; --next.held)
                for (const auto& answer : answers(released))
                    to_send.push_back(answer);
            release = true;
        }
    } else {
        return false;
    }
    return true;
}

bool answer_module_version(module_version_settings_t& settings, const net::packet_t& payload,
                           std::vector<net::packet_t>& replies)
{
    if (settings.texts.empty() || payload.size() != sizeof request)
        return false;
    for (std::uint32_t i = 0; i < payload.size(); ++i)
        if (payload[i] != request[i])
            return false;
    ++settings.requests;
    if (settings.fault == module_version_settings_t::fault_e::hold) {
        ++settings.held;
        return true;
    }
    const auto out = answers(settings);
    replies.insert(replies.end(), out.begin(), out.end());
    return true;
}

} // namespace emu
