// Identifiers of the plug-in's string table. Kept by hand; shared by the resource script and
// the code.
#pragma once

#define IDS_DISPLAY_NAME 13001
#define IDS_GROUP_PATH 13002
#define IDS_DESCRIPTION 13003
#define IDS_VENDOR 13004
