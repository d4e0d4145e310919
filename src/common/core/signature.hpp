#pragma once
// The signature of a programmed device: the MD5 digest of every byte sent to it during
// its last programming and the request/reply exchanges recorded then. Kept in the
// plant on the device's signature pad (pad_value_signature_t).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace net::details {

struct md5_sum_t {
    std::uint8_t value[16] = {};

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const md5_sum_t& a, const md5_sum_t& b)
    {
        for (int i = 0; i < 16; ++i)
            if (a.value[i] != b.value[i])
                return false;
        return true;
    }
    friend bool operator!=(const md5_sum_t& a, const md5_sum_t& b) { return !(a == b); }
};

struct signature_t {
    md5_sum_t md5;
    std::vector<std::wstring> packets;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const signature_t& a, const signature_t& b)
    {
        return a.md5 == b.md5 && a.packets == b.packets;
    }
};

} // namespace net::details
