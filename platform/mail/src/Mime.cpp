/*
 * Turns a Message into the text of an Internet mail, headers and body, in memory. BuildMessage
 * drives the work: it checks the addresses, reads the attachments, and only then writes headers,
 * body and parts into one string, which reaches the caller when nothing has failed. Names and the
 * subject are cleaned and encoded as needed, the body is split into lines and written as it is or
 * as quoted-printable, and file bytes become base64. The line end is handed down to each step that
 * folds or breaks lines, so that they agree. Nothing is kept between calls.
 */
#include <hvmail/Mime.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include <hvbase/Utf8.h>

namespace hvmail {

namespace {

bool IsAscii(std::string_view s) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
    // as below 0x80. An empty text counts as ASCII.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Pure ASCII is valid UTF-8 too, so it gets the UTF-8 label; windows-1252 is left for bytes that
// fail the check.
const char* Charset(std::string_view s) { return IsUtf8(s) ? "UTF-8" : "windows-1252"; }

// The dot, the blank and '@' are not in this set. CheckAddress allows the dot and Phrase the blank
// by tests of their own.
bool IsAtext(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view in) {
    std::string out;
    // Each started group of three bytes gives four characters: 4 bytes reserve (4 + 2) / 3 * 4 =
    // 8.
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
            static_cast<unsigned char>(in[i + 2]);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    // One or two bytes are left over. The missing ones count as zero bits and '=' takes their
    // place: the single byte 'M' (0x4D) gives the indexes 19 and 16, so "TQ==". With two bytes the
    // third character carries data and only one '=' follows.
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The length of the UTF-8 sequence that starts with `c` (1 for any other byte).
std::size_t Utf8Len(unsigned char c) {
    // Judges by the first byte alone, so the text must be known to be valid UTF-8;
    // EncodeHeaderText calls this only then. Testing from the top down lets each range need just
    // its lower bound.
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// A display name as a phrase: atoms as they are, a quoted string when it
// holds specials, encoded words when it holds non-ASCII bytes.
std::string Phrase(std::string_view name, std::string_view lineEnd) {
    // The name must arrive cleaned, as MailboxText hands it over: the quoted form below escapes
    // only quotes and backslashes and would let a line break through.
    if (!IsAscii(name)) return EncodeHeaderText(name, lineEnd);
    // "Ann Lee" stays as it is, while "J. Smith" is quoted because the dot is not an atom
    // character.
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) { return IsAtext(c) || c == ' '; });
    if (plain) return std::string(name);
    std::string q = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

std::string MailboxText(const Mailbox& m, std::string_view lineEnd) {
    const std::string name = CleanHeaderValue(m.name);
    // Tested after cleaning, so a name made only of blanks or control characters counts as no name
    // and the address stands alone.
    const bool blank = name.find_first_not_of(' ') == std::string::npos;
    if (blank) return "<" + m.address + ">";
    return Phrase(name, lineEnd) + " <" + m.address + ">";
}

std::string MailboxList(const std::vector<Mailbox>& list, std::string_view lineEnd) {
    std::string s;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each further mailbox starts on a folded line. The blank after the line end marks it as a
        // continuation; without it the line would be read as a new header.
        if (i) s += "," + std::string(lineEnd) + " ";
        s += MailboxText(list[i], lineEnd);
    }
    return s;
}

// The body's lines, whatever their ends were.
std::vector<std::string_view> Lines(std::string_view text) {
    // The views point into `text`, so the caller's bytes must outlive the result.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // CR LF is one line end, not two: "a\r\nb" gives "a" and "b". A lone CR or a lone LF
            // also ends a line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // The rest is added even when empty, so there is at least one line, and a text that ends in a
    // line break yields a last empty line. Callers that write the line end only between lines thus
    // keep that final break.
    lines.push_back(text.substr(start));
    return lines;
}

std::string QuotedPrintable(std::string_view text, std::string_view lineEnd) {
    std::string out;
    const auto lines = Lines(text);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::string_view line = lines[li];
        std::size_t col = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            const bool last = i + 1 == line.size();
            std::string piece;
            // A blank or tab at the end of a line is written as =20 or =09, since mail systems may
            // strip trailing white space. '=' itself is escaped because it starts every escape.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
                piece = static_cast<char>(c);
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "=%02X", c);
                piece = hex;
            }
            // One column is kept free for the "=" of a soft break, which makes 76 characters at
            // most. The whole piece moves to the next line, so an escape is never split: at column
            // 73, "=C3" would reach 76 and is put after the break.
            if (col + piece.size() > 75) {
                out += "=";
                out += lineEnd;
                col = 0;
            }
            out += piece;
            col += piece.size();
        }
        if (li + 1 < lines.size()) out += lineEnd;
    }
    return out;
}

