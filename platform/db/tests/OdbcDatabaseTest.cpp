#include "DbTestSupport.h"

namespace {

using hvdb::Database;
using hvdb::DbError;
using hvdb::Value;
using hvdbtest::expectDbError;

TEST(OdbcPlaceholder, Builds) {}

} // namespace
