/*
 * Checks two kinds of text handling without opening a database: passwords must vanish from connect
 * strings and driver messages, and :name parameters must become ? markers with their names listed
 * in order. The larger groups are tables of input and expected output run through one
 * parameterized test each, so a new case is just a new row.
 */
#include "../src/Backend.h"
#include <hvdb/Dao.h>

#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* label;
    const char* in;
    const char* out;
};

// Shares its name with the function under test, so the test body has to call that one as
// hvdb::MaskConnect.
class MaskConnect : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskConnect, HidesEveryPassword) { EXPECT_EQ(hvdb::MaskConnect(GetParam().in), GetParam().out); }

// A braced value such as {a;b=c} is masked whole despite its semicolon, and a PWD= inside the
// value of DSN is no key. Labels become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Db, MaskConnect,
    ::testing::Values(
        MaskCase{"dsn", "ODBC;DSN=Sales;UID=ivr;PWD=s3cret", "ODBC;DSN=Sales;UID=ivr;PWD=***"},
        MaskCase{"middleAndCase", "ODBC;pwd=s3cret;DSN=Sales", "ODBC;pwd=***;DSN=Sales"},
        MaskCase{"braced", "DRIVER={SQLite3};PWD={a;b=c};UID=u", "DRIVER={SQLite3};PWD=***;UID=u"},
        MaskCase{"passwordKey", "Provider=x;Password=hunter2;User ID=sa", "Provider=x;Password=***;User ID=sa"},
        MaskCase{"blanksAroundKey", "DSN=a; PWD =x y;", "DSN=a; PWD =***;"},
        MaskCase{"equalsInValue", "PWD=a=b;DSN=q", "PWD=***;DSN=q"},
        MaskCase{"emptyPassword", "DSN=q;PWD=;UID=u", "DSN=q;PWD=***;UID=u"},
        MaskCase{"twoPasswords", "PWD=1;PASSWORD=2", "PWD=***;PASSWORD=***"},
        MaskCase{"lookAlikeKeys", "PWDX=1;XPWD=2;DSN=PWD=", "PWDX=1;XPWD=2;DSN=PWD="},
        MaskCase{"none", "ODBC;DRIVER={SQLite3};Database=/tmp/a.db", "ODBC;DRIVER={SQLite3};Database=/tmp/a.db"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SecretMasking, LiteralSecretsAreMaskedInDriverTexts) {
    EXPECT_EQ(hvdb::detail::maskSecrets("cannot open /data/s3cret/x.db (s3cret)", {"", "s3cret"}),
              "cannot open /data/***/x.db (***)");
    // In free text the value ends at the blank, while a connect string masks "x y" up to the
    // semicolon.
    EXPECT_EQ(hvdb::detail::maskSecrets("attempt with PWD=abc failed", {}), "attempt with PWD=*** failed");
}

struct NamedCase {
    const char* label;
    const char* in;
    const char* sql;
    // One name for each ?, so a repeated name is listed again: x, y, x.
    std::vector<std::string> markers;
};

class NamedParameters : public ::testing::TestWithParam<NamedCase> {};

TEST_P(NamedParameters, BecomePositionalMarkers) {
    const hvdb::detail::NamedSql r = hvdb::detail::rewriteNamedParameters(GetParam().in);
    EXPECT_EQ(r.sql, GetParam().sql);
    EXPECT_EQ(r.markers, GetParam().markers);
}

// A doubled quote does not end a quoted text, and an unclosed one runs to the end, so neither lets
// a later colon start a parameter.
INSTANTIATE_TEST_SUITE_P(
    Db, NamedParameters,
    ::testing::Values(
        NamedCase{
            "plain", "SELECT * FROM t WHERE a = :a AND b=:B_2", "SELECT * FROM t WHERE a = ? AND b=?", {"a", "B_2"}},
        NamedCase{"repeated", "VALUES (:x, :y, :x)", "VALUES (?, ?, ?)", {"x", "y", "x"}},
        NamedCase{"quotedTexts",
                  "WHERE s = ':x' AND t = \":y\" AND [:z] = `:w` AND u = :u",
                  "WHERE s = ':x' AND t = \":y\" AND [:z] = `:w` AND u = ?",
                  {"u"}},
        NamedCase{"doubledQuote", "WHERE s = 'it'':s :not' AND v = :v", "WHERE s = 'it'':s :not' AND v = ?", {"v"}},
        NamedCase{"comments", "SELECT 1 -- :c\n, :d /* :e */", "SELECT 1 -- :c\n, ? /* :e */", {"d"}},
        NamedCase{"notNames", "WHERE t = 10:30 OR a::b OR x = :1", "WHERE t = 10:30 OR a::b OR x = :1", {}},
        NamedCase{"unclosedQuote", "WHERE s = ':x", "WHERE s = ':x", {}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
