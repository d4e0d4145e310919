#pragma once
// A document whose link is a device stack on a named serial port (the device emulator's
// pseudo-terminal in the tests of the single-device services); with `failure` set, connecting
// throws it instead (a port that cannot be opened).
#include "core/document.hpp"
#include "link/device_stacks.hpp"

#include <memory>
#include <stdexcept>
#include <string>

namespace test {

class pty_document_t : public doc::document_t {
public:
    std::wstring get_system_title() const override { return L"Test plant"; }
    const doc::device_type_ref_t* get_device_types() const override { return nullptr; }
    std::shared_ptr<net::protocol_t> connect() override
    {
        if (!failure.empty())
            throw std::runtime_error(failure);
        return net::make_device_protocol(std::wstring(port.begin(), port.end()));
    }

    std::string port;
    std::string failure;
};

} // namespace test
