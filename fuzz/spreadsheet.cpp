// Spreadsheet files (.xls) opened by the database layer with an "Excel"
// connect text, as a Database Query opens a script's spreadsheet.
//
// Input: the bytes of the file.
//
// Checked: a file is either refused with the layer's error or read into its
// sheets' tables; every table then answers a select of all its rows (or is
// refused by the reader's bounds, as a sheet of 65,536 rows by 256 columns
// whose one cell is its last), and no statement changes the spreadsheet.
#include <hvdb/Dao.h>

#include "FuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = hvfuzz::TempFolder() + "/book.xls";
    hvfuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    static hvdb::DBEngine engine;
    static hvdb::Workspace ws = engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
    for (const char* connect : {"Excel 8.0;HDR=NO", "Excel 8.0;HDR=YES"}) {
        hvdb::Database db;
        try {
            db = ws.OpenDatabase(file, 0, false, connect);
        } catch (const hvdb::DbError&) {
            return 0; // not a spreadsheet this reader takes
        }
        for (const std::string& table : db.TableNames()) {
            std::string quoted = "\"";
            for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            quoted += "\"";
            try {
                hvdb::Recordset rs = db.OpenRecordset("SELECT * FROM " + quoted);
                if (rs.RecordCount() > 0) {
                    rs.MoveFirst();
                    (void)rs.GetRows(rs.RecordCount());
                }
            } catch (const hvdb::DbError& e) {
                // The reader's bounds (time, memory, the values a query
                // gives) may refuse it, as an engine error; nothing else may.
                if (e.number() != hvdb::kErrEngine)
                    hvfuzz::Fail(("a sheet's table did not answer a select: " + e.description()).c_str());
            }
            try {
                db.Execute("DELETE FROM " + quoted);
                hvfuzz::Fail("a statement changed a spreadsheet");
            } catch (const hvdb::DbError& e) {
                if (e.number() != hvdb::kErrReadOnly)
                    hvfuzz::Fail(("a change was refused with " + e.description()).c_str());
            }
        }
        db.Close();
    }
    return 0;
}
