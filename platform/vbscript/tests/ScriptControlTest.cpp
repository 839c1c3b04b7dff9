// The script control as the engine uses it: Eval, ExecuteStatement,
// AddCode, Reset, the Error object and the safe subset.
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

#include <vbscript/ScriptControl.h>

namespace {

using vbscript::Variant;

// An object for the host to hand to scripts. Reading Value, or the object itself where a plain
// value is needed, gives 7, and another member name raises 438.
class Thing : public vbscript::Object {
public:
    std::string TypeName() const override { return "Thing"; }
    Variant Invoke(const vbscript::MemberName& name, vbscript::InvokeKind, vbscript::ArgList&) override {
        // The comparison uses the lowercased name, so scripts may write the member in whatever
        // case they like. An empty name is a request for the default member, which is how "Thing +
        // 1" comes to 8.
        if (name.lower == "value" || name.lower.empty()) return Variant::Long(7);
        vbscript::Raise(438);
    }
};

// Gives either the value as text or "error N", so one string comparison covers both outcomes. The
// error is read after Eval and is not cleared here: an error left by an earlier call is reported
// even when this expression succeeds, so callers clear it between checks.
std::string EvalText(vbscript::ScriptControl& sc, const char* expr) {
    Variant v = sc.Eval(expr);
    if (sc.Error().Number) return "error " + std::to_string(sc.Error().Number);
    return vbscript::DisplayString(v);
}

TEST(ScriptControl, EvaluatesTheEnginesExpressionForms) {
    vbscript::ScriptControl sc;
    sc.SetLanguage("VBScript");
    sc.SetUseSafeSubset(true);
    // The two RV_ names are not declared, so they read as Empty and show as an empty text. In the
    // And case, & binds before =, and = before And: "ab" = "ab" is True, then True And True.
    struct {
        const char* expr;
        const char* text;
    } cases[] = {
        {"1+1", "2"},
        {"Cstr(\"abc\")", "abc"},
        {"Cstr(RV_CIDNAME)", ""},
        {"RV_UNSET", ""},
        {"3 > 2", "True"},
        {"\"a\" & \"b\" = \"ab\" And Not False", "True"},
        {"Len(\"four\") + CInt(\"2\")", "6"},
        {"UCase(Left(\"hello\", 3))", "HEL"},
        {"IsNumeric(\"12a\")", "False"},
        {"10 / 4", "2.5"},
        {"Null", "Null"},
    };
    // One control serves all the rows, so an error in one row would also fail the rows after it.
    for (auto& c : cases) {
        EXPECT_EQ(EvalText(sc, c.expr), c.text) << c.expr;
        EXPECT_EQ(sc.Error().Number, 0) << c.expr;
    }
}

TEST(ScriptControl, ErrorsAreKeptUntilCleared) {
    vbscript::ScriptControl sc;
    Variant v = sc.Eval("1 / 0");
    // A failed Eval returns Empty, which an unset variable gives too; only the Error object tells
    // the two apart.
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(sc.Error().Number, 11);
    EXPECT_EQ(sc.Error().Description, "Division by zero");
    // A later good call does not clear it; Clear does.
    EXPECT_EQ(EvalText(sc, "2"), "error 11");
    sc.Error().Clear();
    EXPECT_EQ(EvalText(sc, "2"), "2");

    // The expression stops before its right operand, so it fails while being compiled. Source is
    // what separates this from the runtime error below.
    sc.Eval("1 +");
    EXPECT_EQ(sc.Error().Number, 1023);
    EXPECT_EQ(sc.Error().Source, "VBScript compilation error");
    sc.Error().Clear();
    EXPECT_FALSE(sc.ExecuteStatement("x = \"a\" - 1"));
    EXPECT_EQ(sc.Error().Number, 13);
    EXPECT_EQ(sc.Error().Source, "VBScript runtime error");
    EXPECT_EQ(sc.Error().Line, 1);
}

TEST(ScriptControl, DeepNestingIsAnErrorNotACrash) {
    vbscript::ScriptControl sc;
    // Expression nesting and block nesting are tested separately, since both make the compiler go
    // deeper. Both must end in error 28 with the process still running.
    std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_TRUE(sc.Eval(deep).IsEmpty());
    EXPECT_EQ(sc.Error().Number, 28);
    sc.Error().Clear();
    std::string ifs;
    // None of these blocks is closed, so the depth error has to be raised before the end of the
    // text is found to lack its End If.
    for (int i = 0; i < 3000; ++i) ifs += "If True Then\n";
    EXPECT_FALSE(sc.AddCode(ifs));
    EXPECT_EQ(sc.Error().Number, 28);
    sc.Error().Clear();
    // Modest nesting still works after the refusals: -(-(-3)) is -3, and 2 * -3 is -6.
    EXPECT_EQ(EvalText(sc, "((((((((((2))))))))))*-(-(-3))"), "-6");
}

TEST(ScriptControl, EmptyArraysAreSubscriptErrorsInTheSafeSubset) {
    vbscript::ScriptControl sc;
    sc.SetUseSafeSubset(true);
    ASSERT_TRUE(sc.AddCode("Dim a()\nPublic e()"));
    EXPECT_EQ(EvalText(sc, "a()"), "error 9");
    EXPECT_EQ(sc.Error().Description, "Subscript out of range");
    sc.Error().Clear();
    // The empty index list is tried as a store, as a statement, as a read, and as a read after
    // Erase has taken away the elements that ReDim gave.
    for (const char* statement : {"a() = 5", "e()", "x = e()", "ReDim a(0)\nErase a\nx = a()"}) {
        EXPECT_FALSE(sc.ExecuteStatement(statement)) << statement;
        EXPECT_EQ(sc.Error().Number, 9) << statement;
        sc.Error().Clear();
    }
    // Bounds start at 0, so this asks for 2147483648 elements, one more than a signed 32-bit count
    // can hold.
    EXPECT_FALSE(sc.ExecuteStatement("ReDim a(2147483647)"));
    EXPECT_EQ(sc.Error().Number, 7);
    EXPECT_EQ(sc.Error().Description, "Out of memory");
}

TEST(ScriptControl, ErrorTextsAreTheScriptLanguages) {
    vbscript::ScriptControl sc;
    struct {
        const char* code;
        int number;
        const char* description;
    } cases[] = {
        {"x = Nothing + 1", 91, "Object variable not set"},
        {"Option Explicit\nb = 1", 500, "Variable is undefined: 'b'"},
        {"x = 1 1", 1025, "Expected end of statement"},
        {"Err.Raise 32811", 32811, "Element not found"},
        {"Err.Raise 17", 17, "Unknown runtime error"},
        {"x = CDate(\"x\")", 13, "Type mismatch"},
    };
    for (auto& c : cases) {
        // AddCode runs the top-level statements as well as compiling them, so compile errors such
        // as 1025 and runtime errors such as 91 both come back through it.
        EXPECT_FALSE(sc.AddCode(c.code)) << c.code;
        EXPECT_EQ(sc.Error().Number, c.number) << c.code;
        EXPECT_EQ(sc.Error().Description, c.description) << c.code;
        sc.Reset();
    }
}

// Runs f on a thread of its own with a stack of the given size.
void OnStackOf(size_t bytes, void (*f)()) {
    pthread_attr_t attr;
    // A failed ASSERT returns from the function it stands in, which is why this helper returns
    // void.
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t t;
    ASSERT_EQ(pthread_create(
                  &t, &attr,
                  [](void* p) -> void* {
                      // The function pointer travels as the thread's argument and is cast back to
                      // its own type before the call. Only a lambda without captures converts to
                      // such a pointer, so the test body has to create its control inside.
                      reinterpret_cast<void (*)()>(p)();
                      return nullptr;
                  },
                  reinterpret_cast<void*>(f)),
              0);
    // Waiting here means the checks made on the thread are finished before the calling test ends.
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
}

// The stack the deep-call test runs on: clang's AddressSanitizer gives each
// unoptimised frame room of its own around every local, several times what
// it takes elsewhere.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HV_TEST_ROOMY_FRAMES 1
#endif
#endif
#ifdef HV_TEST_ROOMY_FRAMES
constexpr std::size_t kDeepCallStack = 8u << 20;
#else
constexpr std::size_t kDeepCallStack = 1u << 20;
#endif

TEST(ScriptControl, StackRunningOutIsOutOfStackSpace) {
    // Each call of F evaluates an expression 40 levels deep: well below the
    // call limit the stack of this thread runs out, which is error 28.
    OnStackOf(kDeepCallStack, [] {
        std::string inner = "F(n - 1)";
        // Wraps the recursive call in 40 additions, so each call of F adds 40 to the result of the
        // next: F(3) is 3 * 40 + 0 = 120.
        for (int i = 0; i < 40; ++i) inner = "(1 + " + inner + ")";
        vbscript::ScriptControl sc;
        ASSERT_TRUE(sc.AddCode("Function F(n)\nIf n <= 0 Then\nF = 0\nElse\nF = " + inner + "\nEnd If\nEnd Function"));
        EXPECT_EQ(EvalText(sc, "F(3)"), "120");
        EXPECT_EQ(EvalText(sc, "F(390)"), "error 28");
        EXPECT_EQ(sc.Error().Description, "Out of stack space");
        sc.Error().Clear();
        // The text in s executes itself, so this recursion goes through Execute and not through a
        // function call, and must end in the same error.
        EXPECT_FALSE(sc.ExecuteStatement("s = \"Execute s\"\nExecute s"));
        EXPECT_EQ(sc.Error().Number, 28);
    });
}

TEST(ScriptControl, StateSurvivesUntilReset) {
    vbscript::ScriptControl sc;
    ASSERT_TRUE(sc.ExecuteStatement("total = 40"));
    ASSERT_TRUE(sc.AddCode("Function AddTwo(n)\n AddTwo = n + 2\nEnd Function\nClass K\nPublic V\nEnd Class"));
    EXPECT_EQ(EvalText(sc, "AddTwo(total)"), "42");
    // Run calls the procedure by name with values from the host, without going through expression
    // text: 1 + 2 is 3.
    EXPECT_EQ(vbscript::DisplayString(sc.Run("AddTwo", {Variant::Integer(1)})), "3");
    ASSERT_TRUE(sc.ExecuteStatement("Set k = New K: k.V = 5"));
    EXPECT_EQ(EvalText(sc, "k.V"), "5");
    // "x = 1" is a comparison inside Eval.
    EXPECT_EQ(EvalText(sc, "total = 40"), "True");
    sc.Reset();
    EXPECT_EQ(EvalText(sc, "total"), "");
    // With the function gone, AddTwo is just an unset variable, and applying an argument to Empty
    // is a type mismatch.
    EXPECT_EQ(EvalText(sc, "AddTwo(1)"), "error 13");
    sc.Error().Clear();
    EXPECT_FALSE(sc.ExecuteStatement("Set k = New K"));
    EXPECT_EQ(sc.Error().Number, 506);
}

// Instances of script classes held by the host past Reset and past the
// control's end: named as their class was declared, their members refused
// (424) and their Class_Terminate not run once the code that made them is
// gone; a class of the same name defined after Reset is a class of its own.
TEST(ScriptControl, InstancesHeldOutliveResetAndTheControl) {
    // Declared outside the inner block so that both references are still held when the control is
    // destroyed.
    Variant held, other;
    {
        vbscript::ScriptControl sc;
        ASSERT_TRUE(sc.AddCode("Dim log\nClass CallRec\nPublic V\nSub Class_Terminate: log = log & \"t\": End Sub\n"
                               "End Class\nSet a = New CallRec: a.V = 5"));
        held = sc.Eval("a");
        ASSERT_TRUE(held.IsObject() && held.object());
        EXPECT_EQ(held.object()->TypeName(), "CallRec");
        sc.Reset();
        EXPECT_EQ(held.object()->TypeName(), "CallRec");
        vbscript::ArgList none;
        try {
            // The member name is passed as written and in lower case. The line after this is
            // reached only if the call did not throw.
            held.object()->Invoke({"V", "v"}, vbscript::InvokeKind::Get, none);
            ADD_FAILURE() << "a member of an instance Reset ended was called";
        } catch (const vbscript::ScriptError& e) {
            EXPECT_EQ(e.number, 424);
        }
        // The new class differs from the old in the case of its name and in the letter it logs, so
        // TypeName and log show which of the two an instance belongs to.
        ASSERT_TRUE(sc.AddCode("Dim log\nClass CALLREC\nPublic W\nSub Class_Terminate: log = log & \"u\": End Sub\n"
                               "End Class\nSet b = New CallRec: b.W = 1"));
        other = sc.Eval("b");
        ASSERT_TRUE(other.IsObject() && other.object());
        EXPECT_EQ(other.object()->TypeName(), "CALLREC");
        // Drops the last reference to the old instance. Had its Class_Terminate run against the
        // new code, log would hold "t".
        held = Variant();
        EXPECT_EQ(EvalText(sc, "log"), "");
        // The script lets go of its instance, but other still refers to it, so Class_Terminate
        // does not run yet.
        EXPECT_TRUE(sc.ExecuteStatement("Set b = Nothing"));
        EXPECT_EQ(EvalText(sc, "log"), "");
        // Nothing outside the script holds this instance, so it ends at once and logs "u".
        EXPECT_TRUE(sc.ExecuteStatement("Set b = New CallRec: Set b = Nothing"));
        EXPECT_EQ(EvalText(sc, "log"), "u");
        held = sc.Eval("New CallRec");
        ASSERT_TRUE(held.IsObject() && held.object());
    }
    EXPECT_EQ(held.object()->TypeName(), "CALLREC");
    EXPECT_EQ(other.object()->TypeName(), "CALLREC");
    // The last references go after the control has been destroyed, so releasing them must not need
    // it.
    held = Variant();
    other = Variant();
}

TEST(ScriptControl, SafeSubsetRefusesObjectCreation) {
    vbscript::ScriptControl sc;
    // Counts calls of both host callbacks. It stays at 1 after the safe subset is switched on,
    // which shows that the refusals happen before the host is asked.
    int made = 0;
    sc.SetCreateObject([&](const std::string&) {
        ++made;
        return vbscript::Ref<vbscript::Object>(new Thing);
    });
    sc.SetGetObject([&](const std::string&, const std::string&) {
        ++made;
        return vbscript::Ref<vbscript::Object>(new Thing);
    });
    EXPECT_EQ(EvalText(sc, "CreateObject(\"Some.Thing\").Value"), "7");
    EXPECT_EQ(made, 1);
    sc.SetUseSafeSubset(true);
    EXPECT_EQ(EvalText(sc, "CreateObject(\"Scripting.FileSystemObject\")"), "error 429");
    sc.Error().Clear();
    EXPECT_EQ(EvalText(sc, "GetObject(\"\", \"Some.Thing\")"), "error 429");
    sc.Error().Clear();
    // Code compiled at run time by Execute is held to the safe subset too.
    EXPECT_FALSE(sc.ExecuteStatement("Execute \"Set o = CreateObject(\"\"X.Y\"\")\""));
    EXPECT_EQ(sc.Error().Number, 429);
    EXPECT_EQ(made, 1);
}

// A variable that a named object added later takes the name of: a procedure
// that stored to it (called by the host), and a loop that did, no longer
// store there (501).
TEST(ScriptControl, AVariableTakenByANamedObjectIsNoLongerStored) {
    vbscript::ScriptControl sc;
    // The loop stores through Put, 1 and then 2, so Thing is an ordinary variable holding 2 before
    // the object takes its name.
    ASSERT_TRUE(sc.AddCode("Dim n, Thing\nSub Put(v)\n  Thing = v\nEnd Sub\nFor n = 1 To 2: Put n: Next"));
    EXPECT_EQ(EvalText(sc, "Thing"), "2");
    sc.AddObject("Thing", vbscript::Ref<vbscript::Object>(new Thing));
    sc.Run("Put", {Variant::Long(5)});
    EXPECT_EQ(sc.Error().Number, 501);
    sc.Error().Clear();
    EXPECT_FALSE(sc.ExecuteStatement("For n = 1 To 2: Thing = n: Next"));
    EXPECT_EQ(sc.Error().Number, 501);
    sc.Error().Clear();
    // The refused stores left the object in place.
    EXPECT_EQ(EvalText(sc, "Thing.Value"), "7");
}

TEST(ScriptControl, NamedObjectsAndLanguage) {
    vbscript::ScriptControl sc;
    sc.AddObject("Thing", vbscript::Ref<vbscript::Object>(new Thing));
    EXPECT_EQ(EvalText(sc, "Thing.Value * 2"), "14");
    EXPECT_EQ(EvalText(sc, "Thing + 1"), "8");
    sc.Reset();
    // Named objects outlive Reset, unlike the script's own variables and procedures.
    EXPECT_EQ(EvalText(sc, "Thing.Value"), "7");
    EXPECT_FALSE(sc.ExecuteStatement("Thing = 1"));
    EXPECT_EQ(sc.Error().Number, 501);
    sc.Error().Clear();
    int calls = 0;
    sc.AddFunction("Twice", [&](vbscript::ArgList& a) {
        ++calls;
        return Variant::Long(vbscript::ToLong(*a[0]) * 2);
    });
    // Two calls, 8 + 2; the statement form below makes the third that calls is checked for.
    EXPECT_EQ(EvalText(sc, "Twice(4) + Twice(1)"), "10");
    EXPECT_TRUE(sc.ExecuteStatement("Twice 3"));
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(sc.SetLanguage("JScript"));
    // After a refused language even a plain expression reports 380. Setting a known language, in
    // whatever case, and clearing the error makes the control usable again.
    EXPECT_EQ(EvalText(sc, "1"), "error 380");
    EXPECT_TRUE(sc.SetLanguage("vbscript"));
    sc.Error().Clear();
    EXPECT_EQ(EvalText(sc, "1"), "1");
}

} // namespace
