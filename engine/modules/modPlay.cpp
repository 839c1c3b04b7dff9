/*
 * Plays one item on a line, which may be a sound list, a string of tones to dial or text to be
 * spoken. The item comes from the caller or from a slot of the module, and it is substituted
 * before its kind is decided. Speech takes two calls: the first, with newTts set, starts the
 * generation and returns without playing, and a later one without newTts plays the file. The file
 * name, module and slot are kept in the line record between the two.
 */
#include "modules/modPlay.h"
#include "line/ProcGuard.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "dispatch/modHangup.h"
#include "dispatch/modLineEv.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "line/modModuleText.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvEvents.h>
#include <hvtts/ReduVoda.h>
#include <zktel/DzkTel.h>

#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineMedia.h"

namespace engine {

using callflow::N;

using callflow::ErrText;
using callflow::Same;

namespace {

bool EndsWithTxt(const std::string& item) { return Same(vbrt::Right(item, 4), ".txt"); }

// True for a list that holds nothing but blanks and commas (or nothing).
std::string TtsName(std::int32_t lineId, const std::string& tail) {
    return hvcommon::ProgramFolder() + "\\temp\\tts_" + N(lineId) + tail + ".wav";
}

// True only if a file was there and is now gone; a missing file gives false as well.
bool RemoveFile(const std::string& designPath) {
    std::error_code ec;
    return std::filesystem::remove(hvcommon::ToFsPath(designPath), ec) && !ec;
}

// The text of a file, each line followed by one blank; pending events run
// after each line.
std::string ReadTextFileLines(const std::string& designPath) {
    std::ifstream in(hvcommon::ToFsPath(designPath), std::ios::binary);
    if (!in) throw vbrt::VbError(53, "File not found");
    std::string text, line;
    while (std::getline(in, line)) {
        // The file is read in binary mode, so a CRLF line still carries its carriage return here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line + " ";
        hvcommon::DoEvents();
    }
    return text;
}

// A sound name refused after substitution: logged, then the module's Fail
// path, or a hang-up when it has none.
void RefuseSoundName(LineContext& c, const std::string& title, const std::string& why) {
    c.e.TraceLog(1, c.lineId, "WARN  [" + title + "] sound name refused: " + why);
    std::string scriptWord, moduleWord;
    // The 0 asks for the Fail path; a result of 0 or less means that no module follows there.
    const std::int16_t next = FindNextHvm_SuccessFail(c, 0, scriptWord, moduleWord);
    if (next > 0)
        RunModule(c, next, scriptWord, moduleWord);
    else
        HangupCall(c, "sound name refused");
}

// Clamping comes before the narrowing, so a large setting cannot wrap round in 16 bits.
std::int16_t Clamp16(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return static_cast<std::int16_t>(std::clamp(v, lo, hi));
}

} // namespace

// Only the first character is tested against the set, and the rest must merely be free of
// separators and dots. "123#" is tones and "5.wav" is a file. A sound whose name begins with one
// of these characters therefore needs an extension or a folder to be played as a file.
bool IsToneString(const std::string& item) {
    if (item.empty()) return false;
    static const std::string kDial = "0123456789ABCDabcd*#!&,TPMLIXtpmlix";
    if (kDial.find(item[0]) == std::string::npos) return false;
    return item.find_first_of("\\/.") == std::string::npos;
}

// Leaves out the letters that IsToneString accepts but that are not sent, along with blanks and
// dashes: "T12-34" becomes "1234".
std::string DialCharacters(const std::string& item) {
    static const std::string kSent = "0123456789ABCDabcd*#!&,";
    std::string out;
    for (char c : item)
        if (kSent.find(c) != std::string::npos) out += c;
    return out;
}

// Returns 0 when the item was started or its speech is being generated, and -1 when it was
// refused, the tones failed or the line is already hanging up. A nonempty itemText takes the place
// of the slot, which is then not used to choose the item.
std::int32_t PrepareAndPlayWavAndTts(LineContext& c, std::int16_t& moduleIdx, std::int16_t slot, bool newTts,
                                     const std::string& itemText) {
    ProcGuard g("PrepareAndPlayWavAndTts");
    return g.Run(
        [&]() -> std::int32_t {
            // The module is read only when it is needed: without an item, and for
            // the text-to-speech text of a speech item.
            const auto module = [&]() -> const hvcommon::HvmRecord& { return c.e.scripts.Hvm(moduleIdx); };
            std::string title, ttsText;
            if (!itemText.empty()) {
                title = "WAV_SPECIFIED";
            } else {
                if (moduleIdx <= 0) {
                    HangupCall(c, "ERROR: PrepareAndPlayWavAndTts iModuleIdx:" + N(moduleIdx));
                    return -1;
                }
                title = module().Title;
                ttsText = module().strTtsText;
            }
            g.At();
            // Once a hang-up has begun, nothing new may be started on the line.
            if (c.line.iHangupCalledForThisLine > 0) {
                c.e.TraceLog(2, c.lineId, "ERROR PrepareAndPlayWavAndTts called while iHangupCalledForThisLine>0");
                return -1;
            }
            g.At();
            std::string itemTemplate = itemText;
            if (itemTemplate.empty()) {
                // The slot is checked before it is used as an index; a bad one ends in the error
                // handler at the bottom.
                if (slot < 1 || slot > 10) throw vbrt::VbError(vbrt::errSubscript);
                itemTemplate = module().strPlayFile[static_cast<std::size_t>(slot)];
            }
            std::string item, why;
            if (!SubstituteSoundName(c, itemTemplate, item, why)) {
                RefuseSoundName(c, title, why);
                return -1;
            }
            g.At();
            // Tested before speech, so a slot holding tones dials them even if the module also has
            // text to speak. The test sees the substituted item, so a variable can supply the
            // digits.
            if (IsToneString(item)) {
                c.e.TraceLog(6, c.lineId, "      treat as dtmf string");
                return zkTel_GenerateDigits(c, DialCharacters(item)) >= 0 ? 0 : -1;
            }
            g.At();
            // A .txt item is spoken wherever it came from. The module's own text counts only when
            // the item was taken from a slot.
            const bool speech = EndsWithTxt(item) || (itemText.empty() && !ttsText.empty());
            std::string speechFile;
            if (speech && !newTts) {
                g.At();
                // Plays the file that an earlier call recorded for the line; tts_ with the line
                // number alone is the name used if none was recorded.
                speechFile = c.line.strTtsWavFile.empty() ? TtsName(c.lineId, "") : c.line.strTtsWavFile;
                c.e.TraceLog(1, c.lineId, "tts   generate reuse");
            } else if (speech) {
                g.At();
                // The counter gives each generation on this line its own file name.
                ++c.line.lTtsFileSeq;
                speechFile = TtsName(c.lineId, "_" + N(c.line.lTtsFileSeq));
                g.At();
                if (callflow::IsFile(speechFile)) {
                    if (RemoveFile(speechFile)) {
                        c.e.TraceLog(1, c.lineId, "tts   deleted previous " + speechFile);
                    } else {
                        // The old file could not be removed, so the time is added to the name and
                        // the speech is written to a different file.
                        const std::string stamped =
                            TtsName(c.lineId,
                                    "_" + N(c.line.lTtsFileSeq) + "_" +
                                        vbrt::FormatDate(hvcommon::Clock::Now(), "yyyymmddhhnnss"));
                        c.e.TraceLog(1, c.lineId,
                                     "tts   could not delete previous " + speechFile + ", new filename is " + stamped);
                        speechFile = stamped;
                    }
                    hvcommon::DoEvents();
                } else {
                    c.e.TraceLog(1, c.lineId, "tts   no previous " + speechFile);
                }
                g.At();
                // The module's text, else the text file the item names (beside
                // the program or in the script's folder).
                std::string text = module().strTtsText;
                if (text.empty()) {
                    std::string scriptFolder;
                    if (c.line.iHvsIdx > 0) scriptFolder = c.e.scripts.Hvs(c.line.iHvsIdx).sFolder;
                    if (callflow::IsFile(item))
                        text = ReadTextFileLines(item);
                    else if (!scriptFolder.empty() && callflow::IsFile(scriptFolder + item))
                        text = ReadTextFileLines(scriptFolder + item);
                    else
                        text = "Text to Speech file cound not be found";
                }
                // Runs after the text is loaded, so variables inside a text file are replaced as
                // well.
                RvReplace(c, text);
                g.At();
                // A speed setting of 25 is used as 10, and a volume of 150 as 100.
                const std::int16_t speed = Clamp16(c.e.settings.GetIniInt_WithDefault("SAPI", "TTSspeed", 0), -10, 10);
                const std::int16_t volume =
                    Clamp16(c.e.settings.GetIniInt_WithDefault("SAPI", "TTSvolume", 100), 0, 100);
                // Format 2 applies to one provider's devices only. iIvrDev counts from 1 while the
                // state array counts from 0, so the range is checked before the lookup.
                std::int16_t format = 1;
                if (c.line.iIvrDev >= 1 && c.line.iIvrDev <= kMaxIvrDevices &&
                    Same(c.e.ivrDevState[c.line.iIvrDev - 1].strProviderName, "DIALOGIC"))
                    format = 2;
                g.At();
                c.e.TraceLog(1, c.lineId, "tts   generate start[" + text + "]");
                g.At();
                // Recorded before the generation starts, so the call that later plays the speech
                // finds the right file.
                c.line.strTtsWavFile = speechFile;
                c.line.iTtsHvmIdx = moduleIdx;
                c.line.iTtsSlot = slot;
                g.At();
                c.e.ReduVoda1->TtsGenerate(c.lineId, text, speechFile, format, speed, volume, 0, "");
                c.e.TraceLog(1, c.lineId, "tts   generate wait");
                // Nothing has been played at this point; that takes another call with newTts
                // false.
                return 0;
            }
            g.At();
            if (speechFile.empty()) {
                SetLineStateDisplay(c, "[" + title + "] Playing (" + item + ")");
                PlaySubstitutedList(c, item);
            } else if (!item.empty() && !EndsWithTxt(item)) {
                // The item is a sound of its own, so it follows the speech in one list, such as
                // tts_3_7.wav,bye.wav.
                SetLineStateDisplay(c, "[" + title + "] Playing (" + item + ", " + speechFile + ")");
                PlaySubstitutedList(c, speechFile + "," + item);
            } else {
                // The item is empty or is the text file that was spoken, so only the speech is
                // played.
                SetLineStateDisplay(c, "[" + title + "] Playing (" + speechFile + ")");
                PlaySubstitutedList(c, speechFile);
            }
            return 0;
        },
        [&](const std::string& err) -> std::int32_t {
            c.e.TraceLogError(c.lineId >= 0 && c.lineId <= kMaxLineId ? c.lineId : 0,
                              "in PrepareAndPlayWavAndTts Module ScriptRunsLib on line " + g.LineText() + ", " + err);
            // An error caught here returns 0, the same as a normal start, so the log is where the
            // two can be told apart.
            return 0;
        });
}

} // namespace engine
