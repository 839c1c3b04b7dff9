#include <hvserial/MSComm.h>

#include <QSerialPort>

#include <cctype>
#include <cstdlib>

namespace hvserial {

namespace {

using hvbase::Fail;
using hvbase::Failure;
using hvbase::Result;

constexpr int kEvEof = 7; // an end-of-file character ended the input
constexpr char kEofChar = 0x1A;

Failure Err(int number, const std::string& text) { return Fail(std::to_string(number) + ":" + text); }
Failure InvalidValue() { return Err(380, "Invalid property value"); }
Failure AlreadyOpen() { return Err(8005, "Port already open"); }
Failure NotOpen() { return Err(8012, "The device is not open"); }

bool WholeNumber(std::string_view text, long& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::strtol(std::string(text).c_str(), nullptr, 10);
    return true;
}

std::string_view TrimBlanks(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

} // namespace

std::string DevicePathOfPort(int port) { return "/dev/ttyS" + std::to_string(port - 1); }

Result<LineSettings> ParseSettings(std::string_view text) {
    std::string_view parts[4];
    std::size_t n = 0;
    while (n < 4) {
        const std::size_t comma = text.find(',');
        parts[n++] = TrimBlanks(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        if (n == 4) return InvalidValue(); // a fifth part
    }
    if (n != 4) return InvalidValue();
    LineSettings s;
    long baud = 0, bits = 0;
    if (!WholeNumber(parts[0], baud) || baud < 50 || !WholeNumber(parts[2], bits) || bits < 5 || bits > 8)
        return InvalidValue();
    if (parts[1].size() != 1) return InvalidValue();
    const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[1][0])));
    if (std::string_view("NEOMS").find(parity) == std::string_view::npos) return InvalidValue();
    if (parts[3] != "1" && parts[3] != "1.5" && parts[3] != "2") return InvalidValue();
    s.baud = static_cast<std::int32_t>(baud);
    s.parity = parity;
    s.dataBits = static_cast<int>(bits);
    s.stopBits = std::string(parts[3]);
    return s;
}

MSComm::MSComm() : port_(std::make_unique<QSerialPort>()) {
    QObject::connect(port_.get(), &QSerialPort::readyRead, [this] { TakeArrivals(true); });
}

MSComm::~MSComm() {
    // No event of a closing port reaches an owner that is going.
    OnComm = nullptr;
    if (port_->isOpen()) port_->close();
}

Result<void> MSComm::SetCommPort(std::int32_t port) {
    if (PortOpen()) return AlreadyOpen();
    if (port < 1 || port > 255) return Err(8002, "Invalid port number");
    commPort_ = port;
    return {};
}

Result<void> MSComm::SetDevice(const std::string& path) {
    if (PortOpen()) return AlreadyOpen();
    device_ = path;
    return {};
}

std::string MSComm::DevicePath() const { return device_.empty() ? DevicePathOfPort(commPort_) : device_; }

Result<void> MSComm::SetHandshaking(std::int32_t mode) {
    if (mode < 0 || mode > 3) return InvalidValue();
    handshaking_ = mode;
    return {};
}

Result<void> MSComm::SetInBufferSize(std::int32_t bytes) {
    if (PortOpen()) return AlreadyOpen();
    if (bytes < 1) return InvalidValue();
    inBufferSize_ = bytes;
    return {};
}

Result<void> MSComm::SetInputMode(std::int32_t mode) {
    if (mode != 0 && mode != 1) return InvalidValue();
    inputMode_ = mode;
    return {};
}

Result<void> MSComm::SetRThreshold(std::int32_t bytes) {
    if (bytes < 0) return InvalidValue();
    rThreshold_ = bytes;
    return {};
}

Result<void> MSComm::SetSThreshold(std::int32_t bytes) {
    if (bytes < 0) return InvalidValue();
    sThreshold_ = bytes;
    return {};
}

Result<void> MSComm::SetSettings(const std::string& text) {
    auto parsed = ParseSettings(text);
    if (!parsed) return Fail(parsed.error());
    settings_ = parsed.value();
    settingsText_ = text;
    return {};
}