// The body in a transfer encoding that keeps every line under the limit.
void BodyPart(std::string_view body, bool html, std::string_view lineEnd, std::string& out) {
    const auto lines = Lines(body);
    // SMTP allows 998 characters in a line; 900 stays below that. One longer line sends the whole
    // body as quoted-printable, even if it is pure ASCII, because only that form can break a line
    // without changing the text.
    const bool longLine = std::any_of(lines.begin(), lines.end(), [](std::string_view l) { return l.size() > 900; });
    out += std::string("Content-Type: text/") + (html ? "html" : "plain") + "; charset=" + Charset(body);
    out += lineEnd;
    if (IsAscii(body) && !longLine) {
        out += "Content-Transfer-Encoding: 7bit";
        out += lineEnd;
        out += lineEnd;
        // The lines are joined again with `lineEnd`, so mixed line ends in the body come out as
        // one kind.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out += lines[i];
            if (i + 1 < lines.size()) out += lineEnd;
        }
    } else {
        out += "Content-Transfer-Encoding: quoted-printable";
        out += lineEnd;
        out += lineEnd;
        out += QuotedPrintable(body, lineEnd);
    }
    out += lineEnd;
}

std::string ContentTypeOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // Only what follows the last dot counts: "a.tar.gz" is looked up as "gz", which is not in the
    // table and gives application/octet-stream. A name without a dot ends there too.
    std::string ext = dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    static const std::pair<const char*, const char*> kTypes[] = {
        {"wav", "audio/wav"},       {"vox", "application/octet-stream"},
        {"txt", "text/plain"},      {"htm", "text/html"},
        {"html", "text/html"},      {"csv", "text/csv"},
        {"xml", "text/xml"},        {"pdf", "application/pdf"},
        {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},
        {"png", "image/png"},       {"gif", "image/gif"},
        {"zip", "application/zip"},
    };
    for (const auto& [e, t] : kTypes)
        if (ext == e) return t;
    return "application/octet-stream";
}

// The file name parameter: quoted ASCII, or the RFC 2231 form.
std::string FileNameParam(std::string_view key, std::string_view name) {
    const std::string clean = CleanHeaderValue(name);
    if (IsAscii(clean)) {
        std::string q;
        for (char c : clean) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return std::string(key) + "=\"" + q + "\"";
    }
    // The charset stands before the two quotes and the bytes follow percent-encoded: a UTF-8 "é"
    // becomes %C3%A9. '%', the single quote and '*' have a meaning in this form, so they are
    // encoded although IsAtext accepts them.
    std::string enc = std::string(key) + "*=" + Charset(clean) + "''";
    for (unsigned char c : clean) {
        if (IsAtext(static_cast<char>(c)) && c != '%' && c != '\'' && c != '*') {
            enc += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            enc += hex;
        }
    }
    return enc;
}

// Gives 24 hexadecimal digits, 16 from one draw and 8 from the low half of another. Message-ID and
// the multipart boundary each take a token of their own.
std::string RandomToken() {
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                        static_cast<std::uint64_t>(std::time(nullptr)));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%08llx", static_cast<unsigned long long>(gen()),
                  static_cast<unsigned long long>(gen() & 0xffffffffULL));
    return buf;
}

std::string DateHeader() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The names are fixed here because mail dates need the English ones, while strftime's day and
    // month names follow the process's locale. Only the numeric zone, such as +0100, is taken from
    // strftime.
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char zone[8];
    std::strftime(zone, sizeof zone, "%z", &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %s", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, zone);
    return buf;
}

