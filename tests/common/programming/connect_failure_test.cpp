// The text a device dialog shows when it cannot reach the plant.
#include "link/error_detail.hpp"
#include "link/protocol_tracer.hpp"
#include "programming/connect_failure.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(connect_failure, names_the_device_and_the_cause_after_the_fixed_text)
{
    struct row_t {
        const char* name;
        std::wstring device;
        std::wstring cause;
        std::string pending; // the link's pending error detail
        std::wstring text;
    } rows[] = {
        {"device and cause", L"Block Tarn B00001", L"no link", "",
         L"Cannot connect to plant - Block Tarn B00001: no link"},
        {"plant-wide", L"", L"no link", "", L"Cannot connect to plant: no link"},
        {"with the reader's failure", L"Unit 1", L"no answer", "The COM port was closed. /dev/ttyUSB0",
         L"Cannot connect to plant - Unit 1: no answer (The COM port was closed. /dev/ttyUSB0)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        net::set_error_detail(row.pending);
        EXPECT_EQ(net::cannot_connect_text(row.device, row.cause), row.text);
        EXPECT_EQ(net::append_error_detail(L"x"), L"x") << "the pending detail is taken";
    }
}

TEST(connect_failure, the_causes_name_the_link_and_the_reason)
{
    EXPECT_EQ(net::open_failure_cause(std::runtime_error("Cannot open COM port. /dev/ttyS9: No such file or directory")),
              L"Cannot open COM port. /dev/ttyS9: No such file or directory");
    EXPECT_NE(net::no_link_cause().find(L"serial port or gateway"), std::wstring::npos);
    EXPECT_EQ(net::silent_link_cause(nullptr, 4096), L"no device on the link identified itself within 4096 ms");
    auto traced = net::make_tracer("/dev/ttyUSB3");
    EXPECT_EQ(net::silent_link_cause(traced.get(), 2000),
              L"no device on /dev/ttyUSB3 identified itself within 2000 ms");
}

} // namespace
