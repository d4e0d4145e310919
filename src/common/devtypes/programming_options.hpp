#pragma once
// The options of a programming run, as the run's commands, its helpers and the nodes' program
// operations read them.
#include <cstdint>

namespace net::details {

// Five one-byte flags, in this order. The record travels by value.
struct programming_options_t {
    std::uint8_t verify_ = 0;              // "Verify"
    std::uint8_t program_ = 1;             // "Program"
    std::uint8_t ignore_errors_ = 1;       // "Ignore programming errors": a failure stops only that device
    std::uint8_t skip_programmed_ = 0;     // "Skip already programmed objects": only edited devices
    std::uint8_t program_ui_template_ = 0; // "Program UI template" (offered with "enable-panelsmith")

    friend bool operator==(const programming_options_t&, const programming_options_t&) = default;
};

} // namespace net::details
