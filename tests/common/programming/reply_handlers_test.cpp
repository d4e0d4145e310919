#include "packet_bytes.hpp"
#include "programming/reply_handlers.hpp"
#include "shell/md5.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using test::bytes_t;
using test::bytes_of;
using test::packet_of;

enum class rh_kind_e { base, plim, tarn };

std::unique_ptr<net::details::reply_handler_t> rh_make(rh_kind_e kind)
{
    switch (kind) {
    case rh_kind_e::plim:
        return std::make_unique<net::details::reply_handler_plim_t>();
    case rh_kind_e::tarn:
        return std::make_unique<net::details::reply_handler_tarn_t>();
    default:
        return std::make_unique<net::details::reply_handler_t>();
    }
}

struct rh_step_t {
    bytes_t request;
    std::optional<bytes_t> reply; // none: not answered
};

struct rh_case_t {
    const char* name;
    rh_kind_e kind;
    std::vector<std::wstring> exchanges;
    std::vector<rh_step_t> steps;
};

class reply_playback : public ::testing::TestWithParam<rh_case_t> {};

TEST_P(reply_playback, answers_and_digests_every_request)
{
    auto handler = rh_make(GetParam().kind);
    handler->load(GetParam().exchanges);
    bytes_t all;
    for (const auto& step : GetParam().steps) {
        net::packet_t reply = packet_of({0xEE}); // left alone when not answered
        const bool answered = handler->answer(packet_of(step.request), reply);
        EXPECT_EQ(answered, step.reply.has_value()) << testing::PrintToString(step.request);
        EXPECT_EQ(bytes_of(reply), step.reply.value_or(bytes_t{0xEE})) << testing::PrintToString(step.request);
        all.insert(all.end(), step.request.begin(), step.request.end());
    }
    net::details::md5_sum_t expected;
    md5_buffer(all.data(), all.size(), expected.value);
    EXPECT_EQ(handler->digest(), expected);
}

const bytes_t rh_tarn_ack{0xFF, 0x00, 0x00, 0x05, 0x00};
const bytes_t rh_tarn_presence{0xFF, 0x00, 0x01, 0x7F, 0x19};

INSTANTIATE_TEST_SUITE_P(
    cases, reply_playback,
    ::testing::Values(
        // An expected exchange stays until a request equals it.
        rh_case_t{"expected_until_matched", rh_kind_e::base, {L"01-AA", L"02-BBCC"},
                  {{{0x02}, std::nullopt}, {{0x01, 0x00}, std::nullopt}, {{0x01}, bytes_t{0xAA}},
                   {{0x01}, std::nullopt}, {{0x02}, bytes_t{0xBB, 0xCC}}, {{0x02}, std::nullopt}}},
        rh_case_t{"odd_text", rh_kind_e::base, {L"0A1-FF"}, {{{0x0A, 0x01}, bytes_t{0xFF}}}},
        rh_case_t{"recorded_empty_reply", rh_kind_e::base, {L"05-", L"06-07"},
                  {{{0x05}, bytes_t{}}, {{0x06}, bytes_t{0x07}}}},
        // A text without "-" ends the playback.
        rh_case_t{"text_without_dash_ends", rh_kind_e::base, {L"01-AA", L"0203", L"02-BB"},
                  {{{0x01}, bytes_t{0xAA}}, {{0x02, 0x03}, std::nullopt}, {{0x02}, std::nullopt}}},
        rh_case_t{"empty_list_base", rh_kind_e::base, {}, {{{0x01}, std::nullopt}, {{0xFE}, std::nullopt}}},
        // With nothing recorded the Plim handler answers every request, and empty.
        rh_case_t{"plim_empty_list", rh_kind_e::plim, {},
                  {{{0x01}, bytes_t{}}, {{0xFE, 0, 0, 0x7F, 0x18}, bytes_t{}}, {{}, bytes_t{}}}},
        rh_case_t{"plim_recorded_then_empty", rh_kind_e::plim, {L"01-AA"},
                  {{{0x09}, bytes_t{}}, {{0x01}, bytes_t{0xAA}}, {{0x01}, bytes_t{}}}},
        // The Tarn handler only has its two rules.
        rh_case_t{"tarn_empty_list", rh_kind_e::tarn, {},
                  {{{0xFE}, rh_tarn_ack},
                   {{0xFE, 0x01, 0x02, 0x7F, 0x18}, rh_tarn_ack},
                   {{0x01, 0x02, 0x03, 0x7F, 0x18}, rh_tarn_presence},
                   {{0x01, 0x02, 0x03, 0x7F, 0x18, 0x44}, rh_tarn_presence},
                   {{0x01, 0x02, 0x03, 0x7F}, std::nullopt},
                   {{0x01, 0x02, 0x03, 0x7F, 0x19}, std::nullopt},
                   {{0x01}, std::nullopt},
                   {{}, std::nullopt}}},
        rh_case_t{"tarn_recorded_before_rules", rh_kind_e::tarn, {L"FE01-77"},
                  {{{0xFE, 0x01}, bytes_t{0x77}}, {{0xFE, 0x01}, rh_tarn_ack}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(reply_handler_digest, finished_once)
{
    net::details::reply_handler_plim_t handler;
    handler.load({});
    net::packet_t reply;
    handler.answer(packet_of({0x01, 0x02}), reply);
    const auto first = handler.digest();
    handler.answer(packet_of({0x03}), reply);
    EXPECT_EQ(handler.digest(), first);
    net::details::md5_sum_t expected;
    const std::uint8_t sent[] = {0x01, 0x02};
    md5_buffer(sent, sizeof sent, expected.value);
    EXPECT_EQ(first, expected);
}

TEST(reply_handler_digest, loading_takes_the_first_exchange)
{
    net::details::reply_handler_t handler;
    EXPECT_TRUE(handler.expected_request().empty());
    handler.load({L"0102-0304", L"05-06"});
    EXPECT_EQ(bytes_of(handler.expected_request()), (bytes_t{0x01, 0x02}));
    EXPECT_EQ(bytes_of(handler.recorded_reply()), (bytes_t{0x03, 0x04}));
}

} // namespace
