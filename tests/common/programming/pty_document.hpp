#pragma once
// A document whose link is a serial stack on a named port (the device emulator's
// pseudo-terminal in the tests of the single-device services).
#include "core/document.hpp"
#include "link/device_stacks.hpp"

#include <memory>
#include <string>

namespace test {

class pty_document_t : public doc::document_t {
public:
    std::wstring get_system_title() const override { return L"Pool plant"; }
    const doc::device_type_ref_t* get_device_types() const override { return nullptr; }
    std::shared_ptr<net::protocol_t> connect() override { return net::make_framed_serial_protocol(port); }
    std::wstring port;
};

} // namespace test
