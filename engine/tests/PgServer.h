#pragma once
// A PostgreSQL server of the test's own: a cluster made by initdb in a
// temporary folder, listening on a unix socket in that folder only, with one
// login (hvq) whose password has the characters a connect text must brace.
// Run as root, the server runs as the unprivileged postgres user (or nobody).
// Reached through unixODBC with the psqlODBC driver by a DSN-less connect
// text.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <hvtesting/Processes.h>

namespace enginetest {

class PgServer {
public:
    static constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";
    static constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
    static constexpr const char* kUser = "hvq";
    static constexpr const char* kPassword = "Pa;ss_tail9";

    // Empty when the server binaries and the driver are installed, else what
    // is missing (the reason a test skips).
    static std::string Missing() {
        for (const std::string& f : {std::string(kBin) + "initdb", std::string(kBin) + "pg_ctl", std::string(kDriver),
                                     std::string("/usr/bin/psql")})
            if (::access(f.c_str(), X_OK) != 0 && ::access(f.c_str(), R_OK) != 0)
                return f + " is not installed (scripts/setup.sh installs postgresql and odbc-postgresql)";
        return "";
    }

    PgServer() {
        char dir[] = "/tmp/hvpg-XXXXXX";
        if (!::mkdtemp(dir)) return;
        dir_ = dir;
        ::chmod(dir_.c_str(), 0755);
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw) pw = ::getpwnam("nobody");
            if (pw) {
                runAs_ = pw->pw_name;
                if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) return;
            }
        }
        const std::string pwFile = dir_ + "/pw";
        std::ofstream(pwFile) << kPassword << "\n";
        if (!runAs_.empty()) {
            const passwd* pw = ::getpwnam(runAs_.c_str());
            if (::chown(pwFile.c_str(), pw->pw_uid, pw->pw_gid) != 0) return;
        }
        int code = -1;
        log_ = Run({std::string(kBin) + "initdb", "-D", dir_ + "/data", "-U", kUser, "--pwfile=" + pwFile,
                    "--auth=scram-sha-256", "-E", "UTF8", "--no-instructions"},
                   code);
        std::filesystem::remove(pwFile);
        made_ = code == 0;
        if (made_) started_ = Start();
    }
    ~PgServer() {
        if (started_) Stop();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    bool Ready() const { return made_ && started_; }
    // What initdb or pg_ctl said last.
    const std::string& Output() const { return log_; }
    // The folder of the socket (the connect text's server).
    const std::string& SocketFolder() const { return dir_; }

    bool Start() {
        // Not through a pipe: the server it leaves running would hold it.
        std::vector<std::string> argv{std::string(kBin) + "pg_ctl",
                                      "-D",
                                      dir_ + "/data",
                                      "-l",
                                      dir_ + "/server.log",
                                      "-w",
                                      "-t",
                                      "30",
                                      "-o",
                                      "-k " + dir_ + " -c listen_addresses= -p 5432 -c log_connections=on",
                                      "start"};
        if (!runAs_.empty()) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", runAs_, "--"});
        const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t pid = hvtesting::StartProgram(argv, devnull);
        ::close(devnull);
        started_ = pid > 0 && hvtesting::WaitForExit(pid, 60) == 0;
        log_ = started_ ? "" : "pg_ctl start failed; see " + dir_ + "/server.log";
        return started_;
    }
    bool Stop() {
        int code = -1;
        log_ = Run({std::string(kBin) + "pg_ctl", "-D", dir_ + "/data", "-m", "fast", "-w", "-t", "30", "stop"}, code);
        started_ = code != 0 && started_;
        return code == 0;
    }

    // Sends a signal to the server and every process of it (SIGSTOP: a
    // server that hangs, new connections and statements alike; SIGCONT).
    void SignalAll(int sig) const {
        std::ifstream in(dir_ + "/data/postmaster.pid");
        pid_t main = 0;
        if (!(in >> main) || main <= 0) return;
        std::vector<pid_t> pids{main};
        std::ifstream children("/proc/" + std::to_string(main) + "/task/" + std::to_string(main) + "/children");
        for (pid_t p = 0; children >> p;) pids.push_back(p);
        for (pid_t p : pids) ::kill(p, sig);
    }

    // The connections the server has taken so far (its log's lines).
    long Connections() const {
        std::ifstream in(dir_ + "/server.log");
        long n = 0;
        for (std::string l; std::getline(in, l);) n += l.find("connection authorized:") != std::string::npos;
        return n;
    }

    // A DSN-less connect text, the password braced (it holds ";").
    std::string Connect(const std::string& password = kPassword, const std::string& folder = "") const {
        return "ODBC;Driver=" + std::string(kDriver) + ";Servername=" + (folder.empty() ? dir_ : folder) +
            ";Port=5432;Database=postgres;UID=" + kUser + ";PWD={" + password + "}";
    }

    // Runs SQL with psql; its output (unaligned, tuples only), "" on failure.
    std::string Sql(const std::string& sql, int* codeOut = nullptr) const {
        ::setenv("PGPASSWORD", kPassword, 1);
        int code = -1;
        const std::string out = hvtesting::RunToEnd({"/usr/bin/psql", "-X", "-q", "-A", "-t", "-h", dir_, "-p", "5432",
                                                     "-U", kUser, "-d", "postgres", "-v", "ON_ERROR_STOP=1", "-c", sql},
                                                    code);
        ::unsetenv("PGPASSWORD");
        if (codeOut) *codeOut = code;
        return code == 0 ? out : "";
    }

    // The dial-out queue's table with the column types PostgreSQL gives it.
    bool CreateCallQue() const {
        int code = -1;
        Sql("CREATE TABLE CallQue (ID SERIAL PRIMARY KEY, PhoneNumber VARCHAR(255), ActivateTime BIGINT, "
            "DayTimeStart SMALLINT, DayTimeStop SMALLINT, DaysCallAllowed VARCHAR(20), LineSelection VARCHAR(255), "
            "Priority SMALLINT, AnnounceMessage VARCHAR(255), Script VARCHAR(255), OnAnswerMachine VARCHAR(255), "
            "RV TEXT, AnswerTimeout SMALLINT, CallRetriesLeft SMALLINT, DelayBetweenRetries SMALLINT, "
            "OnNotConnected VARCHAR(255), Options TEXT, EscalationCalls TEXT)",
            &code);
        return code == 0;
    }

private:
    // A server program, as the server's user when this runs as root.
    std::string Run(std::vector<std::string> argv, int& code) const {
        if (!runAs_.empty()) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", runAs_, "--"});
        return hvtesting::RunToEnd(argv, code);
    }

    std::string dir_, runAs_, log_;
    bool made_ = false, started_ = false;
};

} // namespace enginetest
