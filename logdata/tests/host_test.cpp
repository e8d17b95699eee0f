// The engine's side of the host contract, served by the tests' fake host.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "plugin_face/host_calls.h"

namespace enginetest {
namespace {

void count_call(WPARAM, LPARAM, void* context) { ++*static_cast<int*>(context); }

TEST(HostContract, CallbackRegistrationRoundTrip) {
  fake_host host;
  int calls = 0;
  uint32_t message = 0;
  int32_t id = register_host_callback(&host, &calls, count_call, &message);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(message, 0xC100u);
  EXPECT_TRUE(host.deliver(message));
  EXPECT_EQ(calls, 1);
  unregister_host_callback(&host, id);
  EXPECT_FALSE(host.deliver(message));
  EXPECT_EQ(host.queries, (std::vector<int>{29, 30}));

  EXPECT_EQ(register_host_callback(nullptr, &calls, count_call, &message), -1);
}

TEST(HostContract, NotificationService) {
  fake_host host;
  host_notification_service* alerts = get_notification_service(&host);
  ASSERT_NE(alerts, nullptr);
  char record[60] = {1, 2, 3};
  alerts->show_alert(record);
  EXPECT_EQ(host.alerts.shown.size(), 1u);
  host.alerts_enabled = false;
  EXPECT_EQ(get_notification_service(&host), nullptr);
  EXPECT_EQ(get_notification_service(nullptr), nullptr);
}

}  // namespace
}  // namespace enginetest
