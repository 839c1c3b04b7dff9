/*
 * Builds the database exception from one error or from a chain of them; once constructed, the
 * chain holds at least one entry.
 */
#include <hvdb/DbError.h>

namespace hvdb {

DbError::DbError(long number, const std::string& description, const std::string& source)
    : std::runtime_error(description), chain_{ErrorInfo{number, description, source}} {}

// The message is copied from the last entry before the chain is moved into the member.
DbError::DbError(std::vector<ErrorInfo> chain)
    : std::runtime_error(chain.empty() ? std::string() : chain.back().description), chain_(std::move(chain)) {
    if (chain_.empty()) {
        chain_.push_back(ErrorInfo{kErrEngine, "Unknown database error.", "DAO.DBEngine"});
    }
}

} // namespace hvdb
