// Database errors: a number as the desktop database engine numbers them, so
// that scripts can route on the numbers they know, a description and the
// object that raised it. Descriptions never hold a password.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace hvdb {

struct ErrorInfo {
    long number = 0;
    std::string description;
    std::string source;
};

// Numbers used by this library. A syntax error is numbered by the kind of the
// statement: INSERT 3134, UPDATE 3144, CREATE TABLE 3290, anything else 3075
// (the number a select or delete with a malformed expression gets); a
// statement that is no SQL statement at all is 3129.
enum ErrorNumber : long {
    kErrEngine = 3000, // any other failure of the database engine
    kErrInvalidArgument = 3001,
    kErrTableExists = 3010,
    kErrNoCurrentRecord = 3021, // "No current record."
    kErrDuplicateValue = 3022, // unique index or primary key violated
    kErrFileNotFound = 3024, // "Could not find file '<name>'."
    kErrDiskFull = 3026,
    kErrReadOnly = 3027,
    kErrNotValidPassword = 3031, // never raised: database files carry no password
    kErrFileInUse = 3045,
    kErrDatabaseDamaged = 3049,
    kErrCannotOpenFile = 3051,
    kErrInvalidPath = 3044,
    kErrTooFewParameters = 3061, // "Too few parameters. Expected N."
    kErrCannotExecuteSelect = 3065,
    kErrSyntaxInExpression = 3075,
    kErrInputTableNotFound = 3078, // "Cannot find the input table or query '<name>'."
    kErrUndefinedFunction = 3085,
    kErrUnknownFieldInInsert = 3127,
    kErrInvalidSqlStatement = 3129,
    kErrSyntaxInInsert = 3134,
    kErrCharactersAfterEnd = 3142,
    kErrSyntaxInUpdate = 3144,
    kErrOdbcCallFailed = 3146, // "ODBC--call failed."
    kErrOdbcConnectionFailed = 3151, // "ODBC--connection to '<dsn>' failed."
    kErrValueTooLarge = 3163,
    kErrInstallableIsam = 3170, // a connect text naming a file type other than ours
    kErrRelatedRecordRequired = 3201,
    kErrDatabaseExists = 3204,
    kErrCurrentlyLocked = 3218,
    kErrInvalidOperation = 3219,
    kErrNotSupported = 3251,
    kErrItemNotFound = 3265,
    kErrExternalTableFormat = 3274, // a spreadsheet file this reader cannot read
    kErrSyntaxInCreateTable = 3290,
    kErrNullNotAllowed = 3314,
    kErrValidationRule = 3317,
    kErrUnrecognizedFormat = 3343,
    kErrIndexExists = 3375,
    kErrTableDoesNotExist = 3376,
    kErrObjectClosed = 3420,
    kErrTypeMismatch = 3464,
};

// Raised by every failing operation. `errors()` holds the whole chain, the
// lowest-level report first (for an ODBC failure the driver's reports) and
// this error itself last, as the engine's Errors collection shows it.
class DbError : public std::runtime_error {
public:
    DbError(long number, const std::string& description, const std::string& source);
    DbError(std::vector<ErrorInfo> chain);

    long number() const { return chain_.back().number; }
    const std::string& description() const { return chain_.back().description; }
    const std::string& source() const { return chain_.back().source; }
    const std::vector<ErrorInfo>& errors() const { return chain_; }

private:
    std::vector<ErrorInfo> chain_;
};

} // namespace hvdb
