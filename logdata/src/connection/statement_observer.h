// Every schema statement the engine runs passes here first; tests record
// them to compare the texts.
#pragma once

using statement_observer = void (*)(const char* statement, void* context);
void set_statement_observer(statement_observer observer, void* context);
void observe_statement(const char* statement);
