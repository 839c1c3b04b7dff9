// The script host run as a program: snippets written to a file, run by the
// real hvscript binary, and what it prints.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <thread>

#include <hvbase/LocalSocket.h>
#include <hvipc/Server.h>
#include <hvtesting/LineSockets.h>
#include <hvwin/Registry.h>

namespace {

struct Case {
    const char* what;
    const char* code;
    const char* out;
};

struct Result {
    std::string out, err;
    int code = -1;
};

class Hvscript : public ::testing::Test {
protected:
    QTemporaryDir dir_;

    std::string Folder() const { return dir_.path().toStdString(); }

    void WriteFile(const QString& name, const QByteArray& text) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    void RunTable(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            Result r = Run(c.code);
            EXPECT_EQ(r.out, c.out) << c.what << "\n" << r.err;
            EXPECT_EQ(r.code, 0) << c.what << "\n" << r.err;
        }
    }

    QByteArray ReadBytes(const QString& name) {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }

    // Runs the script while this thread's event loop serves the link.
    Result RunServed(const std::string& code) {
        WriteFile("script.vbs", QByteArray::fromStdString(code));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HV_HOME", dir_.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir_.path());
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        p.start(HVSCRIPT_PATH, {"script.vbs"});
        loop.exec();
        Result r;
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return r;
    }

    Result Run(const std::string& code, QStringList args = {}) {
        WriteFile("script.vbs", QByteArray::fromStdString(code));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HV_HOME", dir_.path());
        env.insert("HVSCRIPT_TEST_VALUE", "forty-two");
        env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir_.path());
        args.prepend("script.vbs");
        p.start(HVSCRIPT_PATH, args);
        p.closeWriteChannel();
        Result r;
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return r;
    }
};

TEST_F(Hvscript, WScriptObject) {
    Result r = Run("WScript.Echo \"a\", 1, True\n"
                   "WScript.Echo WScript.Arguments.Count, WScript.Arguments(0), WScript.Arguments.Item(1)\n"
                   "For Each a In WScript.Arguments: s = s & \"[\" & a & \"]\": Next\nWScript.Echo s\n"
                   "WScript.Echo WScript.ScriptName, Right(WScript.ScriptFullName, 11) = \"/script.vbs\"\n"
                   "WScript.StdOut.Write \"x\"\nWScript.StdOut.WriteLine \"y\"\nWScript.StdErr.WriteLine \"to err\"\n"
                   "WScript.Sleep 1\nWScript.Quit 7\nWScript.Echo \"not reached\"",
                   {"one", "two words", "//I"});
    EXPECT_EQ(r.out, "a 1 True\n2 one two words\n[one][two words]\nscript.vbs True\nxy\n");
    EXPECT_EQ(r.err, "to err\n");
    EXPECT_EQ(r.code, 7);
}

TEST_F(Hvscript, Dictionary) {
    RunTable({
        {"add, item, count",
         "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"a\", 1\nd(\"b\") = 2\nd.Item(\"a\") = 10\n"
         "WScript.Echo d.Count, d(\"a\"), d.Item(\"b\"), d.Exists(\"b\"), d.Exists(\"B\")",
         "2 10 2 True False\n"},
        {"keys, items, for each",
         "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"x\", \"1\": d.Add 5, \"2\"\n"
         "WScript.Echo Join(d.Keys, \",\"), Join(d.Items, \",\")\nFor Each k In d: s = s & k: Next\nWScript.Echo s",
         "x,5 1,2\nx5\n"},
        {"remove, text compare",
         "Set d = CreateObject(\"Scripting.Dictionary\")\nd.CompareMode = 1\nd.Add \"Key\", 1\n"
         "WScript.Echo d.Exists(\"KEY\")\nd.Remove \"kEy\"\nWScript.Echo d.Count\nd.Add 1, 1: d.Add \"1\", "
         "2\nWScript.Echo d.Count\nd.RemoveAll\nWScript.Echo d.Count",
         "True\n0\n2\n0\n"},
        {"reading a missing key adds it",
         "Set d = CreateObject(\"Scripting.Dictionary\")\nx = d(\"nope\")\nWScript.Echo d.Count, IsEmpty(x)",
         "1 True\n"},
        {"errors",
         "Set d = CreateObject(\"Scripting.Dictionary\")\nOn Error Resume Next\nd.Add \"a\", 1\nd.Add \"a\", 2\n"
         "WScript.Echo Err.Number\nErr.Clear\nd.Remove \"zz\"\nWScript.Echo Err.Number",
         "457\n32811\n"},
        {"objects as items",
         "Set d = CreateObject(\"Scripting.Dictionary\")\nSet e = CreateObject(\"Scripting.Dictionary\")\n"
         "e.Add \"k\", 1\nSet d(\"other\") = e\ne.Add \"j\", 2\nWScript.Echo d(\"other\").Count, "
         "TypeName(d.Item(\"other\"))",
         "2 Dictionary\n"},
    });
}

