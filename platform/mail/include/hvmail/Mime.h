#pragma once
// Internet messages as the mail stand-in sends them: addresses checked,
// header values cleaned and encoded, a plain or HTML body, and files
// attached in base64. Texts are 8-bit bytes: a text that is valid UTF-8 is
// labelled UTF-8, any other is labelled windows-1252.
#include <string>
#include <string_view>
#include <vector>

namespace hvmail {

struct Mailbox {
    std::string address; // addr-spec: local@domain
    std::string name; // display name, may be empty
};

struct Attachment {
    std::string path; // file-system path of the file to read
    std::string name; // the name the recipient sees; empty: the path's last component
};

struct Message {
    Mailbox from; // empty address: no From header (the local mailer adds one)
    std::vector<Mailbox> to, cc, bcc;
    std::string replyTo; // empty: none
    std::string subject;
    std::string body;
    bool html = false;
    std::vector<Attachment> attachments;
};

// A header value without CR, LF and the other control characters (tab
// becomes a blank), so that no value can start a header of its own.
std::string CleanHeaderValue(std::string_view text);

// Whether `address` is a plain addr-spec (local@domain, ASCII, no blanks,
// no control characters, no brackets); `reason` says why not.
bool CheckAddress(std::string_view address, std::string& reason);

// A header text, encoded as RFC 2047 words when it holds non-ASCII bytes or
// is too long for one line; `lineEnd` separates folded words.
std::string EncodeHeaderText(std::string_view text, std::string_view lineEnd = "\r\n");

// Whether the bytes are valid UTF-8.
bool IsUtf8(std::string_view text);

struct BuildOptions {
    std::string lineEnd = "\r\n"; // "\n" for a local mailer
    bool bccHeader = false; // write a Bcc header (only for mailers that read and remove it)
};

// Builds the whole message (headers and body). False with `error` when an
// address is not valid, a header would be empty where one is required, or an
// attachment cannot be read; nothing is built then.
bool BuildMessage(const Message& message, const BuildOptions& options, std::string& out, std::string& error);

// Base64 with lines of 76 characters ending in `lineEnd`.
std::string Base64Lines(std::string_view data, std::string_view lineEnd);

} // namespace hvmail
