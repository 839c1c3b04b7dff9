#pragma once
// The Database Query module (its start is StartModule_DatabaseQuery of
// modModuleStarts.h) and its wait, state 1400 LsDbQuery: the prompt that
// plays while the query runs, and the success path held until it ends.
//
// The statement is the module's template: each substituted value is a bound
// parameter (a quoted literal holding a token is one parameter, a bare token
// is one), and whether it reads or changes the database is decided from the
// template. A token cannot stand for a table or column name.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;
struct LineEvent;

void LsDbQuery(LineContext& c, const LineEvent& ev);

} // namespace engine
