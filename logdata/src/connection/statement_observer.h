// Every schema statement the engine runs passes here first; tests record
// them to compare the texts (engine_testing.h).
#pragma once

void observe_statement(const char* statement);
