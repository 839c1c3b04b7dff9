#pragma once
// How substituted values enter the texts that the program-running, script,
// database and evaluate modules hand on. A value is data: it reaches a
// statement as a bound parameter, a command as part of one argument, a
// VBScript source as string content or a number, a path only when it names
// no other folder. The statement, the command and the code are what the
// module's author wrote.
#include <cstdint>
#include <string>
#include <vector>

#include <hvdb/Value.h>

namespace engine {

class HvEngine;
struct LineContext;

// --- SQL ------------------------------------------------------------------
// A statement template with its tokens turned into "?" markers: a quoted
// literal ('...' or "...") that holds a token becomes one marker whose value
// is the whole literal's content; a bare token is one marker (a whole number
// is bound as a number, anything else as text). Tokens in comments stay as
// written. A token can therefore never stand for a table or column name. A
// marker is set apart by a blank from a digit, word or marker that follows
// it, so that "?" before the template's "1" is never read as marker "?1".
struct BoundSql {
    std::string sql;
    std::vector<hvdb::Value> params;
};
BoundSql BindSqlTemplate(LineContext& c, const std::string& sqlTemplate);
// The kind of a statement by its first characters (blanks trimmed, any case):
// true for the statements that change a database.
bool IsModifyStatement(const std::string& sql);

// --- VBScript ---------------------------------------------------------------
// The source with its tokens substituted, each value in the form the place
// the script's own lexer reads it at (vbscript::ContextAtEnd of the text
// before it) asks for: inside a string literal string content (quotes
// doubled, line breaks as Chr(13) and Chr(10)); in code a literal that stands
// alone (a plain decimal number as it is, anything else quoted, set apart by
// blanks from a word or literal beside it); in a comment its line breaks
// become blanks; in a [bracketed name] or #date# without the character that
// would end it or a line break. A value can never become code. `plain`, when
// given, receives the text with the values inserted as they are (for logs and
// results that show what the author's text became).
std::string SubstituteIntoVbScript(LineContext& c, const std::string& source, std::string* plain = nullptr);
// A VBScript string literal holding the value.
std::string VbsQuoted(const std::string& value);
// True for a plain decimal number: optional sign, digits, optional fraction.
bool IsPlainNumber(const std::string& value);

// --- paths ------------------------------------------------------------------
// A path template substituted. False (with `why` set) when a value other than
// the program folder's ($RV_HvPath) holds a path separator or "..", or when
// the result has a ".." component that the template itself does not have.
bool SubstitutePath(LineContext& c, const std::string& pathTemplate, std::string& path, std::string& why);
// A sound name or list template substituted once (its values are not read
// for tokens again). False (with `why` set) when a value other than the
// program folder's ($RV_HvPath) holds a path separator, ":" (a drive) or
// "..", unless it names a file of the voicemail folders (a message the
// voicemail set): a value may pick a sound by its name, never the folder it
// is read from, so that look-ups stay inside the sound places.
bool SubstituteSoundName(LineContext& c, const std::string& nameTemplate, std::string& name, std::string& why);
// An attachment name template substituted once, by the rule of sound names,
// where a value may also name a file of `ownFolder` (the script's folder,
// where the call's recordings are made) without a ".." component; a name
// whose ".." component the template does not have is refused too. A single
// name without a folder is completed with the program folder's. A name a
// value helped to make that lies in the program folder must be a file the
// system made for sending (hvcommon::MadeForSending), never its own.
bool SubstituteAttachmentName(LineContext& c, const std::string& nameTemplate, const std::string& ownFolder,
                              std::string& name, std::string& why);
// A text with its tokens substituted once: a value is never read for tokens
// again, so that a caller's text cannot bring a token of its own in.
std::string SubstituteOnce(LineContext& c, const std::string& textTemplate);
// True when one of the path's components (split at "\" and "/") is "..".
bool HasParentComponent(const std::string& path);
// A connect text template substituted; false (with `why`) when a value holds
// ";", which would add or change an attribute.
bool SubstituteConnect(LineContext& c, const std::string& connectTemplate, std::string& connect, std::string& why);

} // namespace engine
