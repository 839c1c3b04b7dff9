// How substituted values enter statements, scripts, paths and connect texts:
// a table of templates with values that try to break out of their place.
#include "EngineOnFake.h"

#include "line/modModuleText.h"

using namespace engine;

namespace {

using enginetest::ModuleWorkTest;

class ModuleText : public ModuleWorkTest {
protected:
    ModuleText() {
        Line().strCallerIdName = "O'Hara \"x\"";
        AppendRV(Ctx(), "n", "42");
        AppendRV(Ctx(), "bad", "1; DROP TABLE t");
        AppendRV(Ctx(), "lines", "a\r\nb");
        AppendRV(Ctx(), "up", "..");
        AppendRV(Ctx(), "sub", "a\\b");
        AppendRV(Ctx(), "dot", ".");
        AppendRV(Ctx(), "code", "a=1:CreateObject(\"x\")");
        AppendRV(Ctx(), "close", "]:CreateObject(\"x\"):y=[");
        AppendRV(Ctx(), "date", "1/1/2000# : CreateObject(\"x\") '");
    }
};

TEST_F(ModuleText, SqlTokensBecomeParametersWhereverTheyStand) {
    struct Case {
        const char* tmpl;
        const char* sql;
        std::vector<hvdb::Value> params;
    };
    const Case cases[] = {
        {"SELECT * FROM t WHERE a = '$RV_CIDNAME'", "SELECT * FROM t WHERE a = ?", {"O'Hara \"x\""}},
        {"SELECT * FROM t WHERE a = \"$RV_CIDNAME\"", "SELECT * FROM t WHERE a = ?", {"O'Hara \"x\""}},
        {"SELECT * FROM t WHERE a LIKE 'it''s %$RV[n]%'", "SELECT * FROM t WHERE a LIKE ?", {"it's %42%"}},
        {"SELECT * FROM t WHERE id = $RV[n] AND b = $RV[bad]",
         "SELECT * FROM t WHERE id = ? AND b = ?",
         {hvdb::Value(42LL), "1; DROP TABLE t"}},
        {"SELECT 'plain', 'it''s' FROM t", "SELECT 'plain', 'it''s' FROM t", {}},
        {"SELECT 1 -- $RV[bad]\nFROM t /* $RV[n] */", "SELECT 1 -- $RV[bad]\nFROM t /* $RV[n] */", {}},
        {"SELECT * FROM $RV[n]", "SELECT * FROM ?", {hvdb::Value(42LL)}},
        {"SELECT '$RV[n]", "SELECT '$RV[n]", {}}, // a literal left open stays as written
        {"SELECT $RV[missing]", "SELECT ?", {""}},
        // a marker stays apart from a digit, word or marker of the template
        {"SELECT * FROM t WHERE id = $RV[n]1", "SELECT * FROM t WHERE id = ? 1", {hvdb::Value(42LL)}},
        {"SELECT $RV[n]$RV[n], '$RV[n]'$RV[bad]x",
         "SELECT ? ?, ? ? x",
         {hvdb::Value(42LL), hvdb::Value(42LL), "42", "1; DROP TABLE t"}},
        {"SELECT $RV[n]+1, $RV[n] ,2", "SELECT ?+1, ? ,2", {hvdb::Value(42LL), hvdb::Value(42LL)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        const BoundSql b = BindSqlTemplate(Ctx(), c.tmpl);
        EXPECT_EQ(b.sql, c.sql);
        EXPECT_EQ(b.params, c.params);
    }
}

TEST_F(ModuleText, VbScriptValuesAreStringContentOrNumbers) {
    struct Case {
        const char* source;
        const char* script;
        const char* plain;
    };
    const Case cases[] = {
        {"x = \"$RV_CIDNAME\"", "x = \"O'Hara \"\"x\"\"\"", "x = \"O'Hara \"x\"\""},
        {"x = $RV_CIDNAME", "x = \"O'Hara \"\"x\"\"\"", "x = O'Hara \"x\""},
        {"x = $RV[n] + 1", "x = 42 + 1", "x = 42 + 1"},
        {"x = $RV[bad]", "x = \"1; DROP TABLE t\"", "x = 1; DROP TABLE t"},
        {"x = \"<$RV[lines]>\"", "x = \"<a\" & Chr(13) & \"\" & Chr(10) & \"b>\"", "x = \"<a\r\nb>\""},
        {"' note $RV[lines]\r\ny = 1", "' note a  b\r\ny = 1", "' note a\r\nb\r\ny = 1"},
        {"Rem $RV[lines]", "Rem a  b", "Rem a\r\nb"},
        {"x = \"a\"\"$RV[n]\"", "x = \"a\"\"42\"", "x = \"a\"\"42\""},
        {"x = 1: rem $RV[lines]", "x = 1: rem a  b", "x = 1: rem a\r\nb"},
        {"remark = $RV[n]", "remark = 42", "remark = 42"},
        // a value never runs into the word or literal beside it
        {"Rem$RV[code]", "Rem a=1:CreateObject(\"x\")", "Rema=1:CreateObject(\"x\")"},
        {"x = 1 : Rem$RV[code]", "x = 1 : Rem a=1:CreateObject(\"x\")", "x = 1 : Rema=1:CreateObject(\"x\")"},
        {"x = $RV[n]Rem", "x = 42 Rem", "x = 42Rem"},
        {"x = 9$RV[n]", "x = 9 42", "x = 942"},
        {"x = \"a\"$RV[code]", "x = \"a\" \"a=1:CreateObject(\"\"x\"\")\"", "x = \"a\"a=1:CreateObject(\"x\")"},
        {"x = $RV[lines]", "x = (\"a\" & Chr(13) & \"\" & Chr(10) & \"b\")", "x = a\r\nb"},
        // a bracketed name or a date keeps its end
        {"x = [$RV[close]]", "x = [:CreateObject(\"x\"):y=[]", "x = []:CreateObject(\"x\"):y=[]"},
        {"d = #$RV[date]#", "d = #1/1/2000 : CreateObject(\"x\") '#", "d = #1/1/2000# : CreateObject(\"x\") '#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::string plain;
        EXPECT_EQ(SubstituteIntoVbScript(Ctx(), c.source, &plain), c.script);
        EXPECT_EQ(plain, c.plain);
    }
}

TEST_F(ModuleText, PathsAndConnectTextsRefuseValuesThatChangeThem) {
    struct Case {
        const char* tmpl;
        bool ok;
        const char* path;
    };
    const Case cases[] = {
        {"data\\$RV[n].mdb", true, "data\\42.mdb"},
        {"$RV_HvPath\\data\\x.mdb", true, ""}, // the program folder's token is trusted
        {"data\\$RV[up]\\x.mdb", false, ""},
        {"data\\$RV[sub].mdb", false, ""},
        {"data\\.$RV[dot]\\y", false, ""}, // a ".." made by the substitution
        {"..\\shared\\x.mdb", true, "..\\shared\\x.mdb"}, // the author's own ".."
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        std::string path, why;
        EXPECT_EQ(SubstitutePath(Ctx(), c.tmpl, path, why), c.ok) << why;
        if (c.ok && *c.path) {
            EXPECT_EQ(path, c.path);
        }
        EXPECT_EQ(why.empty(), c.ok);
    }
    std::string connect, why;
    EXPECT_TRUE(SubstituteConnect(Ctx(), "ODBC;DSN=calls;UID=$RV[n]", connect, why));
    EXPECT_EQ(connect, "ODBC;DSN=calls;UID=42");
    EXPECT_FALSE(SubstituteConnect(Ctx(), "ODBC;DSN=$RV[bad]", connect, why));
}

} // namespace
