// Converters coming and going: the observers hear of a change at once, the listeners at the
// next processing of window messages, as a window hears of a device change.

#include "platform/device_arrivals.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/application.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

// Records the changes the observers hear of (RecordingObserver does not list them).
struct ChangeObserver : EventObserver {
    ChangeObserver() { Observers::Add(this); }
    ~ChangeObserver() override { Observers::Remove(this); }
    void OnDeviceChange(const DeviceChange& c) override { heard.push_back(c.port); }
    std::vector<std::string> heard;
};

class Arrivals : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    ChangeObserver observer;
    DeviceArrivals arrivals;
    std::vector<std::string> heard;
    DeviceArrivals::Listener Record(const char* who) {
        return [this, who](const DeviceChange& c) {
            heard.push_back(std::string(who) + " " + DeviceChangeName(c.kind) + " " + c.port);
        };
    }
};

TEST_F(Arrivals, ListenersHearAtTheNextProcessingOfMessages) {
    MessageLoop app;
    arrivals.Subscribe(Record("a"));
    arrivals.Subscribe(Record("b"));
    arrivals.Announce({DeviceChange::Kind::Arrived, "COM9", "FTZZ0002"});
    EXPECT_EQ(observer.heard, std::vector<std::string>{"COM9"});
    EXPECT_TRUE(heard.empty());
    app.ProcessMessages();
    EXPECT_EQ(heard, (std::vector<std::string>{"a plug COM9", "b plug COM9"}));
}

TEST_F(Arrivals, AListenerGoneBeforeItsTurnHearsNothing) {
    MessageLoop app;
    const auto id = arrivals.Subscribe(Record("a"));
    arrivals.Announce({DeviceChange::Kind::Removed, "COM9", ""});
    arrivals.Unsubscribe(id);
    app.ProcessMessages();
    EXPECT_TRUE(heard.empty());
}

TEST_F(Arrivals, AChangeStillQueuedWhenTheAnnouncerIsGoneIsDropped) {
    MessageLoop app;
    auto gone = std::make_unique<DeviceArrivals>();
    gone->Subscribe(Record("a"));
    gone->Announce({DeviceChange::Kind::Arrived, "COM9", "FTZZ0002"});
    gone.reset();
    app.ProcessMessages();
    EXPECT_TRUE(heard.empty());
}

TEST_F(Arrivals, WithoutAnApplicationListenersHearAtOnce) {
    arrivals.Subscribe(Record("a"));
    arrivals.Announce({DeviceChange::Kind::Removed, "COM9", ""});
    EXPECT_EQ(heard, std::vector<std::string>{"a unplug COM9"});
}

}  // namespace
}  // namespace bw
