// A script file from disk run in a fresh host with a queue of its own:
// what qupdate's export call_script does for tools outside the engine.
#pragma once

// 0 on success, else the fault: 1 the file cannot be opened, 2 its end
// cannot be found, 3 it holds fewer than 2 bytes, 4 its start cannot be
// found again, 5 no buffer, 6 the read failed, 8 no buffer for its UTF-16
// form, 9 the engine did not run it.
int run_script_file(const char* path);
