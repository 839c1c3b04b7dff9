// The message builder of the mail stand-in: address checks, header values
// that cannot start headers of their own, and encoded words.
#include <hvmail/Mime.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MailAddress, PlainAddrSpecsOnly) {
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"ann@example.test", true},
        {"first.last+tag@mail.example.test", true},
        {"HvEmailSender@localhost", true},
        {"", false},
        {"ann", false},
        {"@example.test", false},
        {"ann@", false},
        {"ann smith@example.test", false},
        {"ann@exa mple.test", false},
        {"<ann@example.test>", false},
        {"ann@example.test\r\nRCPT TO:<x@y.test>", false},
        {"ann..b@example.test", false},
        {".ann@example.test", false},
        {"ann@-example.test", false},
        {"ann@example..test", false},
        {"j\xc3\xb6rg@example.test", false},
        {"Smith, John", false},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(hvmail::CheckAddress(c.address, reason), c.valid) << c.address;
        if (!c.valid) {
            EXPECT_FALSE(reason.empty()) << c.address;
        }
    }
}

TEST(MailHeaders, ControlCharactersNeverReachAHeader) {
    EXPECT_EQ(hvmail::CleanHeaderValue("Hi\r\nBcc: x@y.test\x01\x7f\tend"), "HiBcc: x@y.test end");

    hvmail::Message m;
    m.from = {"ivr@example.test", "Line\r\nX-Evil: 1"};
    m.to = {{"ann@example.test", "Ann\nBcc: eve@example.test"}};
    m.subject = "Hello\r\nBcc: eve@example.test\r\n\r\nbody";
    m.body = "text";
    std::string out, error;
    ASSERT_TRUE(hvmail::BuildMessage(m, {}, out, error)) << error;
    const std::string head = out.substr(0, out.find("\r\n\r\n"));
    EXPECT_EQ(head.find("\r\nBcc:"), std::string::npos) << head;
    EXPECT_EQ(head.find("\r\nX-Evil:"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nSubject: HelloBcc: eve@example.test"), std::string::npos) << head;
}

TEST(MailHeaders, EncodedWordsForNonAsciiAndLongTexts) {
    EXPECT_EQ(hvmail::EncodeHeaderText("Plain subject"), "Plain subject");
    // "Grüße" in UTF-8, and the same word in windows-1252.
    EXPECT_EQ(hvmail::EncodeHeaderText("Gr\xc3\xbc\xc3\x9f"
                                       "e"),
              "=?UTF-8?B?R3LDvMOfZQ==?=");
    EXPECT_EQ(hvmail::EncodeHeaderText("Gr\xfc\xdf"
                                       "e"),
              "=?windows-1252?B?R3L832U=?=");
    // A long UTF-8 text is cut into words of at most 75 characters, never
    // inside a character.
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "\xe6\x97\xa5"; // 40 three-byte characters
    const std::string enc = hvmail::EncodeHeaderText(longText);
    std::size_t start = 0;
    int words = 0;
    while (start < enc.size()) {
        std::size_t end = enc.find("\r\n ", start);
        const std::string word = enc.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_LE(word.size(), 75u);
        EXPECT_EQ(word.rfind("=?UTF-8?B?", 0), 0u);
        ++words;
        start = end == std::string::npos ? enc.size() : end + 3;
    }
    EXPECT_EQ(words, 3); // 15 characters (45 bytes) a word
}

TEST(MailBuild, InvalidAddressOrUnreadableFileBuildsNothing) {
    hvmail::Message m;
    m.from = {"ivr@example.test", ""};
    m.to = {{"ann@example.test", ""}, {"not an address", ""}};
    m.subject = "s";
    std::string out = "untouched", error;
    EXPECT_FALSE(hvmail::BuildMessage(m, {}, out, error));
    EXPECT_EQ(error, "invalid recipient address [not an address]: not of the form name@domain");
    EXPECT_EQ(out, "untouched");

    m.to = {{"ann@example.test", ""}};
    m.attachments = {{"/nonexistent/file.wav", ""}};
    EXPECT_FALSE(hvmail::BuildMessage(m, {}, out, error));
    EXPECT_EQ(error, "could not read attachment [/nonexistent/file.wav]");

    m.attachments.clear();
    m.to.clear();
    EXPECT_FALSE(hvmail::BuildMessage(m, {}, out, error));
    EXPECT_EQ(error, "no recipient");
}

} // namespace