bool ReadFile(const std::string& path, std::string& data) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    // Only a read error on the file counts as failure. An empty file makes the copy set a fail
    // state on `ss`, which is not looked at, so it is attached with no data.
    if (f.bad()) return false;
    data = ss.str();
    return true;
}

} // namespace

bool IsUtf8(std::string_view s) { return hvbase::IsUtf8(s); }

std::string CleanHeaderValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // "a\r\nBcc: x" becomes "aBcc: x", all on one line. Bytes from 0x80 up are kept, as they
        // belong to UTF-8 or windows-1252 characters.
        if (c == '\t')
            out += ' ';
        else if (c < 0x20 || c == 0x7F)
            continue;
        else
            out += ch;
    }
    return out;
}

bool CheckAddress(std::string_view a, std::string& reason) {
    if (a.empty()) {
        reason = "empty address";
        return false;
    }
    if (a.size() > 254) {
        reason = "address longer than 254 characters";
        return false;
    }
    // Splitting at the last '@' leaves any earlier one in the name part, where IsAtext refuses it:
    // "a@b@c" fails.
    const std::size_t at = a.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == a.size()) {
        reason = "not of the form name@domain";
        return false;
    }
    const std::string_view local = a.substr(0, at), domain = a.substr(at + 1);
    if (local.size() > 64) {
        reason = "name part longer than 64 characters";
        return false;
    }
    for (std::size_t i = 0; i < local.size(); ++i) {
        const char c = local[i];
        if (c == '.') {
            // The end is tested before local[i + 1] is read, so the look ahead stays inside the
            // name part.
            if (i == 0 || i + 1 == local.size() || local[i + 1] == '.') {
                reason = "misplaced dot in the name part";
                return false;
            }
        } else if (!IsAtext(c)) {
            reason = "character not allowed in the name part";
            return false;
        }
    }
    std::size_t labelStart = 0;
    // The loop runs one step past the last character, so that the end of the domain closes the
    // last label just as a dot does. Two dots in a row, or one at either end, give an empty label
    // and are refused; a domain of a single label passes.
    for (std::size_t i = 0; i <= domain.size(); ++i) {
        if (i == domain.size() || domain[i] == '.') {
            const std::string_view label = domain.substr(labelStart, i - labelStart);
            if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
                reason = "not a valid domain";
                return false;
            }
            labelStart = i + 1;
            continue;
        }
        const char c = domain[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) {
            reason = "character not allowed in the domain";
            return false;
        }
    }
    return true;
}

