// The host-key prompt in the window and in the unattended runs, with the headless main window.
#include "views/host_key_prompt.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "common/shell/main_window_fixture.hpp"
#include "shell/options.hpp"

namespace {

using namespace std::chrono_literals;

const ssh2::host_key_t key{"[127.0.0.1]:2222", "ssh-ed25519", "SHA256:0Kk3Vb1lB4Ww8m9ZyQqjR6cX0oH2fJt5sDpN7uE1aG4"};

class host_key_prompt_test : public shell_test::main_window_fixture {
protected:
    void SetUp() override
    {
        main_window_fixture::SetUp();
        saved_collect_logs_ = opt::collect_logs.value;
        previous_prompt_ = gui::install_host_key_prompt();
        start();
    }
    void TearDown() override
    {
        ssh2::set_host_key_prompt(previous_prompt_);
        opt::collect_logs.value = saved_collect_logs_;
        main_window_fixture::TearDown();
    }

    // Asks on a thread of its own, as a connecting session does, while the GUI thread runs.
    bool ask_from_worker()
    {
        std::future<bool> answer = std::async(std::launch::async, [] { return gui::ask_host_key(key); });
        EXPECT_TRUE(env_->pump_until([&] { return answer.wait_for(0ms) == std::future_status::ready; }, 10s));
        return answer.get();
    }

    int saved_collect_logs_ = 0;
    ssh2::host_key_prompt_t previous_prompt_;
};

// Every unattended run refuses a new key without a question, and says why on the error
// output: the device, the fingerprint, and how to accept it from the window.
TEST_F(host_key_prompt_test, an_unattended_run_refuses_a_new_key_without_asking_and_says_how_to_accept_it)
{
    struct run_t {
        const char* name;
        std::function<void()> set;
    };
    const run_t runs[] = {
        {"test-prog", [] { opt::test_prog.value = L"Server"; }},
        {"collect-logs", [] { opt::collect_logs.value = 1; }},
        {"device-plant", [] { opt::device_plant.value = L"Zefra"; }},
    };
    for (const run_t& run : runs) {
        SCOPED_TRACE(run.name);
        opt::test_prog.value.clear();
        opt::collect_logs.value = 0;
        opt::device_plant.value.clear();
        run.set();
        ASSERT_TRUE(is_unattended_run());
        env_->clear_messages();
        env_->answer_next(mb_result_yes_e); // would accept, were it asked
        ::testing::internal::CaptureStderr();
        const bool on_gui_thread = gui::ask_host_key(key);
        const bool on_worker = ask_from_worker();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(on_gui_thread);
        EXPECT_FALSE(on_worker);
        EXPECT_TRUE(env_->messages().empty()) << "no question is put";
        EXPECT_NE(err.find(key.fingerprint), std::string::npos) << err;
        EXPECT_NE(err.find(key.host), std::string::npos) << err;
        EXPECT_NE(err.find("program's window"), std::string::npos) << err;
    }
}

// In the window the question is put (from a worker through the main window's queue) and the
// user's answer counts.
TEST_F(host_key_prompt_test, in_the_window_the_user_is_asked_and_decides)
{
    opt::test_prog.value.clear();
    opt::collect_logs.value = 0;
    opt::device_plant.value.clear();
    ASSERT_FALSE(is_unattended_run());
    for (const int answer : {mb_result_yes_e, mb_result_no_e}) {
        env_->clear_messages();
        env_->answer_next(answer);
        EXPECT_EQ(ask_from_worker(), answer == mb_result_yes_e);
        ASSERT_EQ(env_->messages().size(), 1u);
        EXPECT_NE(env_->messages()[0].text.find(L"SHA256:0Kk3"), std::wstring::npos);
    }
}

} // namespace
