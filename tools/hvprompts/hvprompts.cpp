// hvprompts: makes the spoken prompts of a program folder from their texts.
//
//   hvprompts --out DIR [--silence NAME]... LIST...
//
// --silence makes DIR/NAME (a relative name as in the lists) a short silent
// sound in the same form: the empty file a new recording starts from.
// Each LIST holds one prompt a line, "relative\path\Name.wav|text" (blank
// lines and lines beginning with "#" are skipped; CR LF or LF line ends). The
// speech control speaks each text into DIR/relative/path/Name.wav, as the
// engine's own speech files: 8 kHz 16-bit mono WAV. A name must stay inside
// DIR (relative, without ".."). Ends with 1 when a line cannot be read or a
// prompt could not be made, 2 on wrong usage.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <hvbase/Paths.h>
#include <hvtts/ReduVoda.h>
#include <hvtts/WavFile.h>

namespace {

struct Prompt {
    std::string file; // file-system path
    std::string text;
    std::string where; // list:line, for messages
};

// The name as a path below out; "" when it would leave out.
std::string Below(const std::string& out, std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.empty() || name[0] == '/' || name.find(':') != std::string::npos) return "";
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return "";
        start = end + 1;
    }
    return hvbase::JoinPath(out, name);
}

bool ReadList(const std::string& list, const std::string& out, std::vector<Prompt>& prompts) {
    std::ifstream in(list, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hvprompts: cannot read %s\n", list.c_str());
        return false;
    }
    bool ok = true;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string where = list + ":" + std::to_string(n);
        const auto bar = line.find('|');
        const std::string file = bar == std::string::npos ? "" : Below(out, line.substr(0, bar));
        if (file.empty() || bar + 1 >= line.size()) {
            std::fprintf(stderr, "hvprompts: %s: not \"relative\\path\\Name.wav|text\"\n", where.c_str());
            ok = false;
            continue;
        }
        prompts.push_back({file, line.substr(bar + 1), where});
    }
    return ok;
}

// A tenth of a second of silence at the speech files' rate.
bool WriteSilence(const std::string& out, const std::string& name) {
    const std::string file = Below(out, name);
    if (file.empty()) {
        std::fprintf(stderr, "hvprompts: --silence %s: not a relative name\n", name.c_str());
        return false;
    }
    const std::string folder = file.substr(0, file.rfind('/'));
    if (!hvbase::EnsureFolder(folder)) {
        std::fprintf(stderr, "hvprompts: cannot make %s\n", folder.c_str());
        return false;
    }
    constexpr int kRate = 8000;
    const auto written = hvtts::WriteWavFile(file, kRate, std::vector<int16_t>(kRate / 10, 0));
    if (!written) {
        std::fprintf(stderr, "hvprompts: %s: %s\n", file.c_str(), written.error().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string out;
    std::vector<std::string> lists;
    std::vector<std::string> silences;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--silence" && i + 1 < argc)
            silences.push_back(argv[++i]);
        else
            lists.push_back(a);
    }
    if (out.empty() || lists.empty()) {
        std::fprintf(stderr, "usage: hvprompts --out DIR [--silence NAME]... LIST...\n");
        return 2;
    }
    std::vector<Prompt> prompts;
    bool ok = true;
    for (const std::string& list : lists) ok = ReadList(list, out, prompts) && ok;
    for (const std::string& name : silences) ok = WriteSilence(out, name) && ok;

    hvtts::ReduVoda tts;
    std::size_t pending = 0;
    tts.SetGenerateEndListener(
        [&](std::int32_t, std::int32_t index, const std::string& file, std::int32_t result, const std::string& why) {
            if (result != hvtts::TtsOk) {
                std::fprintf(stderr, "hvprompts: %s: %s: %s\n", prompts[static_cast<std::size_t>(index)].where.c_str(),
                             file.c_str(), why.c_str());
                ok = false;
            }
            if (--pending == 0) app.quit();
        });
    tts.Start(0, "");
    for (std::size_t i = 0; i < prompts.size(); ++i) {
        const std::string folder = prompts[i].file.substr(0, prompts[i].file.rfind('/'));
        if (!hvbase::EnsureFolder(folder)) {
            std::fprintf(stderr, "hvprompts: %s: cannot make %s\n", prompts[i].where.c_str(), folder.c_str());
            ok = false;
            continue;
        }
        ++pending;
        tts.TtsGenerate(static_cast<std::int32_t>(i), prompts[i].text, prompts[i].file, 1, 0, 100, 0, "");
    }
    if (pending > 0) app.exec();
    tts.Shutdown(0, "");
    std::printf("hvprompts: %zu prompts into %s\n", prompts.size(), out.c_str());
    return ok ? 0 : 1;
}
