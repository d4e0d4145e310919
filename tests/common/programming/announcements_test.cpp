#include "programming/announcements.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/device_type.hpp"
#include "packet_bytes.hpp"

namespace {

using test::bytes_t;
using test::packet_of;

// Families the name lookup finds: a Tarn code-text type "B1" and the split "4C8" range.
namespace announcements_keys {
inline constexpr wchar_t b1[] = L"test-announce-b1";
inline constexpr wchar_t c8[] = L"test-announce-4c8";
} // namespace announcements_keys

const doc::device_descriptor_t announcements_b1_record = {L"x.ico", L"Announce B1", L"", L"B1", 0};
const doc::device_descriptor_t announcements_4c8_record = {L"x.ico", L"Announce 4C8", L"", L"4C8", 0};

template <const wchar_t* KEY>
class announcements_type_t : public doc::type_helper_tarn_t<announcements_type_t<KEY>, KEY> {
public:
    explicit announcements_type_t(const doc::device_descriptor_t& record)
        : doc::type_helper_tarn_t<announcements_type_t<KEY>, KEY>(record)
    {
    }
};

doc::device_type_info_t* announcements_make_b1()
{
    static announcements_type_t<announcements_keys::b1> type(announcements_b1_record);
    return &type;
}
doc::device_type_info_t* announcements_make_4c8()
{
    static announcements_type_t<announcements_keys::c8> type(announcements_4c8_record);
    return &type;
}
const doc::device_type_registrar_t announcements_register_b1(announcements_keys::b1, &announcements_make_b1);
const doc::device_type_registrar_t announcements_register_4c8(announcements_keys::c8, &announcements_make_4c8);

struct announcement_row_t {
    const char* name;
    int decoder; // 0 Tarn, 1 Plim, 2 record
    bytes_t bytes;
    net::announcement_e kind;
    std::wstring text;
    int value_kind;
    std::uint32_t family;
};

net::announcement_t decode_row(const announcement_row_t& row)
{
    const net::packet_t packet = packet_of(row.bytes);
    return row.decoder == 0 ? net::decode_tarn_announcement(packet)
         : row.decoder == 1 ? net::decode_plim_announcement(packet)
                            : net::decode_record_announcement(packet);
}

TEST(announcements, frames_decode_into_kind_text_value_kind_and_family)
{
    using k = net::announcement_e;
    const std::vector<announcement_row_t> rows = {
        {"Tarn identifier, high byte first", 0, {0x67, 0x12, 0x34, 0x56, 0x78}, k::tarn_identifier, L"12345678", 64, 0x12},
        {"Tarn identifier keeps 8 digits", 0, {0x67, 0x00, 0x00, 0x0A, 0xBC}, k::tarn_identifier, L"00000ABC", 64, 0},
        {"Tarn identifier of a 4C8 device", 0, {0x67, 0x4C, 0x91, 0x00, 0x01}, k::tarn_identifier, L"4C910001", 64, 0x4C8},
        {"Tarn identifier of a 4C device", 0, {0x67, 0x4C, 0x31, 0x00, 0x01}, k::tarn_identifier, L"4C310001", 64, 0x4C3},
        {"badge part '!'", 0, {0xFF, 0x34, 0x12, 0x7F, 0x21}, k::code_first, L"1234", 2, 0},
        {"badge part '#'", 0, {0xFF, 0x78, 0x56, 0x7F, 0x23}, k::code_middle, L"5678", 2, 0},
        {"badge part '\"'", 0, {0xFF, 0xBC, 0x9A, 0x7F, 0x22}, k::code_last, L"9ABC", 2, 0},
        {"24-bit code: byte 4 high, 2 middle, 1 low", 0, {0xFF, 0x56, 0x34, 0x7D, 0x12}, k::code_24, L"123456", 2, 0},
        {"24-bit code keeps 6 digits", 0, {0xFF, 0x05, 0x00, 0x7D, 0x00}, k::code_24, L"000005", 2, 0},
        {"another Tarn command", 0, {0xFF, 0x00, 0x00, 0x05, 0x00}, k::none, L"", 64, 0},
        {"an unknown code part", 0, {0xFF, 0x34, 0x12, 0x7F, 0x24}, k::none, L"", 64, 0},
        {"a short Tarn frame", 0, {0x67, 0x12, 0x34, 0x56}, k::none, L"", 64, 0},
        {"Plim, last byte 0E: decimal", 1, {0x34, 0x12, 0x4C, 0x00, 0x06, 0x18, 0x00, 0x00, 0x00, 0x0E}, k::plim_identifier, L"4985396", 64, 24},
        {"Plim, another last byte: hexadecimal", 1, {0x34, 0x12, 0x4C, 0x00, 0x06, 0x18, 0x00, 0x00, 0x00, 0x01}, k::plim_identifier, L"4C1234", 64, 24},
        {"Plim, last byte 0: hexadecimal", 1, {0x34, 0x12, 0x4C, 0x00, 0x06, 0x18, 0x00, 0x00, 0x00, 0x00}, k::plim_identifier, L"4C1234", 64, 24},
        {"Plim, at least 6 digits", 1, {0x05, 0x00, 0x00, 0x00, 0x06, 0x04, 0x00, 0x00, 0x00, 0xFF}, k::plim_identifier, L"000005", 64, 4},
        {"Plim, revision above the code", 1, {0x34, 0x12, 0x4C, 0x00, 0x06, 0x04, 0x00, 0x07, 0x00, 0x01}, k::plim_identifier, L"4C1234", 64, 4},
        {"Plim decimal family: the whole value", 1, {0x34, 0x12, 0x4C, 0x00, 0x06, 0x04, 0x00, 0x07, 0x00, 0x0E}, k::plim_identifier, L"4985396", 64, 0x070004},
        {"Plim without a code: the identifier's bits 16-23", 1, {0x34, 0x12, 0x09, 0x00, 0x06, 0x00, 0x00, 0x07, 0x00, 0x01}, k::plim_identifier, L"091234", 64, 9},
        {"Plim of another kind", 1, {0x34, 0x12, 0x4C, 0x00, 0x05, 0x18, 0x00, 0x00, 0x00, 0x0E}, k::none, L"", 64, 0},
        {"a short Plim frame", 1, {0x34, 0x12, 0x4C, 0x00, 0x06, 0x18, 0x00, 0x00, 0x00}, k::none, L"", 64, 0},
        {"record, flag set: hexadecimal", 2, {0x02, 0x01, 0x01, 0x03, 0xAB, 0x00, 0x1F}, k::record, L"AB001F", 1, 0},
        {"record, flag clear: characters to a zero", 2, {0x02, 0x01, 0x00, 0x05, '1', '2', '3', 0x00, '9'}, k::record, L"123", 0, 0},
        {"record, flag 2: a badge code", 2, {0x02, 0x01, 0x02, 0x02, 0x12, 0x34}, k::record, L"1234", 2, 0},
        {"record of another sub-kind", 2, {0x02, 0x02, 0x01, 0x01, 0x12}, k::none, L"", 64, 0},
        {"record of another kind", 2, {0x03, 0x01, 0x01, 0x01, 0x12}, k::none, L"", 64, 0},
        {"record shorter than its count", 2, {0x02, 0x01, 0x01, 0x04, 0x12}, k::none, L"", 64, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const net::announcement_t got = decode_row(row);
        EXPECT_EQ(got.kind, row.kind);
        EXPECT_EQ(got.text, row.text);
        EXPECT_EQ(got.value_kind, row.value_kind);
        EXPECT_EQ(got.family, row.family);
    }
}

TEST(announcements, plim_announcement_carries_its_identifier_as_a_number)
{
    const net::announcement_t got =
        net::decode_plim_announcement(packet_of({0x34, 0x12, 0x4C, 0x00, 0x06, 0x18, 0x00, 0x00, 0x00, 0x0E}));
    EXPECT_EQ(got.identifier, 0x004C1234u);
    EXPECT_FALSE(got.is_code());
    EXPECT_TRUE(net::decode_tarn_announcement(packet_of({0xFF, 0x56, 0x34, 0x7D, 0x12})).is_code());
}

TEST(announcements, family_names_come_from_the_registered_types)
{
    struct row_t {
        std::uint32_t identifier;
        std::wstring name;
    } rows[] = {
        {0xB1234567, L"Announce B1"},
        {0x4C812345, L"Announce 4C8"},
        {0x4CF12345, L"Announce 4C8"},
        {0xEE000001, L""},
        {0x00123456, L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(net::family_name(row.identifier), row.name);
    }
}

TEST(announcements, badge_code_parts_assemble_in_order)
{
    auto part = [](bytes_t bytes) { return net::decode_tarn_announcement(packet_of(bytes)); };
    const auto first = part({0xFF, 0x34, 0x12, 0x7F, 0x21});
    const auto middle = part({0xFF, 0x78, 0x56, 0x7F, 0x23});
    const auto last = part({0xFF, 0xBC, 0x9A, 0x7F, 0x22});
    const auto whole = part({0xFF, 0x56, 0x34, 0x7D, 0x12});

    struct row_t {
        const char* name;
        std::vector<net::announcement_t> parts;
        std::vector<bool> completes;
        std::wstring code;
    } rows[] = {
        {"'!', '#', '\"'", {first, middle, last}, {false, false, true}, L"123456789ABC"},
        {"'!', '\"'", {first, last}, {false, true}, L"12349ABC"},
        {"a part without a start is dropped", {middle, last}, {false, false}, L""},
        {"'!' starts again", {first, middle, first, last}, {false, false, false, true}, L"12349ABC"},
        {"a 24-bit code drops an unfinished code", {first, whole}, {false, true}, L"123456"},
        {"a finished code does not leak into the next", {first, last, middle, last}, {false, true, false, false}, L"12349ABC"},
        {"one after another", {whole, first, last}, {true, false, true}, L"12349ABC"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        net::code_collector_t collector;
        std::wstring completed;
        for (std::size_t i = 0; i < row.parts.size(); ++i) {
            const bool done = collector.take(row.parts[i]);
            EXPECT_EQ(done, row.completes[i]) << "part " << i;
            if (done)
                completed = collector.code();
        }
        EXPECT_EQ(completed, row.code);
    }
}

} // namespace
