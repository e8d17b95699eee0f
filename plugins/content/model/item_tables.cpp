// The items, groups and states of the active-content settings and the two item tables.
#include "item_tables.h"

namespace {

// Defines the states, groups and items as constants and builds two item tables from them at
// compile time. Both tables take their texts from kTexts and differ in default state and allowed
// states. The rows point into the state lists, which point into kStates, so everything handed out
// lives as long as the program and must not be freed.
constexpr state_record kStates[] = {
    {item_state::use_default, '0', 132, 132, 769}, {item_state::prompt, '2', 129, 129, 771},
    {item_state::block, '3', 130, 161, 772},       {item_state::permit, '1', 128, 160, 770},
    {item_state::first_frame, '4', 131, 162, 773},
};

// These names are tied to positions in kStates; reordering that array changes what each one means.
constexpr const state_record* kDefault = &kStates[0];
constexpr const state_record* kPrompt = &kStates[1];
constexpr const state_record* kBlock = &kStates[2];
constexpr const state_record* kPermit = &kStates[3];
constexpr const state_record* kFirstFrame = &kStates[4];

// The order is the one in which the choices are offered. Global lists have no kDefault and site
// lists no kPrompt.
constexpr const state_record* kGlobalThree[] = {kPermit, kPrompt, kBlock};
constexpr const state_record* kGlobalTwo[] = {kPermit, kBlock};
constexpr const state_record* kGlobalGif[] = {kPermit, kFirstFrame, kBlock};
constexpr const state_record* kSiteThree[] = {kPermit, kBlock, kDefault};
constexpr const state_record* kSiteGif[] = {kPermit, kFirstFrame, kBlock, kDefault};

// The first number of each group is what the group column of kTexts refers to.
constexpr group_record kGroups[] = {{64, 122, 20}, {65, 120, 21}, {66, 121, 23}};

// Name, short name, group and description of each item.
struct item_texts {
  UINT name, short_name, group, description;
};
// A row's position is its item index, so the order must match content_item: row 8 is javascript,
// in group 66.
constexpr item_texts kTexts[kItemCount] = {
    {48, 176, 64, 17}, {49, 177, 64, 18}, {50, 178, 64, 19}, {51, 179, 64, 24}, {52, 180, 65, 22},
    {53, 181, 65, 30}, {54, 182, 65, 31}, {55, 183, 65, 32}, {56, 184, 66, 25}, {57, 185, 66, 26},
    {58, 186, 66, 27}, {59, 187, 66, 28}, {60, 188, 66, 29},
};

template <size_t N>
constexpr int count_of(const state_record* const (&)[N]) {
  // Taken from the array's type, so a list can grow without a separate count to update.
  return static_cast<int>(N);
}

// Every global item defaults to permit, so each list used here must contain it.
constexpr item_record global_row(int item) {
  const item_texts& t = kTexts[item];
  if (item == content_item::animated_gif)
    return {item, t.name, t.short_name, t.group, t.description, item_state::permit, kGlobalGif, count_of(kGlobalGif), 0};
  if (item == content_item::hidden_frames || item == content_item::external_content ||
      item == content_item::navigation_scripts)
    return {item, t.name, t.short_name, t.group, t.description, item_state::permit, kGlobalTwo, count_of(kGlobalTwo), 0};
  return {item, t.name, t.short_name, t.group, t.description, item_state::permit, kGlobalThree, count_of(kGlobalThree), 0};
}

// Every site item starts at use_default, which both site lists allow.
constexpr item_record site_row(int item) {
  const item_texts& t = kTexts[item];
  if (item == content_item::animated_gif)
    return {item, t.name, t.short_name, t.group, t.description, item_state::use_default, kSiteGif, count_of(kSiteGif), 0};
  return {item, t.name, t.short_name, t.group, t.description, item_state::use_default, kSiteThree, count_of(kSiteThree), 0};
}

template <class Row>
constexpr auto make_table(Row row) {
  // The array is wrapped in a struct because a function cannot return a bare array.
  struct table {
    item_record rows[kItemCount];
  } t{};
  for (int i = 0; i < kItemCount; ++i) t.rows[i] = row(i);
  return t;
}

constexpr auto kGlobalTable = make_table(global_row);
constexpr auto kSiteTable = make_table(site_row);

}  // namespace

const state_record* state_of(int value) {
  // Searches all states whatever the item; host_config::find_state is the one that respects an
  // item's allowed list.
  for (const state_record& s : kStates)
    if (s.value == value) return &s;
  return nullptr;
}

const group_record* group_table() {
  return kGroups;
}

const item_record* item_table(bool global) {
  // Points to the first of kItemCount rows. No length comes with it, so callers must keep the
  // index from 0 to 12.
  return global ? kGlobalTable.rows : kSiteTable.rows;
}
