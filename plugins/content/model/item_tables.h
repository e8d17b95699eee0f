// The fixed tables of the active-content settings: the 13 items with their
// texts and groups, the five states with their code characters, and the two
// item tables (global for "*" and "@mail", site for the site entries) with
// each item's default and allowed states. Used by host_config and the
// plug-in's dialogs.
#pragma once

#include <cstdint>

#include <windows.h>

inline constexpr int kItemCount = 13;

// State values (they differ from their code characters).
namespace item_state {
constexpr int use_default = 0;  // '0'
constexpr int prompt = 1;       // '2'
constexpr int block = 2;        // '3'
constexpr int permit = 3;       // '1'
constexpr int first_frame = 4;  // '4'
}  // namespace item_state

// Items by index.
namespace content_item {
constexpr int cookies = 0;
constexpr int activex = 1;
constexpr int java_applets = 2;
constexpr int referrers = 3;
constexpr int flash = 4;
constexpr int hidden_frames = 5;
constexpr int animated_gif = 6;
constexpr int external_content = 7;
constexpr int javascript = 8;
constexpr int vbscript = 9;
constexpr int scripting_activex = 10;
constexpr int navigation_scripts = 11;
constexpr int popups = 12;
}  // namespace content_item

// One state: value, code character, name, short name and the help context
// of its choice button.
struct state_record {
  int value;
  char code;
  UINT name_id;
  UINT short_name_id;
  UINT help_id;
};

struct group_record {
  UINT name_id;
  UINT icon_id;
  UINT description_id;
};

// One row of an item table; the allowed states in the order they are offered.
struct item_record {
  int item;
  UINT name_id;
  UINT short_name_id;
  UINT group_id;
  UINT description_id;
  int default_state;
  const state_record* const* allowed;
  int allowed_count;
  UINT icon_id;
};

// The state of that value, or null.
const state_record* state_of(int value);
// The three groups in order.
const group_record* group_table();
inline constexpr int kGroupCount = 3;
// The table of "*" and "@mail" (global) or of the site entries.
const item_record* item_table(bool global);