TEST_F(Hvscript, FileSystemObject) {
    QDir(dir_.path()).mkdir("Sub");
    WriteFile("Sub/Mixed.TXT", "first\r\nsecond\nthird");
    RunTable({
        {"write and read back",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nSet f = fso.CreateTextFile(\"out.txt\", True)\n"
         "f.WriteLine \"alpha\"\nf.Write \"beta\"\nf.Close\nSet f = fso.OpenTextFile(\"out.txt\", 8)\nf.WriteLine "
         "\"!\"\nf.Close\n"
         "Set f = fso.OpenTextFile(\"out.txt\")\nDo Until f.AtEndOfStream\nWScript.Echo \"<\" & f.ReadLine & "
         "\">\"\nLoop\nf.Close\n"
         "WScript.Echo Len(fso.OpenTextFile(\"out.txt\", 1).ReadAll), fso.GetFile(\"out.txt\").Size",
         "<alpha>\n<beta!>\n14 14\n"},
        {"backslashes and case",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nWScript.Echo fso.FileExists(\"sub\\mixed.txt\"), "
         "fso.FolderExists(\"SUB\")\n"
         "Set f = fso.OpenTextFile(\"SUB\\MIXED.txt\")\nWScript.Echo f.ReadLine, f.ReadLine, f.ReadLine, "
         "f.AtEndOfStream",
         "True True\nfirst second third True\n"},
        {"folders and names",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nfso.CreateFolder "
         "\"New\"\nfso.CreateTextFile(\"New\\a.txt\").Close\n"
         "fso.CopyFile \"New\\a.txt\", \"New\\b.txt\"\nWScript.Echo fso.GetFolder(\"New\").Files.Count\nfso.DeleteFile "
         "\"New\\a.txt\"\n"
         "For Each f In fso.GetFolder(\"New\").Files: WScript.Echo f.Name: Next\n"
         "WScript.Echo fso.GetBaseName(\"c:\\x\\file.tar.gz\"), fso.GetExtensionName(\"a\\b.vbs\"), "
         "fso.GetFileName(\"a\\b\\c.txt\"), fso.GetParentFolderName(\"a\\b\\c.txt\"), fso.BuildPath(\"a\", \"b\")\n"
         "fso.DeleteFolder \"New\"\nWScript.Echo fso.FolderExists(\"New\")",
         "2\nb.txt\nfile.tar vbs c.txt a\\b a\\b\nFalse\n"},
        {"file errors",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nOn Error Resume Next\nfso.OpenTextFile "
         "\"missing.txt\"\nWScript.Echo Err.Number\nErr.Clear\n"
         "fso.CreateTextFile \"nofolder\\x.txt\"\nWScript.Echo "
         "Err.Number\nErr.Clear\nfso.CreateTextFile(\"e.txt\").Close\nfso.CreateTextFile \"e.txt\", "
         "False\nWScript.Echo Err.Number\nErr.Clear\n"
         "Set f = fso.OpenTextFile(\"e.txt\")\nx = f.ReadLine\nWScript.Echo Err.Number",
         "53\n76\n58\n62\n"},
    });
    QFile written(dir_.filePath("out.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), "alpha\r\nbeta!\r\n");
}

TEST_F(Hvscript, Shell) {
    RunTable({
        {"run and wait for the exit code",
         "Set sh = CreateObject(\"WScript.Shell\")\nWScript.Echo sh.Run(\"sh -c \"\"exit 3\"\"\", 0, True), "
         "sh.Run(\"true\", 1, True)",
         "3 0\n"},
        {"arguments arrive unchanged, without a shell",
         "Set sh = CreateObject(\"WScript.Shell\")\nrc = sh.Run(\"sh -c \"\"test \\\"\"$0\\\"\" = 'a;b $HOME'\"\" "
         "\"\"a;b $HOME\"\"\", 0, True)\nWScript.Echo rc",
         "0\n"},
        {"environment",
         "Set sh = CreateObject(\"WScript.Shell\")\nSet env = sh.Environment(\"PROCESS\")\n"
         "WScript.Echo env(\"HVSCRIPT_TEST_VALUE\"), "
         "sh.ExpandEnvironmentStrings(\"<%HVSCRIPT_TEST_VALUE%|%NOT_SET_X%>\")",
         "forty-two <forty-two|%NOT_SET_X%>\n"},
        {"a missing program is an error",
         "Set sh = CreateObject(\"WScript.Shell\")\nOn Error Resume Next\nsh.Run \"no-such-program-xyz\", 0, "
         "True\nWScript.Echo Err.Number <> 0",
         "True\n"},
    });
}

TEST_F(Hvscript, NamedAndUnnamedArguments) {
    const char* script = "Set a = WScript.Arguments\n"
                         "s = a.Count & \" \" & a.Named.Count & \" \" & a.Unnamed.Count & \" \" & a.Unnamed.Length\n"
                         "For Each n In a.Named: s = s & \" /\" & n & \"=\" & TypeName(a.Named(n)) & \":\" & "
                         "a.Named.Item(n): Next\n"
                         "For Each u In a.Unnamed: s = s & \" [\" & u & \"]\": Next\n"
                         "WScript.Echo s\n";
    struct ArgCase {
        QStringList args;
        const char* out;
    };
    const ArgCase cases[] = {
        {{}, "0 0 0 0\n"},
        {{"/mode:fast", "pos1", "/SW", "two words"}, "4 2 2 2 /mode=String:fast /SW=Empty: [pos1] [two words]\n"},
        {{"/path:c:\\x y", "/", "-x", "/e:"}, "4 2 2 2 /path=String:c:\\x y /e=String: [/] [-x]\n"},
        {{"//B", "/quiet"}, "1 1 0 0 /quiet=Empty:\n"}, // host options are not the script's
    };
    for (const ArgCase& c : cases) {
        Result r = Run(script, c.args);
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString() << "\n" << r.err;
    }
    Result r = Run("Set n = WScript.Arguments.Named\nWScript.Echo n.Exists(\"MODE\"), n(\"Mode\"), n.Exists(\"x\"), "
                   "IsEmpty(n(\"x\")), WScript.Arguments.Unnamed(1)\n"
                   "On Error Resume Next\nx = WScript.Arguments.Unnamed(2)\nWScript.Echo Err.Number",
                   {"a", "/mode:slow", "b"});
    EXPECT_EQ(r.out, "True slow False True b\n9\n") << r.err;
}

TEST_F(Hvscript, ShellExec) {
    RunTable({
        {"output, error output, status and exit code",
         "Set e = CreateObject(\"WScript.Shell\").Exec(\"sh -c \"\"echo one; echo two; echo bad >&2; exit 3\"\"\")\n"
         "WScript.Echo e.StdOut.ReadLine & \"|\" & e.StdOut.ReadAll & \"|\" & e.StdErr.ReadAll\n"
         "Do While e.Status = 0: Loop\nWScript.Echo e.Status, e.ExitCode, e.ProcessID > 0, e.StdOut.AtEndOfStream",
         "one|two\n|bad\n\n1 3 True True\n"},
        {"arguments arrive unchanged, without a shell",
         "Set e = CreateObject(\"WScript.Shell\").Exec(\"printf %s/%s/%s \"\"a;b $HOME\"\" * \"\"`x`\"\"\")\n"
         "WScript.Echo e.StdOut.ReadAll",
         "a;b $HOME/*/`x`\n"},
        {"standard input",
         "Set e = CreateObject(\"WScript.Shell\").Exec(\"cat\")\ne.StdIn.Write \"abc\"\ne.StdIn.WriteLine \"def\"\n"
         "e.StdIn.Close\nWScript.Echo Replace(e.StdOut.ReadAll, vbCrLf, \"<CRLF>\")",
         "abcdef<CRLF>\n"},
        {"a program that writes much while the script only waits",
         "Set e = CreateObject(\"WScript.Shell\").Exec(\"sh -c \"\"head -c 300000 /dev/zero | tr '\\\\0' x; "
         "head -c 300000 /dev/zero | tr '\\\\0' y >&2\"\"\")\n"
         "Do While e.Status = 0: Loop\nWScript.Echo Len(e.StdOut.ReadAll), Len(e.StdErr.ReadAll)",
         "300000 300000\n"},
        {"ending a program",
         "Set e = CreateObject(\"WScript.Shell\").Exec(\"sleep 60\")\nWScript.Echo e.Status\ne.Terminate\n"
         "Do While e.Status = 0: Loop\nWScript.Echo e.Status, e.StdOut.AtEndOfStream",
         "0\n1 True\n"},
        {"errors",
         "Set sh = CreateObject(\"WScript.Shell\")\nOn Error Resume Next\nSet e = sh.Exec(\"no-such-program-xyz\")\n"
         "WScript.Echo Err.Number\nErr.Clear\nSet e = sh.Exec(\"true\")\nx = e.StdOut.ReadLine\n"
         "WScript.Echo Err.Number\nErr.Clear\ne.StdOut.Write \"x\"\nWScript.Echo Err.Number",
         "-2147024894\n62\n54\n"},
    });
}

TEST_F(Hvscript, ShellRegistry) {
    RunTable({
        {"write, read and delete values",
         "Set sh = CreateObject(\"WScript.Shell\")\nsh.RegWrite \"HKCU\\Software\\Test\\Name\", \"v1\"\n"
         "sh.RegWrite \"HKEY_CURRENT_USER\\Software\\Test\\Count\", 5, \"REG_DWORD\"\n"
         "sh.RegWrite \"HKCU\\Software\\Test\\Path\", \"plain\", \"REG_EXPAND_SZ\"\n"
         "WScript.Echo sh.RegRead(\"HKCU\\Software\\Test\\Name\"), sh.RegRead(\"hkcu\\software\\test\\COUNT\"), "
         "sh.RegRead(\"HKCU\\Software\\Test\\Path\")\n"
         "sh.RegDelete \"HKCU\\Software\\Test\\Name\"\nOn Error Resume Next\nx = "
         "sh.RegRead(\"HKCU\\Software\\Test\\Name\")\n"
         "WScript.Echo Hex(Err.Number), Err.Description",
         "v1 5 plain\n80070002 Unable to open registry key \"HKCU\\Software\\Test\\Name\" for reading.\n"},
        {"keys and default values",
         "Set sh = CreateObject(\"WScript.Shell\")\nsh.RegWrite \"HKLM\\Software\\Box\\\", \"dflt\"\n"
         "sh.RegWrite \"HKLM\\Software\\Box\\Inner\\\", \"\"\n"
         "WScript.Echo \"[\" & sh.RegRead(\"HKLM\\Software\\Box\\\") & \"][\" & "
         "sh.RegRead(\"HKLM\\Software\\Box\\Inner\\\") & \"]\"\n"
         "On Error Resume Next\nsh.RegDelete \"HKLM\\Software\\Box\\\"\nWScript.Echo Hex(Err.Number)\nErr.Clear\n"
         "sh.RegDelete \"HKLM\\Software\\Box\\Inner\\\"\nsh.RegDelete \"HKLM\\Software\\Box\\\"\nWScript.Echo "
         "Err.Number\n"
         "x = sh.RegRead(\"HKLM\\Software\\Box\\\")\nWScript.Echo Hex(Err.Number)",
         "[dflt][]\n80070005\n0\n80070002\n"},
        {"roots and types the store does not hold",
         "Set sh = CreateObject(\"WScript.Shell\")\nOn Error Resume Next\nx = sh.RegRead(\"HKCR\\.txt\\\")\n"
         "WScript.Echo Hex(Err.Number), Err.Description\nErr.Clear\n"
         "sh.RegWrite \"HKCU\\Software\\Test\\M\", \"a\", \"REG_MULTI_SZ\"\nWScript.Echo Hex(Err.Number)\nErr.Clear\n"
         "sh.RegDelete \"HKCU\\Software\\Nothing\\Here\"\nWScript.Echo Hex(Err.Number)",
         "80070002 Invalid root in registry key \"HKCR\\.txt\\\".\n80070057\n80070002\n"},
    });
    // The values are in the store that the programs read.
    hvwin::RegistryStore store(dir_.filePath("config/Osterby/Halvern").toStdString(),
                               dir_.filePath("data").toStdString());
    hvwin::RegKey key;
    ASSERT_EQ(store.OpenKey(hvwin::RegRoot::CurrentUser, "Software\\Test", key), hvwin::kErrorSuccess);
    std::string value;
    EXPECT_EQ(store.QueryValue(key, "Count", value, 100), hvwin::kErrorSuccess);
    EXPECT_EQ(value, "5");
    EXPECT_EQ(store.QueryValue(key, "Name", value, 100), hvwin::kErrorFileNotFound);
}

TEST_F(Hvscript, PopupThroughTheDialogSeam) {
    // Without a display the box is headless: one trace line, and its default
    // button answers. Qt is loaded for the first box only.
    const char* script =
        "Set fso = CreateObject(\"Scripting.FileSystemObject\")\n"
        "WScript.Echo InStr(fso.OpenTextFile(\"/proc/self/maps\").ReadAll, \"libQt6Widgets\") > 0\n"
        "Set sh = CreateObject(\"WScript.Shell\")\n"
        "WScript.Echo sh.Popup(\"Go on?\", 5, \"Question\", vbYesNo + vbDefaultButton2), sh.Popup(\"Done\")\n"
        "WScript.Echo InStr(fso.OpenTextFile(\"/proc/self/maps\").ReadAll, \"libQt6Widgets\") > 0\n";
    Result r = Run(script);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "False\n7 1\nTrue\n");
    EXPECT_NE(r.err.find("msgbox [Question] Go on? => No"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("msgbox [hvscript] Done => OK"), std::string::npos) << r.err;
    // In batch mode no box is shown at all.
    r = Run(script, {"//B"});
    EXPECT_EQ(r.out, "False\n7 1\nFalse\n");
    EXPECT_EQ(r.err.find("msgbox"), std::string::npos) << r.err;
}

TEST_F(Hvscript, FileSystemDrives) {
    RunTable({
        // AvailableSpace and FreeSpace are the same figure, read twice: other
        // programs may write between the two readings.
        {"the root is the one drive",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nWScript.Echo fso.Drives.Count\n"
         "For Each d In fso.Drives: WScript.Echo d.Path, d.IsReady, d.DriveType: Next\n"
         "Set d = fso.GetDrive(\"\\\")\nWScript.Echo d, TypeName(d.FreeSpace), d.FreeSpace > 0, "
         "d.TotalSize >= d.FreeSpace, Abs(d.AvailableSpace - d.FreeSpace) < 67108864, d.RootFolder.Path\n"
         "WScript.Echo fso.DriveExists(\"/\"), fso.DriveExists(\"C:\"), fso.Drives(\"/\").Path, "
         "fso.GetDriveName(\"/tmp/x\") & \"|\" & fso.GetDriveName(\"a\\b\")",
         "1\n/ True 2\n/ Double True True True /\nTrue False / /|\n"},
        {"other drives",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nOn Error Resume Next\nSet d = fso.GetDrive(\"C:\")\n"
         "WScript.Echo Err.Number\nErr.Clear\nSet d = fso.GetDrive(\"not a drive\")\nWScript.Echo Err.Number",
         "68\n5\n"},
    });
}

TEST_F(Hvscript, FileSystemFolders) {
    QDir(dir_.path()).mkpath("src/sub");
    WriteFile("src/top.txt", "top");
    WriteFile("src/sub/deep.txt", "deep");
    QDir(dir_.path()).mkdir("box");
    RunTable({
        {"copy a folder to a new name, into a folder, and by wildcard",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nfso.CopyFolder \"src\", \"copy\"\n"
         "fso.CopyFolder \"src\", \"box\\\"\nfso.CreateFolder \"wild\"\nfso.CopyFolder \"s?c*\", \"wild\"\n"
         "WScript.Echo fso.FileExists(\"copy\\sub\\deep.txt\"), fso.FileExists(\"box\\src\\top.txt\"), "
         "fso.FileExists(\"wild\\src\\sub\\deep.txt\"), fso.FileExists(\"src\\top.txt\")",
         "True True True True\n"},
        {"copy over what is there",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nOn Error Resume Next\n"
         "fso.CopyFolder \"src\", \"copy\", False\nWScript.Echo Err.Number\nErr.Clear\n"
         "fso.CopyFolder \"src\", \"copy\"\nWScript.Echo Err.Number\nfso.CopyFolder \"src\", \"src\\sub\\again\"\n"
         "WScript.Echo Err.Number, fso.FolderExists(\"src\\sub\\again\")\nErr.Clear\n"
         "fso.CopyFolder \"missing\", \"x\"\nWScript.Echo Err.Number\nErr.Clear\n"
         "fso.CopyFolder \"src\", \"nowhere\\\"\nWScript.Echo Err.Number",
         "58\n0\n70 False\n76\n76\n"},
        {"move a folder",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nfso.MoveFolder \"copy\", \"moved\"\n"
         "WScript.Echo fso.FolderExists(\"copy\"), fso.FileExists(\"moved\\sub\\deep.txt\")\n"
         "fso.MoveFolder \"moved\", \"box\\\"\nWScript.Echo fso.FileExists(\"box\\moved\\top.txt\")\n"
         "On Error Resume Next\nfso.MoveFolder \"box\\moved\", \"src\"\nWScript.Echo Err.Number\nErr.Clear\n"
         "fso.MoveFolder \"gone\", \"x\"\nWScript.Echo Err.Number",
         "False True\nTrue\n58\n76\n"},
    });
}

TEST_F(Hvscript, UnicodeTextStreams) {
    RunTable({
        {"write and read UTF-16 with its mark",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nSet f = fso.CreateTextFile(\"u.txt\", True, True)\n"
         "f.WriteLine \"h\xC3\xA9llo\"\nf.Write \"\xE2\x82\xAC\"\nf.Close\n"
         "Set f = fso.OpenTextFile(\"u.txt\", 8, False, -1)\nf.Write \"!\"\nf.Close\n"
         "Set f = fso.OpenTextFile(\"u.txt\", 1, False, -1)\nWScript.Echo f.ReadLine, f.ReadAll\nf.Close\n"
         "WScript.Echo Len(fso.OpenTextFile(\"u.txt\").ReadAll), fso.GetFile(\"u.txt\").Size",
         "h\xC3\xA9llo \xE2\x82\xAC!\n20 20\n"},
        {"a new file opened for Unicode, through the file object",
         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\nSet f = fso.OpenTextFile(\"v.txt\", 2, True, -1)\n"
         "f.Write \"ab\"\nf.Close\nSet s = fso.GetFile(\"v.txt\").OpenAsTextStream(1, -1)\nWScript.Echo s.ReadAll\n"
         "On Error Resume Next\nSet f = fso.OpenTextFile(\"v.txt\", 1, False, 3)\nWScript.Echo Err.Number",
         "ab\n5\n"},
    });
    EXPECT_EQ(ReadBytes("u.txt"), QByteArray("\xFF\xFEh\0\xE9\0l\0l\0o\0\r\0\n\0\xAC\x20!\0", 20));
    EXPECT_EQ(ReadBytes("v.txt"),
              QByteArray("\xFF\xFE"
                         "a\0b\0",
                         6));
}

TEST_F(Hvscript, ErrorsGoToStandardErrorWithPlace) {
    Result r = Run("WScript.Echo \"before\"\n\n  x = 1 / 0\nWScript.Echo \"after\"");
    EXPECT_EQ(r.out, "before\n");
    EXPECT_NE(r.err.find("script.vbs(3, 3) VBScript runtime error 11: Division by zero"), std::string::npos) << r.err;
    EXPECT_EQ(r.code, 1);

    r = Run("WScript.Echo \"never\"\nIf True Then\n");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("script.vbs(3, 1) VBScript compilation error 1014: Expected 'End'"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.code, 1);

    r = Run("Set o = CreateObject(\"No.Such.Thing\")");
    EXPECT_NE(r.err.find("429: ActiveX component can't create object"), std::string::npos) << r.err;
    EXPECT_EQ(r.code, 1);
}

TEST_F(Hvscript, TimeOutEndsTheScript) {
    Result r = Run("WScript.Echo \"start\"\nDo\nLoop", {"//T:1", "//B"});
    EXPECT_EQ(r.out, "start\n");
    EXPECT_NE(r.err.find("Script execution time was exceeded"), std::string::npos) << r.err;
    EXPECT_EQ(r.code, 2);
}

class CommandLinkTest : public Hvscript {
protected:
    hvipc::Server server_;
    std::vector<std::string> calls_;

    void SetUp() override {
        server_.AddObject(
            "CommandLink",
            [this](const std::string& member, const std::string& kind, hvipc::Values& args) -> hvipc::Value {
                calls_.push_back(member + "/" + kind + "/" + hvipc::Value::Array(args).ToJson());
                if (member == "Line_Pickup") return "picked " + std::to_string(args.at(0).AsInteger());
                if (member == "Play_Start") return 0;
                if (member == "Run_ResultReturn") {
                    args.at(1) = "new " + args.at(1).AsString();
                    return nullptr;
                }
                if (member == "Line_Hangup") throw hvipc::CallError(1001, "Line 99 does not exist");
                if (member == "FireEvent") {
                    server_.PushEvent("CommandLink", "LineEvent", {3, "CID", 0, "555,Bob"});
                    return nullptr;
                }
                throw hvipc::CallError(438, "Object doesn't support this property or method");
            });
    }
    void Listen() {
        const auto listened = server_.Listen(hvipc::SocketPathFor("CommandLink", dir_.path().toStdString()));
        ASSERT_TRUE(listened.ok()) << listened.error();
    }
};

TEST_F(CommandLinkTest, CallsErrorsByRefAndEvents) {
    Listen();
    Result r = RunServed(
        "Set link = CreateObject(\"Halvern.CommandLink\")\n"
        "WScript.Echo link.Line_Pickup(3)\n"
        "v = \"old\"\nlink.Run_ResultReturn 3, v\nWScript.Echo v\n"
        "On Error Resume Next\nlink.Line_Hangup 99\nWScript.Echo Err.Number, Err.Description\nOn Error GoTo 0\n"
        "WScript.ConnectObject link, \"Link_\"\nlink.FireEvent\nWScript.Sleep 10000\nWScript.Echo \"not reached\"\n"
        "Sub Link_LineEvent(id, kind, data, text)\n WScript.Echo \"event\", id, kind, data, text\n WScript.Quit 5\nEnd "
        "Sub\n");
    EXPECT_EQ(r.out, "picked 3\nnew old\n1001 Line 99 does not exist\nevent 3 CID 0 555,Bob\n") << r.err;
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(calls_,
              (std::vector<std::string>{"Line_Pickup/get/[3]", "Run_ResultReturn/call/[3,\"old\"]",
                                        "Line_Hangup/call/[99]", "FireEvent/call/[]"}));
}

TEST_F(CommandLinkTest, GeneratedSayNumberScript) {
    Listen();
    // A library function followed by the lines the engine appends.
    Result r = RunServed(
        "Function Digits(s)\r\n  Dim i, r\r\n  For i = 1 To Len(s)\r\n    If r <> \"\" Then r = r & \",\"\r\n"
        "    r = r & \"n\" & Mid(s, i, 1)\r\n  Next\r\n  Digits = r\r\nEnd Function\r\n"
        "\r\n'*********************************************\r\n'Appended by the Say Number module\r\n"
        "'*********************************************\r\nSet hv = CreateObject(\"Halvern.CommandLink\")\r\n"
        "sWavList=Digits(\"1234\")\r\nsWavList=\"before,\" & sWavList\r\nsWavList=sWavList & \",after\"\r\n"
        "hv.Play_Start 3, sWavList\r\nSet hv = Nothing\r\n'*********************************************\r\n");
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0], "Play_Start/call/[3,\"before,n1,n2,n3,n4,after\"]");
}

TEST_F(CommandLinkTest, NoEngineAndOtherUserAreClearErrors) {
    Result r = RunServed("Set link = CreateObject(\"Halvern.CommandLink\")");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("429: ActiveX component can't create object: 'Halvern.CommandLink' (No program serves"),
              std::string::npos)
        << r.err;

    Listen();
    server_.SetAllowedUid(::geteuid() + 1);
    r = RunServed("Set link = CreateObject(\"Halvern.CommandLink\")\nlink.Line_Pickup 1");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("70: Permission denied"), std::string::npos) << r.err;
    EXPECT_TRUE(calls_.empty());
}

TEST_F(Hvscript, MessageBoxesWithoutAWindow) {
    Result r =
        Run("r = MsgBox(\"Hello\", vbYesNo)\nWScript.Echo r = vbYes, InputBox(\"Name?\", \"t\", \"dflt\")", {"//I"});
    EXPECT_EQ(r.out, "Hello\nName?\nTrue dflt\n");
    r = Run("r = MsgBox(\"Hello\")\nWScript.Echo r, InputBox(\"Name?\", \"t\", \"dflt\")", {"//B"});
    EXPECT_EQ(r.out, "1 dflt\n");
}

TEST_F(Hvscript, CommandLine) {
    Result r = Run("WScript.Echo WScript.Arguments.Count", {"//X:bad"});
    EXPECT_EQ(r.code, 64);
    r = Run("WScript.Echo WScript.Arguments.Count, WScript.Interactive", {"//B", "//T:30", "arg"});
    EXPECT_EQ(r.out, "1 False\n");
    EXPECT_EQ(r.code, 0);
}

TEST_F(Hvscript, AWronglyTypedLineFromTheEngineIsAScriptError) {
    const std::string path = hvipc::SocketPathFor("CommandLink", Folder());
    {
        // An answer whose error is not an object: the call fails as a link error.
        hvtesting::CannedLineServer fake(path, {R"({"id":1,"error":"boom"})"});
        Result r = Run("Set link = CreateObject(\"Halvern.CommandLink\")\nOn Error Resume Next\nlink.Line_Pickup 1\n"
                       "WScript.Echo Err.Number, Err.Source\n");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "462 Halvern.CommandLink\n") << r.err;
    }
    {
        // An event whose object is a number, while the script waits for events.
        hvtesting::CannedLineServer fake(
            path, {std::string(R"({"id":1,"result":true})") + "\n" + R"({"event":"E","object":5})"});
        Result r =
            Run("Set link = CreateObject(\"Halvern.CommandLink\")\nWScript.ConnectObject link, \"Link_\"\n"
                "WScript.Sleep 10000\nWScript.Echo \"not reached\"\nSub Link_E()\n WScript.Echo \"event\"\nEnd Sub\n");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("462"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("does not understand"), std::string::npos) << r.err;
    }
}

} // namespace
