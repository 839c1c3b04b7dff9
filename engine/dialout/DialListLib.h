#pragma once
// The queue's writers and its local search: the drop files data\DialListNew.txt
// and .xml, data\OutDial_New.txt and .xml (one call per text line or per
// <OutDialEntry> element), the two entry parsers (also used for escalation
// texts), the due-call query and the once-a-second search of the local file.
//
// A drop file is claimed by renaming it to "<name>.import" (a file changed in
// the last second is left for the next pick-up, so that one still being
// written is never read half); its entries are stored in one transaction and
// the work file is removed only once they all are. An entry that does not
// parse is skipped with a trace line. Producers should still write to another
// name and rename the finished file into place.
#include <cstdint>
#include <string>
#include <vector>

#include "dialout/DialListDb.h"
#include <hvdb/Dao.h>
#include <hvdb/Value.h>

namespace engine {

class HvEngine;

// Start-up: opens the queue and picks up the drop files.
void DialListInit(HvEngine& e);
// Picks up the four drop files in their order. 0.
std::int16_t DialListLoadNewFiles(HvEngine& e);
// Imports one drop file (a file-system path); the number of entries stored,
// -1 when there is no such file (or no plain file), -2 when storing failed:
// the file is kept for the next pick-up while another writer holds the
// queue, else set aside as "<file>.failed-<yyyymmddhhnnss>". An entry the
// queue refuses for its values is skipped; the others are stored.
std::int32_t DialListLoadFileTXT(HvEngine& e, const std::string& fsPath);
std::int32_t DialListLoadFileXML(HvEngine& e, const std::string& fsPath);
// The parsers fill staging record 1: 1 when it holds the entry; -1 when the
// text is rejected (TXT: the line is changed in place, quoted commas
// protected as "P"); 0 when an error ended the XML parse.
// Whether a number may be queued: it holds no control character (a line
// break in a number would forge lines of the result files).
bool PhoneNumberAcceptable(const std::string& number);

std::int16_t DialListParseInputTXT(HvEngine& e, std::string& line);
std::int16_t DialListParseInputXML(HvEngine& e, const std::string& xml);

// The due-call query for a device number (-1 for any line) and an engine
// ("ADO" the outside queue, anything else the local file), with the values
// its markers take.
struct DueCallQuery {
    std::string sql;
    std::vector<hvdb::Value> params;
};
DueCallQuery DialListDbFindDueCallForLine_BuildSQL(HvEngine& e, std::int16_t& device, const std::string& engineName);
// The local search of one line (-1: any line): 2 when staging record 2 holds
// a due row, -2 when none is due, -1 on an error.
std::int16_t DialListDbFindDueCallForLine_MSAccess(HvEngine& e, std::int32_t lineId);
// One tick's local search: the calls started, -1 when no line is open.
std::int32_t StartAnyPossibleOutDials_MSAccess(HvEngine& e);
// True when the line may take a queued call now (device, no call, idle, not
// exiting, ready and allowed to dial out).
bool LineFreeForDialout(HvEngine& e, std::int32_t lineId);
// The current row of a record set of the due-call query as a staged entry
// (CallerId from Options; a Null number reads as 0, Priority too).
void ReadQueueRow(const hvdb::Recordset& rs, DialListEntry& r, const std::string& source);

} // namespace engine
