// Resource and command ids of the class library's test modules.
#pragma once

#define IDD_MODULE 100
#define IDS_HELLO 101
#define IDS_APP_TITLE 0xE000

#define ID_ENABLE 201       // its update handler enables and checks the item
#define ID_DISABLE 202      // its update handler disables the item
#define ID_RENAME 203       // its update handler renames the item
#define ID_COMMAND_ONLY 204 // a command handler, no update handler
#define ID_UNHANDLED 205    // no handler at all
#define ID_POPUP_ITEM 206   // an item of a submenu; no handler
