// The loader's lists apart from its window: templates, the number file,
// shuffles and the do-not-call list.
#include <gtest/gtest.h>

#include "NumberLists.h"

#include <hvtesting/TempProgramFolder.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace numberloader;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Expand(const std::string& t) {
    std::vector<std::string> out;
    ExpandNumberTemplate(t, [&](const std::string& n) { out.push_back(n); });
    return out;
}

TEST(NumberTemplate, ExpandsDepthFirstInAscendingOrder) {
    struct Case {
        std::string templ;
        std::size_t count;
        std::string first, tenth, last;
    };
    const Case cases[] = {
        {"12XX", 100, "1200", "1209", "1299"},
        {"5x", 10, "50", "59", "59"},
        {"1X-2x", 100, "10-20", "10-29", "19-29"},
        {"55-12", 1, "55-12", "", "55-12"},
        {"9(0X) 1", 10, "9(00) 1", "9(09) 1", "9(09) 1"},
    };
    for (const Case& c : cases) {
        const auto n = Expand(c.templ);
        ASSERT_EQ(n.size(), c.count) << c.templ;
        EXPECT_EQ(n.front(), c.first) << c.templ;
        if (c.count >= 10) {
            EXPECT_EQ(n[9], c.tenth) << c.templ;
        }
        EXPECT_EQ(n.back(), c.last) << c.templ;
        EXPECT_TRUE(std::is_sorted(n.begin(), n.end())) << c.templ;
    }
    // What follows a replaced X is cut to 100 characters.
    const auto cut = Expand("X" + std::string(150, '7'));
    ASSERT_EQ(cut.size(), 10u);
    EXPECT_EQ(cut[3], "3" + std::string(100, '7'));
}

TEST(NumberTemplate, FirstLineSplitsAtCrLfOnly) {
    std::string t = "12\r\n34\n56\r78";
    EXPECT_EQ(GetFirstLine(t), "12");
    EXPECT_EQ(t, "34\n56\r78");
    EXPECT_EQ(GetFirstLine(t), "34\n56\r78");
    EXPECT_EQ(t, "");
}

class Files : public ::testing::Test {
protected:
    hvtesting::TempProgramFolder folder;
    std::vector<std::string> traces, statuses, messages;
    Hooks hooks;
    void SetUp() override {
        hooks.trace = [this](int, const std::string& t) { traces.push_back(t); };
        hooks.showStatus = [this](const std::string& a, const std::string& b, const std::string& c) {
            statuses.push_back(a + "|" + b + "|" + c);
        };
        hooks.message = [this](const std::string& m) { messages.push_back(m); };
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        return folder.WriteFile("data\\" + name, bytes, hvtesting::LineEnds::AsGiven);
    }
    bool Traced(const std::string& t) const { return std::find(traces.begin(), traces.end(), t) != traces.end(); }
};

TEST_F(Files, TheNumberFileKeepsTrimmedNonBlankLinesWhateverTheirLineEnds) {
    DialList list;
    const std::string path = Write("numbers.txt", "  555-1234 \r\n\r\n12XX\r5551111\n   \nlast");
    EXPECT_EQ(list.ReadFile(path, hooks), 4);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"555-1234", "12XX", "5551111", "last"}));
    EXPECT_TRUE(Traced("load  dial list file [4] read end"));
    // A missing file keeps the earlier list.
    EXPECT_EQ(list.ReadFile(path + ".missing", hooks), 0);
    EXPECT_EQ(list.Lines().size(), 4u);
    // Blank lines only: nothing, progress at every 20,000 lines.
    std::string blanks;
    for (int i = 0; i < 40001; ++i) blanks += "  \r\n";
    EXPECT_EQ(list.ReadFile(Write("blank.txt", blanks), hooks), 0);
    EXPECT_TRUE(list.Lines().empty());
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Loading File|Reading...|20000"), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Loading File|Reading...|40000"), 1);
}

