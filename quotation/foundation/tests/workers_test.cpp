// The worker-thread base and the download module's parameter records.
#include "quotation/foundation/helpers/Workers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace workers_tests {

// A worker that waits for its wake event until it is stopped, counting the
// wakes, and notes that its routine has returned.
class Waiter : public QelThread {
 public:
  explicit Waiter(std::atomic<bool>* returned) : returned_(returned) {}
  ~Waiter() override { Stop(); }
  std::atomic<int> wakes{0};
  std::atomic<bool> started{false};

 protected:
  void Work() override {
    started = true;
    while (!StopAsked())
      if (WaitForWake(INFINITE)) ++wakes;
    *returned_ = true;
  }

 private:
  std::atomic<bool>* returned_;
};

}  // namespace workers_tests

using namespace workers_tests;

TEST(QelThread, StopWithoutAThreadTouchesNothing) {
  std::atomic<bool> returned{false};
  Waiter worker(&returned);
  EXPECT_FALSE(worker.Stop());
  EXPECT_EQ(0, worker.State());
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_FALSE(worker.HasWakeEvent());
}

TEST(QelThread, StopWakesTheThreadWaitsForItAndClearsTheCallersFlag) {
  std::atomic<bool> returned{false};
  Waiter worker(&returned);
  int32_t goOn = 1;
  ASSERT_TRUE(worker.Start(&goOn));
  EXPECT_FALSE(worker.Start());  // one thread at a time
  EXPECT_TRUE(worker.IsRunning());
  EXPECT_TRUE(worker.HasWakeEvent());
  EXPECT_EQ(1, goOn);

  EXPECT_TRUE(worker.Stop());
  EXPECT_TRUE(returned);  // the routine had returned when Stop did
  EXPECT_EQ(0, goOn);
  EXPECT_EQ(QelThread::StateStopped, worker.State());
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_FALSE(worker.HasWakeEvent());
  EXPECT_FALSE(worker.Stop());

  // it can run again, now without a flag, which a stop leaves alone
  returned = false;
  goOn = 1;
  ASSERT_TRUE(worker.Start());
  EXPECT_EQ(0, worker.State());
  EXPECT_TRUE(worker.Stop());
  EXPECT_TRUE(returned);
  EXPECT_EQ(1, goOn);
}

TEST(QelThread, DestroyingARunningWorkerStopsItsThread) {
  std::atomic<bool> returned{false};
  {
    Waiter worker(&returned);
    ASSERT_TRUE(worker.Start());
  }
  EXPECT_TRUE(returned);
}

TEST(DownloadParameters, ReleasingFreesEveryAddressAndEmptiesTheParameters) {
  DllInitInfo empty;
  EXPECT_TRUE(empty.profilePath.IsEmpty() && empty.name.IsEmpty() && empty.programFolder.IsEmpty() &&
              empty.siteName.IsEmpty());
  EXPECT_EQ(0, empty.last);

  DownloadParameters parameters;
  parameters.info.profilePath = "C:\\Quotation\\Setting\\Orionel.ini";
  parameters.info.flags = 0xA0000;
  parameters.info.siteName = "资讯站点";
  parameters.Add(new QelDownloadUrl{"http://a.test/1", "C:\\1"});
  parameters.Add(nullptr);
  parameters.Add(new QelDownloadUrl{"http://a.test/2", "C:\\2"});
  ASSERT_EQ(2u, parameters.Urls().size());
  EXPECT_EQ(CString("http://a.test/2"), parameters.Urls()[1]->address);
  parameters.Release();
  EXPECT_TRUE(parameters.Urls().empty());
  EXPECT_TRUE(parameters.info.profilePath.IsEmpty());
  EXPECT_TRUE(parameters.info.siteName.IsEmpty());
  EXPECT_EQ(0, parameters.info.flags);
  parameters.Add(new QelDownloadUrl{"http://a.test/3", ""});  // freed with the record

  PromptTextRecord prompt{2, "正在下载"};
  prompt.Release();
  EXPECT_TRUE(prompt.text.IsEmpty());
  EXPECT_EQ(2, prompt.kind);
}
