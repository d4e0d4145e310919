#pragma once
// Helpers of the modular record tests.
#include <string>

#include "core/device_type.hpp"

namespace records_test {

// A device type known only by its key (not registered).
struct keyed_type_t : doc::device_type_info_t {
    explicit keyed_type_t(std::wstring key) : key_(std::move(key)) {}
    std::wstring get_type_key() const override { return key_; }
    std::wstring key_;
};

} // namespace records_test
