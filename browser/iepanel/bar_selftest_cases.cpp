// The self-test's fourteen cases and the collection that holds the test.
#include <new>

#include "bar_selftest.h"
#include "ie_plugin_data_transfer.h"
#include "pane_bar_wnd.h"

struct bar_under_test;
pane_bar_wnd& bar_dialog(unit_test_hb_hdlr& test);

namespace {

using order = unit_test_hb_hdlr::order;
using again = unit_test_hb_hdlr::again;

unit_test_hb_hdlr& self(unit_test_impl* test) {
  return *static_cast<unit_test_hb_hdlr*>(test);
}

bool presence(unit_test_hb_hdlr& t, bool ads, bool ac) {
  t.server().ops.ads_plugin = ads;
  t.server().ops.ac_plugin = ac;
  t.server().ops.send_plugin_presence(nullptr);
  pane_bar_wnd& dialog = bar_dialog(t);
  return dialog.ads_plugin_present() == ads && dialog.ac_plugin_present() == ac;
}

bool entry(unit_test_hb_hdlr& t, int index, uint32_t value) {
  t.server().ops.set_state(index, value);
  t.server().ops.push_states(nullptr);
  return (bar_dialog(t).data[index] != 0) == (value != 0);
}

bool flip_all(unit_test_hb_hdlr& t) {
  pane_bar_wnd& dialog = bar_dialog(t);
  uint32_t inverted[transfer_state_count];
  for (int i = 0; i < transfer_state_count; ++i) {
    inverted[i] = dialog.data[i] ? 0 : 1;
    t.server().ops.set_state(i, inverted[i]);
  }
  t.server().ops.push_states(nullptr);
  for (int i = 0; i < transfer_state_count; ++i)
    if (dialog.data[i] != inverted[i]) return false;
  return true;
}

template <order sides, again redo>
bool connects(unit_test_impl* test, int32_t*) {
  return self(test).run_case(sides, redo, nullptr);
}

template <bool (*check)(unit_test_hb_hdlr&)>
bool after_connect(unit_test_impl* test, int32_t*) {
  return self(test).run_case(order::server_first, again::none, check);
}

struct test_case {
  unit_test_callback callback;
  const char* title;
};
const test_case cases[] = {
    {connects<order::bar_first, again::none>, "IE bar running. Loading hb_hdlr"},
    {connects<order::server_first, again::none>, "hb_hdlr running. Loading IE bar"},
    {connects<order::bar_first, again::server>,
     "IE bar running. First terminating then loading again hb_hdlr"},
    {connects<order::server_first, again::bar>,
     "hb_hdlr running. First terminating then loading again IE bar"},
    {after_connect<[](unit_test_hb_hdlr& t) { return presence(t, false, true); }>,
     "Turn off the ads bocking"},
    {after_connect<[](unit_test_hb_hdlr& t) { return presence(t, true, true); }>,
     "Turn on the ads bocking"},
    {after_connect<[](unit_test_hb_hdlr& t) { return presence(t, true, false); }>,
     "Turn off the ac bocking"},
    {after_connect<[](unit_test_hb_hdlr& t) { return presence(t, true, true); }>,
     "Turn on the ac bocking"},
    {after_connect<[](unit_test_hb_hdlr& t) { return entry(t, 3, 0); }>,
     "Turn off the ad bocking by content"},
    {after_connect<[](unit_test_hb_hdlr& t) { return entry(t, 3, 1); }>,
     "Turn on the ad bocking by content"},
    {after_connect<[](unit_test_hb_hdlr& t) { return entry(t, 2, 0); }>,
     "Turn off the ad bocking by size"},
    {after_connect<[](unit_test_hb_hdlr& t) { return entry(t, 2, 1); }>,
     "Turn on the ad bocking by size"},
    {after_connect<flip_all>, "Flip ac blocking properties"},
    {after_connect<[](unit_test_hb_hdlr& t) { return t.server().ops.send_refresh(nullptr); }>,
     "Refresh browser"},
};

}  // namespace

void add_bar_test_cases(unit_test_hb_hdlr& test) {
  for (const test_case& c : cases) test.add_case(c.callback, c.title);
}

unit_test_collection* make_bar_test_collection() {
  auto* collection = new (std::nothrow) unit_test_collection_impl;
  if (!collection) return nullptr;
  if (auto* test = new (std::nothrow) unit_test_hb_hdlr) collection->add(test);
  return collection;
}