std::string EncodeHeaderText(std::string_view text, std::string_view lineEnd) {
    const std::string clean = CleanHeaderValue(text);
    // ASCII text of up to 900 bytes is returned unfolded; at 901 it is encoded, which allows it to
    // be folded.
    if (IsAscii(clean) && clean.size() <= 900) return clean;
    const bool utf8 = IsUtf8(clean);
    const std::string head = std::string("=?") + (utf8 ? "UTF-8" : "windows-1252") + "?B?";
    // 45 bytes give 60 characters of base64: each word stays under 76.
    constexpr std::size_t kChunk = 45;
    std::string out;
    std::size_t i = 0;
    while (i < clean.size()) {
        std::size_t end = std::min(clean.size(), i + kChunk);
        if (utf8) {
            // Never cut a character: back up to the start of a sequence that fits.
            std::size_t j = i;
            // `j` moves on by whole characters while they end within the chunk. With two-byte
            // characters it stops after 22 of them, at 44 bytes, because the next would end at 46.
            while (j < clean.size()) {
                const std::size_t n = Utf8Len(static_cast<unsigned char>(clean[j]));
                if (j + n > i + kChunk) break;
                j += n;
            }
            end = j > i ? j : std::min(clean.size(), i + Utf8Len(static_cast<unsigned char>(clean[i])));
        }
        // Readers drop the white space between two encoded words, so the fold adds no blank to the
        // decoded text.
        if (!out.empty()) {
            out += lineEnd;
            out += ' ';
        }
        out += head + Base64(std::string_view(clean).substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

std::string Base64Lines(std::string_view data, std::string_view lineEnd) {
    const std::string b = Base64(data);
    std::string out;
    out.reserve(b.size() + b.size() / 76 * lineEnd.size() + lineEnd.size());
    // The last line may be shorter than 76 but still gets its line end, so a part boundary can
    // follow directly. Empty data gives an empty text.
    for (std::size_t i = 0; i < b.size(); i += 76) {
        out.append(b, i, 76);
        out += lineEnd;
    }
    return out;
}

bool BuildMessage(const Message& m, const BuildOptions& o, std::string& out, std::string& error) {
    const std::string& le = o.lineEnd;
    auto check = [&](const std::string& address, const char* role) {
        std::string reason;
        if (CheckAddress(address, reason)) return true;
        // The address has just failed its check and may hold control characters, so it is cleaned
        // before it goes into the error text.
        error = std::string("invalid ") + role + " address [" + CleanHeaderValue(address) + "]: " + reason;
        return false;
    };
    // An empty sender is let through here, for a mailer that adds its own From; SendSmtp refuses
    // it before it calls this.
    if (!m.from.address.empty() && !check(m.from.address, "sender")) return false;
    for (const auto& r : m.to)
        if (!check(r.address, "recipient")) return false;
    for (const auto& r : m.cc)
        if (!check(r.address, "copy")) return false;
    for (const auto& r : m.bcc)
        if (!check(r.address, "blind copy")) return false;
    if (!m.replyTo.empty() && !check(m.replyTo, "reply-to")) return false;
    if (m.to.empty() && m.cc.empty() && m.bcc.empty()) {
        error = "no recipient";
        return false;
    }

    // The name and content of each file are gathered before any output is written, so an
    // unreadable attachment leaves `out` untouched.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& a : m.attachments) {
        std::string data;
        if (!ReadFile(a.path, data)) {
            error = "could not read attachment [" + CleanHeaderValue(a.path) + "]";
            return false;
        }
        std::string name = a.name;
        if (name.empty()) {
            const std::size_t slash = a.path.find_last_of('/');
            name = slash == std::string::npos ? a.path : a.path.substr(slash + 1);
        }
        files.emplace_back(std::move(name), std::move(data));
    }

    std::string s;
    s += "Date: " + DateHeader() + le;
    if (!m.from.address.empty()) s += "From: " + MailboxText(m.from, le) + le;
    if (!m.to.empty()) s += "To: " + MailboxList(m.to, le) + le;
    if (!m.cc.empty()) s += "Cc: " + MailboxList(m.cc, le) + le;
    // Without the option, blind copies are left out of the text; SendSmtp names them only to the
    // server as recipients.
    if (o.bccHeader && !m.bcc.empty()) s += "Bcc: " + MailboxList(m.bcc, le) + le;
    if (!m.replyTo.empty()) s += "Reply-To: <" + m.replyTo + ">" + le;
    s += "Subject: " + EncodeHeaderText(m.subject, le) + le;
    std::string domain = "localhost";
    if (!m.from.address.empty()) domain = m.from.address.substr(m.from.address.rfind('@') + 1);
    s += "Message-ID: <" + RandomToken() + "@" + domain + ">" + le;
    s += "MIME-Version: 1.0" + le;
    if (files.empty()) {
        BodyPart(m.body, m.html, le, s);
    } else {
        // In a quoted-printable body '=' is followed by two hex digits or a line end, so "=_"
        // cannot occur there. For a 7bit body the random token keeps the boundary apart from the
        // text.
        const std::string boundary = "=_hv_" + RandomToken();
        s += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + le + le;
        s += "This is a message in MIME format." + le;
        s += "--" + boundary + le;
        // BodyPart writes its own Content headers and the blank line after them, so it fits here
        // behind a boundary as well as directly after the message headers above.
        BodyPart(m.body, m.html, le, s);
        for (const auto& [name, data] : files) {
            s += "--" + boundary + le;
            s += "Content-Type: " + ContentTypeOf(name) + "; " + FileNameParam("name", name) + le;
            s += "Content-Transfer-Encoding: base64" + le;
            s += "Content-Disposition: attachment; " + FileNameParam("filename", name) + le + le;
            s += Base64Lines(data, le);
        }
        s += "--" + boundary + "--" + le;
    }
    // `out` is set only here, after the last step that can return false.
    out = std::move(s);
    return true;
}

} // namespace hvmail
