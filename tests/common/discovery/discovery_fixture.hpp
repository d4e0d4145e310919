#pragma once
// A plant document whose link reaches the device emulator behind a pseudo-terminal, and the
// stand-in device types a search finds: "block_plim" (product code 2, the device at the end
// of the link), the Plim panel "plate_plim_a" (0x4C), the Tarn receiver "drassa" (0xA4),
// "badge" (254), "unknown", "unknown-tarn" and a panel built with parts (built_panel_key).
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "emulator_core.hpp"
#include "link/device_stacks.hpp"

namespace discovery_test {

// The identification address of the emulated "block_plim" and its identifier text.
inline constexpr std::uint32_t block_address = 0x020001;
inline constexpr wchar_t block_identifier[] = L"020001";
// A panel type whose nodes come with built parts (a module with a relay, pads), family 0x0A.
inline constexpr wchar_t built_panel_key[] = L"plate_built";
inline constexpr int built_panel_code = 0x0A;
// What the emulated devices announce to a search (after the block itself).
inline constexpr const char* search_devices = "detect-devices plim:4C1234 plim:4C5678 tarn:A4000042 badge:123456789ABC";

doc::device_type_info_t* type_of(const std::wstring& key);

// A document with a plant root ("devroot", category 20 pad) whose link is a framed serial
// stack on `port` (empty: connect throws).
class emulated_document_t : public doc::document_t {
public:
    emulated_document_t();
    std::shared_ptr<net::protocol_t> connect() override;
    std::wstring get_system_title() const override { return L"Test plant"; }
    const doc::device_type_ref_t* get_device_types() const override;

    std::string port;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t root_pad = nullptr;
    int connects = 0;

    // A node of the stand-in type hung under the root (linked), made without commands.
    plant::vertex_handle_t add_linked(const std::wstring& key, const std::wstring& name, const std::wstring& identifier);
};

// The emulator answering as the block with the search list; `extra` commands after.
struct emulated_plant_t {
    explicit emulated_plant_t(const std::vector<std::string>& commands = {search_devices});

    emu::emulator_t emulator;
    emulated_document_t document;
};

// Node texts: (type key, identifier) of the vertices, in order.
std::vector<std::pair<std::wstring, std::wstring>> describe(const plant::plant_t& plant,
                                                            const std::vector<plant::vertex_handle_t>& vertices);

} // namespace discovery_test
