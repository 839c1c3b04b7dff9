// The engine and its workspaces.
#include "DaoImpl.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace hvdb {

namespace {

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && upperCase(s.substr(0, prefix.size())) == upperCase(prefix);
}

WorkspaceImpl& live(const std::shared_ptr<WorkspaceImpl>& p) {
    if (!p) {
        raiseClosed("DAO.Workspace");
    }
    return *p;
}

} // namespace

void raiseClosed(const char* source) { throw DbError(kErrObjectClosed, "Object invalid or no longer set.", source); }

std::string upperCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

DBEngine::DBEngine() : s_(std::make_shared<EngineState>()) {}

Workspace DBEngine::CreateWorkspace(const std::string& name, const std::string& user, const std::string& password,
                                    int type) {
    return guarded(*s_, "DAO.DBEngine", [&] {
        if (type != dbUseJet && type != dbUseODBC) {
            throw DbError(kErrInvalidArgument, "Invalid argument.", "DAO.DBEngine");
        }
        auto w = std::make_shared<WorkspaceImpl>();
        w->engine = s_;
        w->name = name;
        w->user = user;
        w->password = password;
        w->type = type;
        return Access::workspace(std::move(w));
    });
}

std::vector<ErrorInfo> DBEngine::Errors() const { return s_->errors; }

void DBEngine::SetLockWaitMs(int ms) { s_->lockWaitMs = std::max(0, ms); }

void DBEngine::SetOdbcTimeoutSeconds(int seconds) { s_->odbcTimeoutSeconds = std::max(0, seconds); }

std::string Workspace::Name() const { return live(p_).name; }

std::string Workspace::UserName() const { return live(p_).user; }

int Workspace::Type() const { return live(p_).type; }

Database Workspace::OpenDatabase(const std::string& name, int options, bool readOnly, const std::string& connect) {
    WorkspaceImpl& w = live(p_);
    return guarded(*w.engine, "DAO.Workspace", [&] {
        if (!w.open) {
            raiseClosed("DAO.Workspace");
        }
        auto db = std::make_shared<DatabaseImpl>();
        db->engine = w.engine;
        db->name = name;
        db->connect = MaskConnect(connect);
        const bool odbcText = startsWithNoCase(connect, "ODBC;") || upperCase(connect) == "ODBC";
        if (w.type == dbUseODBC || odbcText) {
            std::string rest = odbcText ? connect.substr(std::min<std::size_t>(5, connect.size())) : connect;
            if (detail::connectAttribute(rest, "DSN").empty() && detail::connectAttribute(rest, "DRIVER").empty() &&
                detail::connectAttribute(rest, "FILEDSN").empty() && !name.empty()) {
                rest = "DSN=" + name + (rest.empty() ? "" : ";") + rest;
            }
            std::string label = detail::connectAttribute(rest, "DSN");
            if (label.empty()) {
                label = detail::connectAttribute(rest, "DRIVER");
            }
            const std::vector<std::string> secrets = {detail::connectAttribute(rest, "PWD"),
                                                      detail::connectAttribute(rest, "PASSWORD"), w.password};
            db->conn = detail::openOdbc(rest, detail::maskSecrets(label, secrets), readOnly, secrets,
                                        w.engine->odbcTimeoutSeconds);
        } else {
            const bool spreadsheet = startsWithNoCase(connect, "Excel ");
            if (!connect.empty() && connect[0] != ';' && !spreadsheet) {
                throw DbError(kErrInstallableIsam, "Could not find installable ISAM.", "DAO.Workspace");
            }
            std::error_code ec;
            if (name.empty() || !std::filesystem::exists(name, ec)) {
                throw DbError(kErrFileNotFound, "Could not find file '" + name + "'.", "DAO.Workspace");
            }
            if (std::filesystem::is_directory(name, ec)) {
                throw DbError(kErrCannotOpenFile, "Cannot open the file '" + name + "'.", "DAO.Workspace");
            }
            db->conn = spreadsheet ? detail::openSpreadsheet(name, connect)
                                   : detail::openSqlite(name, false, readOnly, options != 0, w.engine->lockWaitMs);
        }
        w.databases.erase(std::remove_if(w.databases.begin(), w.databases.end(),
                                         [](const std::weak_ptr<DatabaseImpl>& d) { return d.expired(); }),
                          w.databases.end());
        w.databases.push_back(db);
        return Access::database(std::move(db));
    });
}

Database Workspace::CreateDatabase(const std::string& name, const std::string& /*locale*/, int /*options*/) {
    WorkspaceImpl& w = live(p_);
    return guarded(*w.engine, "DAO.Workspace", [&] {
        if (!w.open) {
            raiseClosed("DAO.Workspace");
        }
        if (w.type != dbUseJet) {
            throw DbError(kErrNotSupported, "Operation is not supported for this type of object.", "DAO.Workspace");
        }
        std::error_code ec;
        if (name.empty()) {
            throw DbError(kErrInvalidPath, "'' is not a valid path.", "DAO.Workspace");
        }
        if (std::filesystem::exists(name, ec)) {
            throw DbError(kErrDatabaseExists, "Database already exists.", "DAO.Workspace");
        }
        auto db = std::make_shared<DatabaseImpl>();
        db->engine = w.engine;
        db->name = name;
        db->conn = detail::openSqlite(name, true, false, false, w.engine->lockWaitMs);
        w.databases.erase(std::remove_if(w.databases.begin(), w.databases.end(),
                                         [](const std::weak_ptr<DatabaseImpl>& d) { return d.expired(); }),
                          w.databases.end());
        w.databases.push_back(db);
        return Access::database(std::move(db));
    });
}

void Workspace::Close() {
    WorkspaceImpl& w = live(p_);
    for (const auto& weak : w.databases) {
        if (auto db = weak.lock()) {
            db->close();
        }
    }
    w.databases.clear();
    w.open = false;
}

} // namespace hvdb
