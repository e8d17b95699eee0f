// The in-process frame fixture: folder, settings file, frame creation and the recording plug-in's
// log.
#include "frame_fixture.h"

#include <filesystem>
#include <sstream>

#include "app/viewer_paths.h"
#include "call_log.h"
#include "hb_input.h"
#include "hb_test.h"

namespace viewertest {

void FrameTest::SetUp() {
  // The frame's timer runs only when a test moves the clock.
  HbClockSetVirtual(TRUE);
  // Each test counts its own message boxes and presses its own keys.
  HbTestReset(HB_RESET_MESSAGE_BOXES | HB_RESET_INPUT);
  folder = hbtest::make_temp_dir("viewer") + "/";
  viewer_testing::set_program_folder(folder);
  program = std::make_unique<::module>(GetModuleHandleA(nullptr));
  WNDCLASSA wc{};
  wc.lpfnWndProc = win_impl::initial_window_proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = frame_class_name;
  RegisterClassA(&wc);
  INITCOMMONCONTROLSEX classes{sizeof classes, 0x5FF};
  InitCommonControlsEx(&classes);
  clear_calls();
}

void FrameTest::TearDown() {
  destroy_frame();
  program.reset();
  HbClockSetVirtual(FALSE);
}

void FrameTest::write_ini(const std::string& text) {
  ASSERT_TRUE(hbtest::write_file(folder + "hb_viewer.ini", text));
}

std::string FrameTest::ini_value(const char* section, const char* key) {
  char value[1024] = {};
  GetPrivateProfileStringA(section, key, "<none>", value, sizeof value,
                           (folder + "hb_viewer.ini").c_str());
  return value;
}

std::string FrameTest::plugin_path() const {
  return hbtest::test_dir() + "/recording_plugin.hfp";
}

void FrameTest::use_recording(const std::string& entry) {
  write_ini("[Plugins]\nContents=" + plugin_path() + (entry.empty() ? "" : "," + entry) + "\n");
}

void FrameTest::use_hb_log() {
  for (const char* file : {"hb_log.dll", "hb_log.en", "hb_data.dll", "hb_data.en", "rc_macro.lst"})
    std::filesystem::copy_file(hbtest::out_dir() + "/" + file, folder + file);
  write_ini("[Plugins]\nContents=" + folder + "hb_log.dll\n");
}

void FrameTest::use_harbelt() {
  namespace fs = std::filesystem;
  // One folder is harbelt's and hb_log's: both engines open its database,
  // and harbelt's registration puts its connection log's view into hb_log.ini.
  for (const char* name : {"harbelt", "engine.dll", "hb_data.de", "libplatform.so", "libhbaccess.so"})
    if (fs::exists(fs::path(hbtest::out_dir()) / name) && !fs::exists(fs::path(folder) / name))
      fs::copy_file(fs::path(hbtest::out_dir()) / name, fs::path(folder) / name);
  // harbelt stamps the records of fixed pictures with times of a day long
  // gone: the cleaner keeps them all the same.
  ASSERT_TRUE(hbtest::write_file(folder + "hb_data.ini", "[Cleaner]\nEnableExpiredTime=no\n"));
}

void FrameTest::run_harbelt(std::vector<std::string> args) {
  args.insert(args.begin(), folder + "harbelt");
  hbtest::program_result result = hbtest::run_program(args, hbtest::this_environment());
  ASSERT_EQ(result.code, 0) << result.output;
}

void FrameTest::create_frame(int width, int height) {
  frame = std::make_unique<main_frame>();
  frame->state().read();
  RECT r{0, 0, width, height};
  ASSERT_TRUE(frame->create(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, r, "Viewer",
                            nullptr, nullptr, frame_class_name));
  ShowWindow(frame->window, SW_SHOW);
  hbtest::pump();
}

void FrameTest::destroy_frame() {
  if (frame && frame->window) DestroyWindow(frame->window);
  hbtest::pump();
  frame.reset();
  // The frame's destruction ends the thread's loop with a quit, which the
  // program's loop takes; here it would end the next test's pumps and dialogs.
  MSG quit;
  while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

std::vector<std::string> FrameTest::calls() {
  std::vector<std::string> lines;
  std::istringstream in(hbtest::read_file(hb::host::root_file("recording_plugin.log")));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void FrameTest::clear_calls() {
  hbtest::write_file(hb::host::root_file("recording_plugin.log"), "");
}

bool FrameTest::called(const std::string& line) {
  for (const std::string& l : calls())
    if (l == line) return true;
  return false;
}

HTREEITEM FrameTest::item(const std::string& label, HTREEITEM from) {
  HWND tree = frame->console_tree();
  HTREEITEM at = from ? from : TreeView_GetRoot(tree);
  for (; at; at = TreeView_GetNextSibling(tree, at)) {
    if (frame->node_label(at) == label) return at;
    if (HTREEITEM child = TreeView_GetChild(tree, at))
      if (HTREEITEM found = item(label, child)) return found;
  }
  return nullptr;
}

void FrameTest::select(HTREEITEM at) {
  (void)TreeView_SelectItem(frame->console_tree(), at);
  hbtest::pump();
}

}  // namespace viewertest
