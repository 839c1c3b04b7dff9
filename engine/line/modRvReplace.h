#pragma once
// Substitution of a line's values into module texts: the fixed system tokens
// ($RV_HOUR, $RV_CIDNUMBER, ...), then, until the text no longer changes, the
// CTI tokens $RV_CTI_<kind>_<key>_<suffix> and the result-variable references
// $RV[name].
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class HvEngine;
struct LineContext;

// The stabilising loop stops after this many passes, or once the text grows
// beyond kRvReplaceMaxLength characters, with a warning line and the text as
// it stands: a value that refers to itself can never hang the engine.
constexpr int kRvReplaceMaxPasses = 10;
constexpr std::size_t kRvReplaceMaxLength = 64 * 1024;

void RvReplace(HvEngine& e, std::int32_t lineId, std::string& text);
void RvReplace(LineContext& c, std::string& text);
// Replaces the CTI tokens of one kind ("T" or "V").
void RvReplace_Cti(HvEngine& e, std::string& text, const std::string& kind);
// Replaces every $RV[name] reference.
void RvReplace_Brackets(LineContext& c, std::string& text);
// Looks up the reference at 1-based positions start..end ("$RV[" .. "]") and
// replaces it; true when a value was found.
bool RvLookupReplaceOne(LineContext& c, std::string& text, const std::string& bracketedName, std::int32_t start,
                        std::int32_t end);
// Replaces every occurrence of find (ignoring case); the search goes on after
// each inserted replacement.
void ReplaceAllInString(std::string& text, const std::string& find, const std::string& replacement);

// A module text cut into literal text and substitution tokens ($RV_..., the
// CTI tokens and $RV[name], a name holding tokens of its own included), so
// that each token's value can be placed where the text's own rules (a string
// literal, an argument, a statement parameter) keep it whole.
struct RvPiece {
    std::string text;
    bool token = false;
};
std::vector<RvPiece> RvTokenPieces(const std::string& text);
// The value of one token of RvTokenPieces, substituted once: a value is never
// searched for tokens again. An unknown $RV[name] gives "", as RvReplace does.
std::string RvTokenValue(LineContext& c, const std::string& token);
// A value stored in a lookup list (the line's or the global one) with its
// braces and brackets written as entities, so that it can neither end its
// entry nor look like another one; lookups give the value back unchanged.
std::string EscapeLookupValue(const std::string& value);

} // namespace engine
