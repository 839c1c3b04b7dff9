#pragma once
// A fresh program folder for one test: a temporary folder with the standard
// subfolders, HV_HOME pointing at it and XDG_CONFIG_HOME at a folder inside
// it, so that nothing a test runs writes anywhere else. Everything is undone
// when the object goes.
#include <optional>
#include <string>

namespace hvtesting {

enum class LineEnds { CrLf, AsGiven };

class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    // The folder itself (HV_HOME).
    const std::string& Root() const { return root_; }
    // The per-user configuration folder (XDG_CONFIG_HOME).
    const std::string& ConfigHome() const { return configHome_; }

    // A path in the system's form ("data\\Config.xml") inside this folder.
    std::string Path(const std::string& designPath) const;

    // Writes a file (making its folders); text lines end with "\n" and are
    // written with CR LF unless told to keep them as given. Returns its path.
    std::string WriteFile(const std::string& designPath, const std::string& text, LineEnds ends = LineEnds::CrLf) const;

    // Copies the starter program folder of the source tree (dist/) in.
    void CopyStarter() const;

    // The source tree's root.
    static std::string SourceDir();

private:
    std::string root_;
    std::string configHome_;
    std::optional<std::string> oldHome_;
    std::optional<std::string> oldConfigHome_;
};

} // namespace hvtesting
