// The engine's side of the host contract, served by the tests' fake host.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "host_services.h"
#include "interfaces/harbelt_ids.h"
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
  // The stand-in host that the system runs under hands its service to the
  // engine under the shared identifiers, and shows and withdraws by them.
  host_services host;
  host_notification_service* alerts = get_notification_service(&host);
  ASSERT_EQ(alerts, static_cast<host_notification_service*>(&host.alerts));
  alert_record record;
  record.title = "Log Cleaner";
  record.text = "cleaning";
  record.id = cleaner_alert_id;
  alerts->show_alert(&record);
  ASSERT_EQ(host.alerts.alerts.size(), 1u);
  EXPECT_EQ(host.alerts.alerts[0].title, "Log Cleaner");
  EXPECT_EQ(host.alerts.alerts[0].text, "cleaning");
  alerts->withdraw_alert(cleaner_alert_id);
  EXPECT_TRUE(host.alerts.alerts[0].withdrawn);

  // The tests' fake host answers the same identifiers, and none when off.
  fake_host fake;
  EXPECT_EQ(get_notification_service(&fake), static_cast<host_notification_service*>(&fake.alerts));
  fake.alerts_enabled = false;
  EXPECT_EQ(get_notification_service(&fake), nullptr);
  EXPECT_EQ(get_notification_service(nullptr), nullptr);
}

}  // namespace
}  // namespace enginetest
