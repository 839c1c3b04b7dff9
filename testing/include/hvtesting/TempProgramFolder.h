#pragma once
// A fresh program folder for one test: a temporary folder with the standard
// subfolders, HV_HOME pointing at it and XDG_CONFIG_HOME at a folder inside
// it, so that nothing a test runs writes anywhere else. Everything is undone
// when the object goes.
#include <cstdint>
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

    // Writes the board configuration data\Config.xml. Unless the text names
    // a status link, one on this folder's own port is put before the root's
    // end tag, so that engines of tests run side by side do not compete for
    // the default port. Returns its path.
    std::string WriteBoardConfig(const std::string& xml) const;
    // The status-link port of this folder's board configurations: free on
    // the loopback when the folder was made, and held for it while it lives
    // (another folder's pick, in this process or another, never takes it).
    std::uint16_t StatusPort() const { return statusPort_; }

    // Copies the starter program folder of the source tree (dist/) in (its
    // board configuration with this folder's status-link port).
    void CopyStarter() const;

    // The source tree's root.
    static std::string SourceDir();

private:
    std::string root_;
    std::string configHome_;
    std::optional<std::string> oldHome_;
    std::optional<std::string> oldConfigHome_;
    int portHold_ = -1; // a socket bound to statusPort_, not listening
    std::uint16_t statusPort_ = 0;
};

// A TCP port in 20000..31999 that is free on the loopback at the moment of
// the call (0 when none was found). With `hold`, the port stays bound by the
// socket put there (the caller closes it) so that no other pick takes it.
std::uint16_t FreeLoopbackPort(int* hold = nullptr);

} // namespace hvtesting
