// The side bar's message API: panes and their enumeration, pane and button
// records, kind checks, image lists (and the records refused), style bits
// and metrics.
#include <cstring>
#include <vector>

#include "bar_fixture.h"
#include "draw/draw_manager.h"
#include "panes/xptoolbar_pane.h"
#include "style/explorer_bar_info.h"

namespace {

using pbtest::bar_test;

// Handles are nonzero and 0 stands for no pane, both as an answer and at the end of the
// enumeration. The hot list is checked beside the pane count, since inserting and removing panes
// has to keep the two in step.
TEST_F(bar_test, PanesAreInsertedEnumeratedAndRemoved) {
  make_bar();
  EXPECT_EQ(send(PANEBAR_GET_FIRST_PANE), 0);
  const WPARAM a = insert(1, "A");
  ASSERT_NE(a, 0u);
  EXPECT_EQ(static_cast<WPARAM>(send(PANEBAR_GET_FIRST_PANE)), a);
  EXPECT_EQ(send(PANEBAR_GET_NEXT_PANE, a), 0);
  const WPARAM b = insert(2, "B", 2, 0, a);  // before the first
  EXPECT_EQ(static_cast<WPARAM>(send(PANEBAR_GET_FIRST_PANE)), b);
  EXPECT_EQ(static_cast<WPARAM>(send(PANEBAR_GET_NEXT_PANE, b)), a);
  EXPECT_EQ(send(PANEBAR_GET_PANE_COUNT), 2);
  // Type 7 is refused with handle 0, and the two counts that follow show that the refusal left
  // nothing behind in the pane list or the hot list.
  EXPECT_EQ(insert(7, "unknown"), 0u);
  EXPECT_EQ(send(PANEBAR_GET_PANE_COUNT), 2);
  EXPECT_EQ(cont()->hot_items.count, 2);
  EXPECT_EQ(send(PANEBAR_REMOVE_PANE, b), 1);
  EXPECT_EQ(send(PANEBAR_GET_PANE_COUNT), 1);
  EXPECT_EQ(cont()->hot_items.count, 1);
  EXPECT_EQ(send(PANEBAR_REMOVE_ALL_PANES), 1);
  EXPECT_EQ(send(PANEBAR_GET_PANE_COUNT), 0);
  EXPECT_EQ(cont()->hot_items.count, 0);
}

// Reading and setting treat the type differently: a read writes the pane's type into the record,
// while a set uses the record's type as a check against the pane's kind.
TEST_F(bar_test, PaneInformationIsSetAndRead) {
  make_bar();
  const WPARAM toolbar = insert(1, "Tasks");
  const WPARAM plain = insert(0, "Nothing");
  char text[8] = "xxxxxxx";
  panebar_pane_info info{};
  info.mask = PANE_INFO_TYPE | PANE_INFO_TEXT | PANE_INFO_STATE;
  // A wrong type is put in first, so that the 1 read back can only come from the pane.
  info.type = 9;
  info.text = text;
  info.text_size = sizeof text;
  EXPECT_EQ(send_ptr(PANEBAR_GET_PANE_INFO, toolbar, &info), 1);
  EXPECT_EQ(info.type, 1);
  EXPECT_STREQ(text, "Tasks");
  // The size field works both ways: it goes in as the buffer's 8 bytes and comes back as the
  // text's length, 5, without the terminator.
  EXPECT_EQ(info.text_size, 5);
  EXPECT_EQ(info.state, 2);  // a new pane is collapsed

  // A record of another kind changes nothing, and still answers 1.
  panebar_pane_info other{};
  other.mask = PANE_INFO_TYPE | PANE_INFO_TEXT;
  other.type = 2;
  other.text = const_cast<char*>("Changed");
  EXPECT_EQ(send_ptr(PANEBAR_SET_PANE_INFO, toolbar, &other), 1);
  // With the matching type the state is taken. The text bit is left out of the mask, so the
  // "Changed" still in the record must not reach the pane.
  other.type = 1;
  other.mask = PANE_INFO_TYPE | PANE_INFO_STATE;
  other.state = 0;
  EXPECT_EQ(send_ptr(PANEBAR_SET_PANE_INFO, toolbar, &other), 1);
  // The first read left 5 here, which has no room for the terminator of "Tasks", so the size is
  // set again before each read.
  info.text_size = sizeof text;
  send_ptr(PANEBAR_GET_PANE_INFO, toolbar, &info);
  EXPECT_STREQ(text, "Tasks");
  EXPECT_EQ(info.state, 0);

  // For a pane of type 0 the read still answers 1 but leaves the buffer alone; the known word in
  // it makes that visible.
  std::strcpy(text, "keep");
  info.text_size = sizeof text;
  EXPECT_EQ(send_ptr(PANEBAR_GET_PANE_INFO, plain, &info), 1);
  EXPECT_STREQ(text, "keep");
}

// The hot list holds the pane's own entry and one for each button: 1 after the insert, 2 with
// button 40, 3 with button 41, and 2 again once the last button is removed. Removing all buttons
// empties it altogether, the pane's entry included.
TEST_F(bar_test, ButtonsAreAddedReadChangedAndRemoved) {
  make_bar();
  const WPARAM pane = insert(1);
  EXPECT_EQ(send(PANEBAR_REMOVE_LAST_BUTTON, pane), 0);
  EXPECT_EQ(add_button(pane, 40, "Open"), 1);
  EXPECT_EQ(send(PANEBAR_GET_BUTTON_COUNT, pane), 1);
  EXPECT_EQ(cont()->hot_items.count, 2);
  EXPECT_EQ(add_button(pane, 41, "Close"), 1);
  const WPARAM first = static_cast<WPARAM>(send(PANEBAR_GET_FIRST_BUTTON, pane));
  const WPARAM second = static_cast<WPARAM>(send(PANEBAR_GET_NEXT_BUTTON, pane, first));
  ASSERT_NE(second, 0u);
  EXPECT_EQ(send(PANEBAR_GET_NEXT_BUTTON, pane, second), 0);

  // The second text starts as junk, so the empty string expected below proves that the read wrote
  // a terminator for a button without a second text.
  char text[16], second_text[16] = "junk";
  panebar_button_info info{};
  info.mask = BUTTON_INFO_ID | BUTTON_INFO_TEXT | BUTTON_INFO_SECOND_TEXT | BUTTON_INFO_STATE;
  info.text = text;
  info.text_size = sizeof text;
  info.second_text = second_text;
  info.second_text_size = sizeof second_text;
  // The button record messages answer 0 even when they succeed, unlike the pane record messages,
  // so the test has to look at the record itself.
  EXPECT_EQ(send_ptr(PANEBAR_GET_BUTTON_INFO, first, &info), 0);
  EXPECT_EQ(info.command_id, 40);
  EXPECT_STREQ(text, "Open");
  EXPECT_STREQ(second_text, "");
  EXPECT_EQ(info.second_text_size, 0);
  // The button was added without a state, so this bit is one that a new button gets by default.
  EXPECT_EQ(info.state & 1, 1);

  panebar_button_info change{};
  change.mask = BUTTON_INFO_TEXT;
  change.text = const_cast<char*>("Opened");
  EXPECT_EQ(send_ptr(PANEBAR_SET_BUTTON_INFO, first, &change), 0);
  // The size came back as 4, the length of "Open", and has to be the buffer's size again before
  // the longer "Opened" is read.
  info.text_size = sizeof text;
  send_ptr(PANEBAR_GET_BUTTON_INFO, first, &info);
  EXPECT_STREQ(text, "Opened");
  // A handle no toolbar pane holds: nothing.
  int unrelated = 0;
  // Success answers 0 as well, so the value alone tells little; the point is that a pointer to a
  // plain int is looked up and not used as a button.
  EXPECT_EQ(send_ptr(PANEBAR_SET_BUTTON_INFO, reinterpret_cast<WPARAM>(&unrelated), &change), 0);

  EXPECT_EQ(send(PANEBAR_REMOVE_LAST_BUTTON, pane), 1);
  EXPECT_EQ(send(PANEBAR_GET_BUTTON_COUNT, pane), 1);
  EXPECT_EQ(cont()->hot_items.count, 2);
  EXPECT_EQ(send(PANEBAR_REMOVE_ALL_BUTTONS, pane), 1);
  EXPECT_EQ(send(PANEBAR_GET_BUTTON_COUNT, pane), 0);
  EXPECT_EQ(cont()->hot_items.count, 0);  // the whole hot list
}

// Buttons and pane data belong to type 1, the status text to type 2 and the hosted window with its
// option to type 3. Each message in the table goes to a pane of another type.
TEST_F(bar_test, MessagesForAnotherKindOfPaneAnswerZero) {
  make_bar();
  const WPARAM toolbar = insert(1), status = insert(2), hosting = insert(3);
  panebar_pane_data data{};
  panebar_button_info button{};
  struct kind_case {
    UINT message;
    WPARAM pane;
    LPARAM lparam;
  };
  const kind_case cases[] = {
      {PANEBAR_SET_PANE_DATA, status, reinterpret_cast<LPARAM>(&data)},
      {PANEBAR_GET_PANE_DATA, hosting, reinterpret_cast<LPARAM>(&data)},
      {PANEBAR_ADD_BUTTON, status, reinterpret_cast<LPARAM>(&button)},
      {PANEBAR_REMOVE_LAST_BUTTON, status, 0},
      {PANEBAR_GET_BUTTON_COUNT, hosting, 0},
      {PANEBAR_GET_FIRST_BUTTON, status, 0},
      {PANEBAR_GET_NEXT_BUTTON, status, 0},
      {PANEBAR_REMOVE_ALL_BUTTONS, hosting, 0},
      {PANEBAR_SET_STATUS_TEXT, toolbar, reinterpret_cast<LPARAM>("text")},
      {PANEBAR_SET_PANE_WINDOW, toolbar, reinterpret_cast<LPARAM>(bar)},
      {PANEBAR_GET_PANE_WINDOW, status, 0},
      {PANEBAR_SET_PANE_WINDOW_OPTION, toolbar, 1},
  };
  for (const auto& c : cases) {
    // The message number is the only thing that tells the cases apart when one of them fails.
    SCOPED_TRACE(c.message);
    EXPECT_EQ(send(c.message, c.pane, c.lparam), 0);
  }
  // The same messages sent to the right kind answer 1, which shows that the zeros above come from
  // the kind of pane and not from the arguments.
  EXPECT_EQ(send(PANEBAR_SET_STATUS_TEXT, status, reinterpret_cast<LPARAM>("Ready")), 1);
  EXPECT_EQ(send(PANEBAR_SET_PANE_WINDOW_OPTION, hosting, 1), 1);
  EXPECT_EQ(send_ptr(PANEBAR_GET_PANE_DATA, toolbar, &data), 1);
  // The record went in zeroed, yet the handle of the following pane comes back in it.
  EXPECT_EQ(data.next_pane, status);
  EXPECT_EQ(data.image_list, nullptr);
}

// Three 2 x 2 images, each a colour of its own.
std::vector<unsigned char> three_images() {
  // Width 2 by height 2 by 3 images by 4 bytes a pixel gives 48 bytes. Byte i holds i * 7 cut to
  // eight bits, so byte 5 is 35 and byte 37, from 259, is 3.
  std::vector<unsigned char> pixels(2 * 2 * 3 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  return pixels;
}

TEST_F(bar_test, ImageListsAreCopied) {
  make_bar();
  std::vector<unsigned char> pixels = three_images();
  // The record states room for four images, 64 bytes, but the vector holds three, 48 bytes. A copy
  // that read the whole room would run past its end.
  panebar_image_list record{2, 2, 3, 4, 4, pixels.data()};
  EXPECT_EQ(send_ptr(PANEBAR_SET_IMAGE_LIST, 0, &record), 1);
  // If the bar had kept the sender's pointer, byte 5 would now read 0 and not 5 * 7 = 35.
  pixels.assign(pixels.size(), 0);  // the sender's own copy goes
  auto* copy = reinterpret_cast<panebar_image_list*>(send(PANEBAR_GET_IMAGE_LIST));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->width, 2);
  EXPECT_EQ(copy->count, 3);
  EXPECT_EQ(copy->pixels[5], 35);

  const WPARAM toolbar = insert(1);
  // The assignment may replace the vector's buffer, so the record must be pointed at the new
  // pixels before it is sent again.
  pixels = three_images();
  record.pixels = pixels.data();
  panebar_pane_data data{PANE_DATA_IMAGES, &record, 0};
  EXPECT_EQ(send_ptr(PANEBAR_SET_PANE_DATA, toolbar, &data), 1);
  panebar_pane_data read{};
  send_ptr(PANEBAR_GET_PANE_DATA, toolbar, &read);
  ASSERT_NE(read.image_list, nullptr);
  EXPECT_EQ(read.image_list->count, 3);
  // Another address with equal bytes means that the pane made a copy of the pixels too, not just
  // of the record.
  EXPECT_NE(read.image_list->pixels, pixels.data());
  EXPECT_EQ(std::memcmp(read.image_list->pixels, pixels.data(), pixels.size()), 0);
}

TEST_F(bar_test, UnusableImageListRecordsAreRefused) {
  make_bar();
  std::vector<unsigned char> pixels = three_images();
  const panebar_image_list good{2, 2, 3, 4, 4, pixels.data()};
  // In the first record the pixel count is 2 to the power 60, which wraps to 0 in 32-bit
  // arithmetic and would pass for an empty list. In the second, 1024 * 1024 * 4 bytes is 4 MiB an
  // image, and 17 of them make 68 MiB.
  const panebar_image_list refused[] = {
      {0x40000000, 0x40000000, 1, 1, 1, pixels.data()},  // the size overflows
      {1024, 1024, 1, 1, 17, pixels.data()},             // 68 MiB
      {2, 2, 5, 4, 4, pixels.data()},                    // more images than room
      {2, 2, 3, 4, 4, nullptr},                          // images without pixels
      {-2, 2, 1, 4, 4, pixels.data()},
  };
  for (const auto& record : refused) {
    SCOPED_TRACE(record.width);
    // A good list is set before each refused one, so the 0 read back shows that a refusal also
    // drops the list held before. The set message answers 1 in either case; only the read tells.
    send_ptr(PANEBAR_SET_IMAGE_LIST, 0, &good);
    EXPECT_EQ(send_ptr(PANEBAR_SET_IMAGE_LIST, 0, &record), 1);
    EXPECT_EQ(send(PANEBAR_GET_IMAGE_LIST), 0);
  }
}

TEST_F(bar_test, StyleBitsSetAndClear) {
  make_bar();
  // A marker colour: changing the style bits has to set the style up afresh, which overwrites it.
  ExplorerBarInfo::current->bar_style.fill_start = style_colour::from(RGB(1, 2, 3));
  EXPECT_EQ(send(PANEBAR_SET_STYLE_BITS, 2, 1), 2);
  EXPECT_EQ(send(PANEBAR_GET_STYLE_BITS), 2);
  EXPECT_EQ(draw_manager::current->get_style_bits(), 2);
  EXPECT_NE(ExplorerBarInfo::current->bar_style.fill_start.colorref(), RGB(1, 2, 3));
  // The last argument chooses between setting and clearing, and the answer is the new value: 2
  // with 1 set gives 3, and 3 with 2 cleared gives 1.
  EXPECT_EQ(send(PANEBAR_SET_STYLE_BITS, 1, 1), 3);
  EXPECT_EQ(send(PANEBAR_SET_STYLE_BITS, 2, 0), 1);
  EXPECT_EQ(draw_manager::current->get_style_bits(), 1);
}

TEST_F(bar_test, MetricsAreReadAndSet) {
  make_bar(300, 400);
  panebar_metrics m{};
  m.mask = METRICS_WIDTH | METRICS_FONT | METRICS_LINK | METRICS_GREY | METRICS_BODY;
  // The metrics record travels in wParam, not in lParam as the pane and button records do.
  EXPECT_EQ(send(PANEBAR_GET_METRICS, reinterpret_cast<WPARAM>(&m)), 0);
  // This refers to the live style object, so the checks after the set below read the changed
  // values through it.
  const ExplorerBarInfo& style = *ExplorerBarInfo::current;
  EXPECT_EQ(m.width, 200);
  EXPECT_STREQ(m.font.face_name, style.header_style.caption_font.lfFaceName);
  EXPECT_EQ(m.font.weight, 0);
  EXPECT_EQ(m.font.italic | m.font.underline | m.font.strike_out, 0);
  EXPECT_LT(m.font.height, 0);  // a point size at the screen's resolution
  EXPECT_EQ(m.link_colour, style.task_style.text_colour.colorref());
  EXPECT_EQ(m.grey_colour, GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(m.body_colour, style.body_style.body_fill.colorref());

  panebar_metrics set{};
  set.mask = METRICS_WIDTH | METRICS_LINK | METRICS_BODY;
  set.width = 180;
  set.link_colour = RGB(10, 20, 30);
  set.body_colour = RGB(40, 50, 60);
  EXPECT_EQ(send(PANEBAR_SET_METRICS, reinterpret_cast<WPARAM>(&set)), 0);
  RECT r{};
  GetWindowRect(bar, &r);
  EXPECT_EQ(r.right - r.left, 180);
  EXPECT_EQ(r.bottom - r.top, 400);
  // A COLORREF carries no alpha, so setting the link colour has to supply the opaque 255 itself.
  EXPECT_EQ(style.task_style.text_colour.alpha, 255);
  EXPECT_EQ(style.body_style.body_fill.colorref(), RGB(40, 50, 60));
  // The bar holds on to its size: asked for 250 x 300, it stays at the 180 set through the metrics
  // and at a height of 400.
  SetWindowPos(bar, nullptr, 0, 0, 250, 300, SWP_NOZORDER);
  GetWindowRect(bar, &r);
  EXPECT_EQ(r.right - r.left, 180);
  EXPECT_EQ(r.bottom - r.top, 400);
}

}  // namespace
