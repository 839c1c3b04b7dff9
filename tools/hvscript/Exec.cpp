// WScript.Shell's Exec: a program started from its command line (split as
// Run splits it, no shell), its standard streams as text streams, and its
// state.
#include <hvscript/HostObjects.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <hvwin/Process.h>

namespace hvscript {

namespace {

bool Is(const MemberName& n, const char* lower) { return n.lower == lower; }

// The pipes of one started program. Whatever the program writes is taken
// into its buffer whenever the script waits on any of them (or asks for the
// status), so that a program never blocks on a full pipe the script does not
// read at that moment.
class ExecPipes {
public:
    ExecPipes(int pid, const hvwin::ChildPipes& p) : pid_(pid) {
        fds_[0] = p.out;
        fds_[1] = p.err;
        in_ = p.in;
        if (in_ >= 0) ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
    }
    ~ExecPipes() {
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
        CloseInput();
    }
    ExecPipes(const ExecPipes&) = delete;
    ExecPipes& operator=(const ExecPipes&) = delete;

    int pid() const { return pid_; }
    std::string& buffer(int which) { return buf_[which]; }
    bool ended(int which) const { return fds_[which] < 0; }

    // Takes what the outputs hold; waits for something (or their end) when
    // asked to.
    void Pump(bool wait) { Poll(wait ? -1 : 0, nullptr, 0); }