Result<void> MSComm::SetPortOpen(bool open) {
    if (!open) {
        if (port_->isOpen()) port_->close();
        in_.clear();
        return {};
    }
    if (port_->isOpen()) return AlreadyOpen();
    port_->setPortName(QString::fromStdString(DevicePath()));
    port_->setReadBufferSize(0); // the control keeps its own buffer
    if (!port_->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError why = port_->error();
        const std::string text = port_->errorString().toStdString();
        port_->clearError();
        if (why == QSerialPort::DeviceNotFoundError) return Err(8002, "Invalid port number (" + DevicePath() + ")");
        return Err(8010, "The hardware is not available (" + DevicePath() + ": " + text + ")");
    }
    bool applied = port_->setBaudRate(settings_.baud);
    applied = applied && port_->setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits));
    const QSerialPort::Parity parity = settings_.parity == 'E' ? QSerialPort::EvenParity
        : settings_.parity == 'O'                              ? QSerialPort::OddParity
        : settings_.parity == 'M'                              ? QSerialPort::MarkParity
        : settings_.parity == 'S'                              ? QSerialPort::SpaceParity
                                                               : QSerialPort::NoParity;
    applied = applied && port_->setParity(parity);
    const QSerialPort::StopBits stop = settings_.stopBits == "2" ? QSerialPort::TwoStop
        : settings_.stopBits == "1.5"                            ? QSerialPort::OneAndHalfStop
                                                                 : QSerialPort::OneStop;
    applied = applied && port_->setStopBits(stop);
    const QSerialPort::FlowControl flow = handshaking_ == 1 ? QSerialPort::SoftwareControl
        : handshaking_ >= 2                                 ? QSerialPort::HardwareControl
                                                            : QSerialPort::NoFlowControl;
    applied = applied && port_->setFlowControl(flow);
    if (!applied) {
        const std::string text = port_->errorString().toStdString();
        port_->close();
        port_->clearError();
        return Err(8015, "Could not set comm state (" + text + ")");
    }
    // A device without modem lines (a pseudo-terminal) keeps its state.
    port_->setDataTerminalReady(dtr_);
    if (flow != QSerialPort::HardwareControl) port_->setRequestToSend(rts_);
    port_->clearError();
    in_.clear();
    return {};
}

bool MSComm::PortOpen() const { return port_->isOpen(); }

std::int32_t MSComm::InBufferCount() const { return static_cast<std::int32_t>(in_.size()); }

Result<void> MSComm::ClearInBuffer() {
    if (!PortOpen()) return NotOpen();
    port_->clear(QSerialPort::Input);
    in_.clear();
    return {};
}

Result<std::string> MSComm::Input() {
    if (!PortOpen()) return NotOpen();
    TakeArrivals(false); // what the port holds that no event has brought yet
    const std::size_t n =
        inputLen_ > 0 ? std::min<std::size_t>(static_cast<std::size_t>(inputLen_), in_.size()) : in_.size();
    std::string out = in_.substr(0, n);
    in_.erase(0, n);
    return out;
}

Result<void> MSComm::Output(std::string_view bytes) {
    if (!PortOpen()) return NotOpen();
    if (port_->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        const std::string text = port_->errorString().toStdString();
        port_->clearError();
        return Err(8015, "Could not write to the port (" + text + ")");
    }
    // The send event comes once, when fewer bytes than the threshold are left
    // to write: the port's own report of a write that emptied its buffer
    // would come only after the text is out (and a port closed at once
    // would never see it).
    bool sendRaised = false;
    const auto sendEvent = [&] {
        if (sendRaised || sThreshold_ <= 0 || port_->bytesToWrite() >= sThreshold_) return;
        sendRaised = true;
        Raise(comEvSend);
    };
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(2000)) {
            const std::string text = port_->errorString().toStdString();
            port_->clearError();
            Raise(comTxFull);
            return Err(8015, "Could not write to the port (" + text + ")");
        }
        sendEvent();
    }
    sendEvent();
    return {};
}

void MSComm::TakeArrivals(bool raiseEvents) {
    if (!port_->isOpen()) return;
    const QByteArray got = port_->readAll();
    if (got.isEmpty()) return;
    bool overflow = false, eofSeen = false;
    for (char c : got) {
        if (eof_ && c == kEofChar) {
            eofSeen = true;
            break;
        }
        if (nullDiscard_ && c == '\0') continue;
        if (static_cast<std::int32_t>(in_.size()) >= inBufferSize_) {
            overflow = true;
            continue;
        }
        in_.push_back(c);
    }
    if (!raiseEvents) return;
    if (overflow) Raise(comRxOver);
    if (eofSeen) Raise(kEvEof);
    if (rThreshold_ > 0 && InBufferCount() >= rThreshold_) Raise(comEvReceive);
}

void MSComm::Raise(int code) {
    commEvent_ = code;
    if (OnComm) OnComm();
}

} // namespace hvserial
