#pragma once
// Owner-only Unix-domain sockets of a program folder, for every server and
// client of the local links (the simulated switch's far end, the automation
// link).
//
// A socket lives in a private folder of the program folder's temp folder,
// <program folder>/temp/sockets-<uid>: made with mode 0700, owned by this
// user, and checked to be both before anything is bound there. The socket
// file is made 0600 after bind. Nothing here touches the process's umask, so
// the files other threads create keep the modes they ask for. Each side
// checks the other's user with SO_PEERCRED.
//
// A server never removes a file that is not a socket, nor a socket that still
// answers; on close it removes only the socket file it bound itself.
#include <sys/types.h>

#include <string>

#include <hvbase/Result.h>

namespace hvbase {

// The folder of this user's sockets in a program folder:
// <program folder>/temp/sockets-<effective uid> ("temp" found without regard
// to case). Nothing is created.
std::string SocketFolder(const std::string& programFolder);

// The socket called name in SocketFolder(programFolder).
std::string SocketPath(const std::string& programFolder, const std::string& name);

// True for a name that stays in its folder: not empty, not "." or "..", no
// '/' or '\', no control character.
bool IsPlainFileName(const std::string& name);

// Makes folder private to this user: created with mode 0700 when missing (its
// parent must exist); an existing one must be a folder (not a link to one)
// owned by this user, and is set to 0700. A failure with the reason otherwise.
Result<void> MakePrivateFolder(const std::string& folder);

// The effective user of the process at the other end of a connected
// Unix-domain socket; false when it cannot be told.
bool PeerUid(int fd, uid_t& uid);

// A listening owner-only socket.
class LocalListener {
public:
    LocalListener() = default;
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // Listens at path. The parent of the socket's folder is created when
    // missing and the folder itself made private (MakePrivateFolder). A file
    // already at path is refused unless it is a socket that nobody serves any
    // more, which is replaced. A failure with the reason otherwise.
    Result<void> Listen(const std::string& path, int backlog = 16);

    bool Listening() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }

    // Takes one waiting connection: its descriptor (close-on-exec, and
    // non-blocking when asked), or -1 with errno set. The caller checks the
    // peer (PeerUid).
    int Accept(bool nonBlocking = false) const;

    // Stops listening and removes the socket file when it is still the one
    // bound here.
    void Close();

private:
    int fd_ = -1;
    std::string path_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

// Connects to the socket at path and checks that the process serving it runs
// as uid. The connected descriptor (close-on-exec), or the reason.
Result<int> ConnectLocal(const std::string& path, uid_t uid);
// The same for a server of this process's effective user.
Result<int> ConnectLocal(const std::string& path);

} // namespace hvbase
