#pragma once
// A stand-in for the call-server layer's database writer (the hook behind
// net::write_server_database), for the tests of everything that has the database written
// before that layer exists: it writes a small fixed script (LF line ends; the file form has
// CR LF) and records what it was given. It is installed for its lifetime and the previous
// writer is put back afterwards.
//
//   ip_test::server_database_stand_in_t database;
//   ... run the programming ...
//   ASSERT_EQ(database.calls().size(), 1u);
//   EXPECT_FALSE(database.calls()[0].features.sqlite3_);
//   EXPECT_EQ(read_file(path), ip_test::stand_in_script_crlf);
//
// `refusal` makes it refuse the way the real writer refuses a record it cannot serve (a
// document error with that text, nothing written), e.g. the completeness refusal
// "Cannot complete programming: server not up to date".
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/commands.hpp"
#include "core/nodes.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "programming/plate_features.hpp"
#include "support/restore.hpp"

namespace ip_test {

inline constexpr char stand_in_script[] =
    "DELETE FROM extension;\n"
    "INSERT INTO extension (id, description) VALUES (1, 'stand-in');\n";
inline constexpr char stand_in_script_crlf[] =
    "DELETE FROM extension;\r\n"
    "INSERT INTO extension (id, description) VALUES (1, 'stand-in');\r\n";

class server_database_stand_in_t {
public:
    struct call_t {
        const plant::plant_t* plant = nullptr;
        plant::plate_info_t::features_t features;
        plant::vertex_handle_t vertex = nullptr;
        bool block_gateway = false;
    };

    server_database_stand_in_t()
        : installed_(plant::catalogue_services().write_server_database,
                     [this](const plant::plant_t& plant, std::ostream& out,
                            const plant::plate_info_t::features_t& features, plant::vertex_handle_t vertex,
                            bool block_gateway) {
                         std::lock_guard lock(mutex_);
                         calls_.push_back({&plant, features, vertex, block_gateway});
                         if (!refusal.empty())
                             doc::throw_document_exception(refusal);
                         out << stand_in_script;
                     })
    {
    }
    server_database_stand_in_t(const server_database_stand_in_t&) = delete;
    server_database_stand_in_t& operator=(const server_database_stand_in_t&) = delete;

    // Every call so far, refused ones included (a copy: calls may come from a worker).
    std::vector<call_t> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // Non-empty: every call is refused with this text.
    std::wstring refusal;

private:
    mutable std::mutex mutex_;
    std::vector<call_t> calls_;
    test::restore_t<decltype(plant::catalogue_services().write_server_database)> installed_;
};

} // namespace ip_test
