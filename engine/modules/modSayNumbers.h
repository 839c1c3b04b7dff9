#pragma once
// The Say Numbers module: the engine copies the say-number library
// (system\vbs\lib_num2wav.vbs) into a generated script that calls the
// library function of the module's type with the value and hands the sound
// list back through CommandLink.Play_Start; the script host runs it. The line
// waits in state 1600.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class HvEngine;
struct LineContext;
struct LineEvent;

// One type block of the library.
struct SayNumberType {
    std::string name; // the type name
    std::string sample; // the block's third line, kept
    std::string function; // the library function that says it
};

// The type blocks of a library text, in order; at most 100 (a 101st raises
// an error).
std::vector<SayNumberType> ReadSayNumberTypes(const std::string& libraryText);
// The function for a type: the block of that name (without case), else the
// block of its current name, else "Digits".
std::string SayNumberFunction(const std::vector<SayNumberType>& types, const std::string& type);

// The module's start (after the module runner's common frame).
void StartModule_SayNumbers(LineContext& c, std::int16_t hvmIdx);
// Builds and starts the script that says value (substituted by the caller)
// between the sounds before and after it (substituted here; a value that
// picks a folder is refused: a warning and the fail path): 0, -1 after an
// unexpected error, or the module runner's answer when a failure took the
// fail path.
std::int16_t PlaySoundStartNumbers(LineContext& c, std::string before, std::string value, std::string after,
                                   const std::string& type);
// Removes the two scripts the line's last say-number run generated (once its
// script has handed back its play list, and before the line's next run).
void RemoveSayNumberScripts(LineContext& c);
// State 1600.
void LsSayNbrPlay(LineContext& c, const LineEvent& ev);

} // namespace engine
