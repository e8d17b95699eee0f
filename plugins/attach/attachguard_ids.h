// Resource identifiers of the attachment quarantine module.
#pragma once

// Numbers the module's icon and strings; the icon and the title can share 1 because their resource
// types differ.
#define IDI_ATTACHGUARD 1
#define IDS_TITLE 1
#define IDS_ACTION_RENAMED 341
#define IDS_SENDER 367
#define IDS_FILE_NAME 368
#define IDS_ACTION 369
#define IDS_SENDER_EMAIL 380
#define IDS_FILE_TYPE 381
#define IDS_DATE_TIME 464
#define IDS_ACTION_REPORTED 465
#define IDS_ACTION_RENAMED_REPORTED 466
#define IDS_ACTION_NONE 467
#define IDS_PROPERTIES 652
