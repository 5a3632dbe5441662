#pragma once

// The macro engine over fresh fakes, as each test function of the engine's
// tests starts: empty macros folders, a scripted prompt, the fake windows
// with the own call DL0KOV, an empty active list.

#include "fakemacrohost.h"
#include "macros/macroengine.h"
#include "macros/macrosmanager.h"
#include "macrotestutil.h"
#include "platform/scriptedprompt.h"

#include <memory>

namespace macrotest {

struct EngineRig
{
    std::unique_ptr<ScriptedUserPrompt> pPrompt;
    std::unique_ptr<FakeMacroHost> pHost;
    std::unique_ptr<CMacrosManager> pManager;
    std::unique_ptr<CMacroEngine> pEngine;

    void reset()
    {
        freshFolders();
        pPrompt = std::make_unique<ScriptedUserPrompt>();
        pEngine.reset();
        pHost = std::make_unique<FakeMacroHost>();
        pManager = std::make_unique<CMacrosManager>();
        pEngine = std::make_unique<CMacroEngine>(*pManager, *pHost);
        pHost->me.call = QStringLiteral("DL0KOV");
    }
    // The engine goes before the list and the host it refers to.
    void release()
    {
        pEngine.reset();
        pManager.reset();
    }
};

} // namespace macrotest