TEST(Shuffle, IsAPermutationOfTheExpandedNumbersAndFollowsItsSeed) {
    Hooks quiet;
    auto shuffled = [&](std::string list, std::uint64_t seed) {
        std::mt19937_64 rng(seed);
        std::vector<std::string> out;
        std::string text = GenerateRandomList(list, rng, quiet);
        while (!text.empty()) out.push_back(GetFirstLine(text));
        return out;
    };
    const auto a = shuffled("12XX\r\n 5551234 \r\n\r\n7x", 1);
    const auto b = shuffled("12XX\r\n 5551234 \r\n\r\n7x", 1);
    const auto c = shuffled("12XX\r\n 5551234 \r\n\r\n7x", 2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    std::vector<std::string> expected = Expand("12XX");
    expected.push_back("5551234");
    for (const auto& n : Expand("7x")) expected.push_back(n);
    EXPECT_NE(a, expected); // not in their ascending order
    std::vector<std::string> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    std::string none;
    std::mt19937_64 rng(3);
    EXPECT_EQ(GenerateRandomList(none, rng, quiet), "");
}

TEST(Shuffle, HoldsAtMostAHundredThousandNumbers) {
    std::vector<std::string> messages;
    Hooks hooks;
    hooks.message = [&](const std::string& m) { messages.push_back(m); };
    std::mt19937_64 rng(5);
    std::string exact = "12XXXXX";
    const std::string all = GenerateRandomList(exact, rng, hooks);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 100000);
    EXPECT_TRUE(exact.empty());
    EXPECT_TRUE(messages.empty());
    std::string over = "12XXXXX\r\n13XXXXX";
    EXPECT_EQ(GenerateRandomList(over, rng, hooks), "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Can only generate up to 100,000 numbers per batch.\r\n"
              "Please use multiple batches to create more then 100,0000 entries.");
}