    // Writes all of the text to the program's input, taking its output
    // meanwhile. 57 when the input is closed or the program has gone.
    void Write(const std::string& text) {
        size_t done = 0;
        while (done < text.size()) {
            if (in_ < 0) vbscript::Raise(57);
            done += Poll(-1, text.data() + done, text.size() - done);
        }
    }
    void CloseInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }

private:
    // One round of poll over the outputs (and the input when there is text
    // to write); returns the bytes written.
    size_t Poll(int timeoutMs, const char* data, size_t size) {
        struct pollfd p[3];
        int n = 0, outIndex[2] = {-1, -1}, inIndex = -1;
        for (int i = 0; i < 2; ++i) {
            if (fds_[i] < 0) continue;
            outIndex[i] = n;
            p[n++] = {fds_[i], POLLIN, 0};
        }
        if (size > 0 && in_ >= 0) {
            inIndex = n;
            p[n++] = {in_, POLLOUT, 0};
        }
        if (n == 0) return 0;
        int r = ::poll(p, static_cast<nfds_t>(n), timeoutMs);
        if (r <= 0) return 0;
        for (int i = 0; i < 2; ++i) {
            int k = outIndex[i];
            if (k < 0 || !(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[65536];
            ssize_t got = ::read(fds_[i], chunk, sizeof chunk);
            if (got > 0) {
                buf_[i].append(chunk, static_cast<size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(fds_[i]);
                fds_[i] = -1;
            }
        }
        if (inIndex < 0 || !(p[inIndex].revents & (POLLOUT | POLLERR | POLLHUP))) return 0;
        ssize_t w = WriteNoSignal(data, size);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) return 0;
            CloseInput();
            vbscript::Raise(57);
        }
        return static_cast<size_t>(w);
    }

    // A write to a pipe whose reader has gone fails with EPIPE instead of
    // ending this process with SIGPIPE.
    ssize_t WriteNoSignal(const char* data, size_t size) {
        sigset_t pipeSet, old;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        bool wasPending = sigismember(&pending, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
        ssize_t w = ::write(in_, data, size);
        int saved = errno;
        if (w < 0 && saved == EPIPE && !wasPending) {
            struct timespec zero = {0, 0};
            while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {}
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        errno = saved;
        return w;
    }

    int pid_;
    int fds_[2] = {-1, -1};
    int in_ = -1;
    std::string buf_[2];
};

// StdOut / StdErr of an Exec: reading waits for the program's text.
class ExecOutput : public vbscript::Object {
public:
    ExecOutput(std::shared_ptr<ExecPipes> p, int which) : p_(std::move(p)), which_(which) {}
    std::string TypeName() const override { return "TextStream"; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        std::string& b = p_->buffer(which_);
        if (Is(name, "atendofstream")) {
            while (b.empty() && !p_->ended(which_)) p_->Pump(true);
            return Variant::Bool(b.empty());
        }
        if (Is(name, "atendofline")) {
            while (b.empty() && !p_->ended(which_)) p_->Pump(true);
            return Variant::Bool(b.empty() || b[0] == '\n' || b[0] == '\r');
        }
        if (Is(name, "readline") || Is(name, "skipline")) {
            size_t e;
            while ((e = b.find('\n')) == std::string::npos && !p_->ended(which_)) p_->Pump(true);
            if (b.empty()) vbscript::Raise(62);
            std::string line = b.substr(0, e);
            b.erase(0, e == std::string::npos ? b.size() : e + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ++line_;
            column_ = 1;
            return Is(name, "skipline") ? Variant() : Variant::String(std::move(line));
        }
        if (Is(name, "readall")) {
            while (!p_->ended(which_)) p_->Pump(true);
            std::string all = std::move(b);
            b.clear();
            return Variant::String(std::move(all));
        }
        if (Is(name, "read") || Is(name, "skip")) {
            Need(args, 1, 1);
            int32_t n = vbscript::ToLong(*args[0]);
            if (n < 0) vbscript::Raise(5);
            while (b.size() < static_cast<size_t>(n) && !p_->ended(which_)) p_->Pump(true);
            if (b.empty() && n > 0) vbscript::Raise(62);
            std::string part = b.substr(0, static_cast<size_t>(n));
            b.erase(0, part.size());
            column_ += static_cast<int32_t>(part.size());
            return Is(name, "skip") ? Variant() : Variant::String(std::move(part));
        }
        if (Is(name, "line")) return Variant::Long(line_);
        if (Is(name, "column")) return Variant::Long(column_);
        if (Is(name, "close")) return {};
        if (Is(name, "write") || Is(name, "writeline") || Is(name, "writeblanklines")) vbscript::Raise(54);
        vbscript::Raise(438);
    }

private:
    std::shared_ptr<ExecPipes> p_;
    int which_;
    int32_t line_ = 1, column_ = 1;
};

// StdIn of an Exec: what the script writes reaches the program's input.
class ExecInput : public vbscript::Object {
public:
    explicit ExecInput(std::shared_ptr<ExecPipes> p) : p_(std::move(p)) {}
    std::string TypeName() const override { return "TextStream"; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        if (Is(name, "write")) {
            Need(args, 1, 1);
            p_->Write(vbscript::ToString(*args[0]));
            return {};
        }
        if (Is(name, "writeline")) {
            Need(args, 0, 1);
            p_->Write(StrArg(args, 0) + "\r\n");
            return {};
        }
        if (Is(name, "writeblanklines")) {
            Need(args, 1, 1);
            for (int32_t i = vbscript::ToLong(*args[0]); i > 0; --i) p_->Write("\r\n");
            return {};
        }
        if (Is(name, "close")) {
            p_->CloseInput();
            return {};
        }
        if (Is(name, "readline") || Is(name, "readall") || Is(name, "read") || Is(name, "atendofstream"))
            vbscript::Raise(54);
        vbscript::Raise(438);
    }

private:
    std::shared_ptr<ExecPipes> p_;
};

class ExecObject : public vbscript::Object {
public:
    explicit ExecObject(std::shared_ptr<ExecPipes> p)
        : p_(p), out_(new ExecOutput(p, 0)), err_(new ExecOutput(p, 1)), in_(new ExecInput(p)) {}
    std::string TypeName() const override { return "WshExec"; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        if (Is(name, "stdout")) return Variant::Obj(out_);
        if (Is(name, "stderr")) return Variant::Obj(err_);
        if (Is(name, "stdin")) return Variant::Obj(in_);
        if (Is(name, "processid")) return Variant::Long(p_->pid());
        if (Is(name, "status")) {
            // 0 while it runs, 1 when it has ended.
            p_->Pump(false);
            return Variant::Long(hvwin::IsProcessRunning(p_->pid()) ? 0 : 1);
        }
        if (Is(name, "exitcode")) {
            p_->Pump(false);
            hvwin::IsProcessRunning(p_->pid());
            return Variant::Long(hvwin::GetProcessExitCode(p_->pid()).value_or(0));
        }
        if (Is(name, "terminate")) {
            Need(args, 0, 0);
            if (hvwin::IsProcessRunning(p_->pid())) (void)hvwin::TerminateProcess(p_->pid(), 1);
            return {};
        }
        vbscript::Raise(438);
    }

private:
    std::shared_ptr<ExecPipes> p_;
    Ref<vbscript::Object> out_, err_, in_;
};

} // namespace

Ref<vbscript::Object> StartExec(const std::string& commandLine) {
    std::vector<std::string> argv = hvwin::SplitCommandLine(commandLine);
    hvwin::ChildPipes pipes;
    int pid = argv.empty() ? 0 : hvwin::StartProcessWithPipes(argv, hvwin::kHide, pipes, {}).value_or(0);
    if (pid <= 0)
        throw vbscript::ScriptError(-2147024894, "The system cannot find the file specified: '" + commandLine + "'");
    return Ref<vbscript::Object>(new ExecObject(std::make_shared<ExecPipes>(pid, pipes)));
}

} // namespace hvscript
