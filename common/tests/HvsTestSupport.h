#pragma once
// A fresh script store for one test, with its trace and error lines kept.
#include <hvcommon/HvsValues.h>
#include <hvcommon/modHvsStore.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvtesting {

struct LoggedLine {
    std::int32_t level; // -1 for an error line
    std::int32_t lineId;
    std::string text;
};

template <hvcommon::StoreVariant V = hvcommon::StoreVariant::Engine>
struct StoreWithLog {
    std::unique_ptr<hvcommon::HvsStore<V>> store = std::make_unique<hvcommon::HvsStore<V>>();
    std::vector<LoggedLine> lines;

    StoreWithLog() {
        store->log.traceLog = [this](std::int32_t level, std::int32_t lineId, const std::string& text) {
            lines.push_back({level, lineId, text});
        };
        store->log.traceLogError = [this](std::int32_t lineId, const std::string& text) {
            lines.push_back({-1, lineId, text});
        };
    }

    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const LoggedLine& l : lines)
            if (l.level == -1) out.push_back(l.text);
        return out;
    }
    bool HasTrace(std::int32_t level, std::int32_t lineId, const std::string& text) const {
        for (const LoggedLine& l : lines)
            if (l.level == level && l.lineId == lineId && l.text == text) return true;
        return false;
    }
    std::string AllText() const {
        std::string out;
        for (const LoggedLine& l : lines) out += l.text + "\n";
        return out;
    }
    // Number of free module records (walking the free list).
    int FreeModules() const {
        int n = 0;
        for (std::int16_t i = store->iFirstFreeHvm; i > 0; i = store->Hvm(i).iNextHvm) ++n;
        return n;
    }
    int FreeScripts() const {
        int n = 0;
        for (std::int16_t i = store->iFirstFreeHvs; i > 0; i = store->Hvs(i).iNextFreeHvs) ++n;
        return n;
    }
};

} // namespace hvtesting

#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>

namespace hvtesting {

// A store, a program folder to write scripts into, and scripted dialogs that
// fail the test on any box it does not expect.
template <hvcommon::StoreVariant V = hvcommon::StoreVariant::Engine>
struct LoaderFixture : StoreWithLog<V> {
    TempProgramFolder folder;
    ScriptedDialogs dialogs;

    // Writes the text (lines ending "\n" become CR LF) and loads it.
    std::int16_t Load(const std::string& text, const std::string& name = "Scripts\\t.hvs",
                      const std::string& callerId = hvcommon::kCallerEngine) {
        folder.WriteFile(name, text);
        return this->store->HvsScriptLoad(nullptr, name, callerId);
    }
    const typename hvcommon::HvsStore<V>::Module& FirstModule(std::int16_t hvs) const {
        return this->store->Hvm(this->store->Hvs(hvs).iFirstHvm);
    }
};

} // namespace hvtesting
