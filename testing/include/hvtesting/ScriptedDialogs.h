#pragma once
// Puts the dialog seam into scripted mode for the life of the object: the
// boxes a test's code asks are answered from the list, in order, and kept for
// the test to check. A box asked with no answer left, an answer that does not
// fit its box, and answers left unused at the end fail the running test.
#include <hvcommon/HvDialogs.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace hvtesting {

class ScriptedDialogs {
public:
    explicit ScriptedDialogs(std::vector<hvcommon::DialogAnswer> answers = {});
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void Add(hvcommon::DialogAnswer answer);
    std::vector<hvcommon::DialogRecord> Asked() const;
    std::vector<std::string> Failures() const;
    std::size_t Remaining() const;

private:
    std::shared_ptr<hvcommon::DialogScript> script_;
    std::shared_ptr<hvcommon::DialogScript> previous_;
};

} // namespace hvtesting
