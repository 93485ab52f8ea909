/*
 * Drives the message box layer in headless and blocking mode and checks what reaches stderr, the
 * log and the display callback. The headless tests show boxes and compare the captured stderr text
 * with the log, which outlives a single test and is therefore cleared before and after use. The
 * blocking fixture switches headless mode off and installs a recorder as the display, then undoes
 * both in TearDown. Its tests show a box from a worker or from the main thread, inside or outside
 * a Begin/End service span, and use the recorded thread ids to tell who displayed it.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/CodePage.h"
#include "platform/Headless.h"

namespace {

using platform::CodePage;
using platform::MessageBoxRecord;

struct BoxCase {
    const char* captionUtf8;
    const char* textUtf8;
    // Holds no final newline, since the test appends one. A break inside the text, CR LF or LF, is
    // expected as a backslash and an n, so a box with several lines still takes one line of
    // stderr.
    const char* expectedLine;  // what stderr shows, UTF-8
};

// ASCII, code-page text (Russian, the euro sign), Windows and Unix line breaks,
// and the scene table's odd-floor message.
const BoxCase kBoxes[] = {
    {"Message", "file not found", "message box: Message: file not found"},
    {"Error", "Ошибка: нет строки 45", "message box: Error: Ошибка: нет строки 45"},
    {"Error!", "crc mismatch\r\nproperties\\shapes.xml\nend",
     "message box: Error!: crc mismatch\\nproperties\\shapes.xml\\nend"},
    {"image_setting error", "Кол-во изображений для этажей не делится на 2!",
     "message box: image_setting error: Кол-во изображений для этажей не делится на 2!"},
    {"Lua Error!", "price: 5 €", "message box: Lua Error!: price: 5 €"},
    {"Luabind Exception!", "", "message box: Luabind Exception!: "},
};

TEST(MessageBoxTest, HeadlessBoxTable) {
    // The whole test rests on headless mode being the state it starts in, so it stops here
    // otherwise instead of opening boxes that wait.
    ASSERT_TRUE(platform::IsHeadless());
    platform::ClearMessageBoxLog();
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    for (const BoxCase& c : kBoxes)
        platform::ShowMessageBox(CodePage::FromUtf8(c.textUtf8), CodePage::FromUtf8(c.captionUtf8));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::string err = testing::internal::GetCapturedStderr();

    // Nothing waited for a click.
    EXPECT_LT(elapsed, std::chrono::seconds(2));

    std::string expected;
    for (const BoxCase& c : kBoxes) expected += std::string(c.expectedLine) + "\n";
    EXPECT_EQ(err, expected);

    const std::vector<MessageBoxRecord> log = platform::GetMessageBoxLog();
    // Must stop on a mismatch, because the loop below uses log positions to index kBoxes.
    ASSERT_EQ(log.size(), std::size(kBoxes));
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        // The log keeps the code-page bytes exactly as given.
        EXPECT_EQ(log[i].caption, CodePage::FromUtf8(kBoxes[i].captionUtf8));
        // The third box still has its CR LF here, although stderr showed it as an escaped break.
        EXPECT_EQ(log[i].text, CodePage::FromUtf8(kBoxes[i].textUtf8));
    }
    platform::ClearMessageBoxLog();
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

TEST(MessageBoxTest, HeadlessBoxesFromManyThreadsAreAllLogged) {
    platform::ClearMessageBoxLog();
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // The texts run 0 to 24, 100 to 124, 200 to 224 and 300 to 324, so no two boxes share
            // one and swapped lines cannot go unnoticed.
            for (int i = 0; i < 25; ++i) platform::ShowMessageBox(std::to_string(t * 100 + i), "Message");
        });
    for (std::thread& t : threads) t.join();
    const std::string err = testing::internal::GetCapturedStderr();
    const auto log = platform::GetMessageBoxLog();
    EXPECT_EQ(log.size(), 100u);
    // One whole line per box, in log order.
    std::string expected;
    // The threads interleave differently on each run, so the expected text is built from the log.
    // It matches only if a box's log entry and its stderr line are written in the same order
    // relative to the other boxes.
    for (const MessageBoxRecord& r : log) expected += "message box: Message: " + r.text + "\n";
    EXPECT_EQ(err, expected);
    platform::ClearMessageBoxLog();
}

// Boxes that block, with the system box replaced by a recorder that notes the
// thread it runs on and returns at once (the player clicking OK).
class MessageBoxBlockingTest : public testing::Test {
protected:
    void SetUp() override {
        platform::SetHeadless(false);
        platform::SetMessageBoxDisplay([this](const std::string& caption, const std::string& text) {
            // The recorder runs on whichever thread displays the box, so the two vectors need the
            // lock. Both grow under it, which keeps mShownOn[i] the thread of mShown[i].
            std::lock_guard<std::mutex> lock(mMutex);
            mShown.push_back({caption, text});
            mShownOn.push_back(std::this_thread::get_id());
        });
    }
    void TearDown() override {
        // The recorder captures this, so it has to be removed before the fixture is destroyed.
        platform::SetMessageBoxDisplay(nullptr);
        platform::SetHeadless(true);
    }

    // Serves boxes until done is set; false after 5 s (a deadlock).
    static bool ServeUntil(const std::atomic<bool>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Requests are handled on the calling thread, which is why the tests call this from
            // the thread that began service. The short sleep after it keeps the loop from
            // spinning.
            platform::ServeMessageBoxRequests();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::mutex mMutex;
    std::vector<MessageBoxRecord> mShown;
    std::vector<std::thread::id> mShownOn;
};

TEST_F(MessageBoxBlockingTest, WorkerBoxIsShownByTheServingThreadWhileTheWorkerWaits) {
    // Service must begin before the worker starts; without it the worker would show the box
    // itself.
    platform::BeginServingMessageBoxes();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        platform::ShowMessageBox(CodePage::FromUtf8("Не удалось загрузить группу"), "Resource Error");
        done = true;
    });
    // The worker cannot finish before the main thread serves its box.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        EXPECT_TRUE(mShown.empty());
    }
    const bool served = ServeUntil(done);
    if (!served) platform::EndServingMessageBoxes();  // releases the worker so the test can end
    // Joined before the ASSERT, which returns on failure: destroying a std::thread that is still
    // joinable terminates the process.
    worker.join();
    ASSERT_TRUE(served) << "the worker's box was never served";
    platform::EndServingMessageBoxes();

    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_EQ(mShown[0].caption, "Resource Error");
    EXPECT_EQ(mShown[0].text, "Не удалось загрузить группу");  // UTF-8 for the display
    EXPECT_EQ(mShownOn[0], std::this_thread::get_id());
}

TEST_F(MessageBoxBlockingTest, ServingThreadShowsItsOwnBoxDirectly) {
    platform::BeginServingMessageBoxes();
    // No ServeMessageBoxRequests call follows, so a box queued here would leave this thread
    // waiting for itself.
    platform::ShowMessageBox("a\r\nb", "Message");
    platform::EndServingMessageBoxes();
    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_EQ(mShown[0].text, "a\nb");
    EXPECT_EQ(mShownOn[0], std::this_thread::get_id());
}

TEST_F(MessageBoxBlockingTest, WithoutAServingThreadTheWorkerShowsItsOwnBox) {
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        platform::ShowMessageBox("early", "Message");
    });
    worker.join();
    ASSERT_EQ(mShown.size(), 1u);
    // The join above makes the worker's write to workerId visible here.
    EXPECT_EQ(mShownOn[0], workerId);
}

TEST_F(MessageBoxBlockingTest, EndingServiceReleasesAQueuedWorker) {
    platform::BeginServingMessageBoxes();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        platform::ShowMessageBox("late", "Message");
        done = true;
    });
    // Give the worker time to queue its request; it waits for service.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    platform::EndServingMessageBoxes();
    worker.join();
    EXPECT_TRUE(done);
    // Only the count and text are checked: the box must not get lost when service ends, whichever
    // thread displays it.
    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_EQ(mShown[0].text, "late");
}

TEST_F(MessageBoxBlockingTest, NestedServiceKeepsServingUntilTheLastEnd) {
    platform::BeginServingMessageBoxes();
    platform::BeginServingMessageBoxes();
    // Service is counted: two begins and one end leave one, so this thread is still the one that
    // displays the worker's box.
    platform::EndServingMessageBoxes();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        platform::ShowMessageBox("still served", "Message");
        done = true;
    });
    const bool served = ServeUntil(done);
    // Comes before the join so that a worker left waiting after a timeout is released and the join
    // can return.
    platform::EndServingMessageBoxes();
    worker.join();
    ASSERT_TRUE(served);
    ASSERT_EQ(mShownOn.size(), 1u);
    EXPECT_EQ(mShownOn[0], std::this_thread::get_id());
}

}  // namespace