// A template of many X's stands for more numbers than memory holds: it is
// refused by its count before a number is made. The shuffle runs in a child
// process whose memory is bounded far below what the numbers would take.
TEST(Shuffle, ATemplateOfTooManyNumbersIsRefusedBeforeAnyIsMade) {
    struct Case {
        const char* templ;
        std::size_t count;
    } cases[] = {
        {"XXXXX-XXX", 100000000},
        {"XXXXX-XXXX", 100000001},
        {"12XXXXX", 100000},
        {"5x-x", 100},
        {"555", 1},
        {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", 100000001},
    };
    for (const Case& c : cases) EXPECT_EQ(CountNumberTemplate(c.templ, 100000000), c.count) << c.templ;
    for (const char* list : {"XXXXX-XXX", "1XXXX\r\n2XXXX\r\nXXXXXXXXXXXXXXXXXXXX"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // What the process maps now, and a quarter of a gigabyte more.
            std::ifstream statm("/proc/self/statm");
            unsigned long pages = 0;
            statm >> pages;
            const rlim_t bound =
                static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
            rlimit limit{bound, bound};
            ::setrlimit(RLIMIT_AS, &limit);
            std::vector<std::string> messages;
            Hooks hooks;
            hooks.message = [&](const std::string& m) { messages.push_back(m); };
            std::mt19937_64 rng(5);
            std::string text = list;
            const bool refused = GenerateRandomList(text, rng, hooks).empty() && text.empty() && messages.size() == 1;
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << list << " (status " << status << ")";
    }
}

TEST_F(Files, DoNotCallEntriesAreNumbersByValueOrTextsAsWritten) {
    DncList dnc;
    const std::string path = Write("dnc.txt",
                                   "123\r\n0123\r\n555-1234\r\n1234567890123456\r\n 77 \r\nabc\r\n"
                                   "1 (555) 9\r\n123\r\n");
    EXPECT_EQ(dnc.Load(path, hooks), 8);
    struct Case {
        const char* key;
        bool found;
    };
    const Case cases[] = {
        {"123", true},
        {"+123", true},
        {"123.0", true},
        {"0123", true},
        {"00123", false},
        {"5551234", true}, // the list's dashes go, as the keys' do
        {"1234567890123456", true},
        {"1234567890123457", false},
        {"77", true},
        {"abc", true},
        {"ABC", false},
        {"1 (555) 9", true},
        {"1", false},
        {"999999999", false},
    };
    for (const Case& c : cases) EXPECT_EQ(dnc.Contains(c.key), c.found) << c.key;
    // Numbers sort by value (77 first); of two equal entries the first is found.
    EXPECT_EQ(dnc.Find("123"), 1);
}

TEST_F(Files, AnUnsortedListIsSortedUpToAHundredThousandEntriesAndRefusedAbove) {
    auto list = [](int n, bool ascending) {
        std::string s;
        for (int i = 0; i < n; ++i) s += std::to_string(ascending ? 1000000 + i : 9000000 - i) + "\r\n";
        return s;
    };
    DncList dnc;
    EXPECT_EQ(dnc.Load(Write("a.txt", list(100000, false)), hooks), 100000);
    EXPECT_TRUE(dnc.Contains("8900001"));
    EXPECT_FALSE(dnc.Contains("8900000"));
    EXPECT_EQ(dnc.Load(Write("b.txt", list(250000, true)), hooks), 250000);
    EXPECT_TRUE(Traced("sort  dnc list input sorted already (numbers)"));
    EXPECT_TRUE(dnc.Contains("1249999"));
    EXPECT_TRUE(messages.empty());
    const std::string refused = Write("c.txt", list(100001, false));
    EXPECT_EQ(dnc.Load(refused, hooks), -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Do Not Call List is too long to sort.\r\nPlease pre-sort the Do Not Call List.\r\n"
              "No numbers will be loaded.");
    // Refused again at the next run, not taken as loaded.
    EXPECT_EQ(dnc.Load(refused, hooks), -1);
    EXPECT_EQ(messages.size(), 2u);
}

// The lines of the index build: one layer for each tenfold of a kind's
// entries above ten, the finest first; none for a kind of ten or fewer, and
// the closing line always.
TEST_F(Files, TheIndexLinesFollowEachKindsEntryCount) {
    auto hashLines = [&] {
        std::vector<std::string> out;
        for (const std::string& t : traces)
            if (t.rfind("hash  ", 0) == 0) out.push_back(t);
        return out;
    };
    auto entries = [](int numbers, int strings) {
        std::string s;
        for (int i = 0; i < numbers; ++i) s += std::to_string(5550000 + i) + "\r\n";
        for (int i = 0; i < strings; ++i) s += "0" + std::to_string(1000 + i) + "\r\n";
        return s;
    };
    DncList dnc;
    traces.clear();
    ASSERT_EQ(dnc.Load(Write("a.txt", entries(10, 3)), hooks), 13);
    EXPECT_EQ(hashLines(), std::vector<std::string>{"hash  end"});
    traces.clear();
    ASSERT_EQ(dnc.Load(Write("b.txt", entries(11, 101)), hooks), 112);
    EXPECT_EQ(
        hashLines(),
        (std::vector<std::string>{"hash  start (numbers)", "hash  allocate hash table start", "hash  layer 1 start",
                                  "hash  layer 1 end", "hash  end (numbers)", "hash  start (strings)",
                                  "hash  allocate hash table start", "hash  layer 2 start", "hash  layer 2 end",
                                  "hash  layer 1 start", "hash  layer 1 end", "hash  end (strings)", "hash  end"}));
    const struct {
        std::size_t n;
        int layers;
    } bounds[] = {{0, 0},     {10, 0},      {11, 1},      {100, 1},      {101, 2},      {1000, 2},
                  {10001, 4}, {1000000, 5}, {1000001, 6}, {10000000, 6}, {10000001, 7}, {4000000000, 7}};
    for (const auto& b : bounds) EXPECT_EQ(DncIndexLayers(b.n), b.layers) << b.n;
}

TEST_F(Files, AnUnchangedFileIsNotReadAgainButAChangedOneIs) {
    DncList dnc;
    const std::string path = Write("dnc.txt", "5551234\r\n");
    ASSERT_EQ(dnc.Load(path, hooks), 1);
    const auto stamp = fs::last_write_time(path);
    traces.clear();
    EXPECT_EQ(dnc.Load(path, hooks), 1);
    EXPECT_TRUE(Traced("dnc   Do No Call List file as previously loaded."));
    // Same time stamp, another size: read again.
    Write("dnc.txt", "5551234\r\n5559999\r\n");
    fs::last_write_time(path, stamp);
    traces.clear();
    EXPECT_EQ(dnc.Load(path, hooks), 2);
    EXPECT_FALSE(Traced("dnc   Do No Call List file as previously loaded."));
    EXPECT_TRUE(dnc.Contains("5559999"));
    // Same size, another time stamp: read again.
    Write("dnc.txt", "5551234\r\n5558888\r\n");
    fs::last_write_time(path, stamp + std::chrono::seconds(5));
    EXPECT_EQ(dnc.Load(path, hooks), 2);
    EXPECT_TRUE(dnc.Contains("5558888"));
    // No list named: nothing is refused any more.
    EXPECT_EQ(dnc.Load("", hooks), 0);
    EXPECT_FALSE(dnc.Contains("5551234"));
}

} // namespace
