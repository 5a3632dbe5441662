// The six exports of kovscript. A host identifies itself by an opaque
// handle; each handle has its own ScriptContext. All exports are called from
// the thread that owns the application object; nothing here is locked.

#include "scripting/scriptcontext.h"
#include "scripting/scriptwrappers.h"

#include <QtGlobal>

#include <map>
#include <memory>

namespace {

std::map<const void *, std::unique_ptr<ScriptContext>> &contextMap()
{
    static std::map<const void *, std::unique_ptr<ScriptContext>> contexts;
    return contexts;
}

ScriptContext *contextOf(const void *pHandle)
{
    auto &contexts = contextMap();
    const auto it = contexts.find(pHandle);
    return it == contexts.end() ? nullptr : it->second.get();
}

QString fromHost(const char *pText)
{
    return pText ? QString::fromUtf8(pText) : QString();
}

void releaseContext(const void *pHandle)
{
    auto &contexts = contextMap();
    const auto it = contexts.find(pHandle);
    if (it == contexts.end())
        return;
    it->second->finish();
    // Out of the map before it is destroyed: widgets the engine deletes may
    // call back into nothing of ours, but the map stays consistent anyway.
    std::unique_ptr<ScriptContext> pContext = std::move(it->second);
    contexts.erase(it);
    pContext.reset();
}

} // namespace

extern "C" {

Q_DECL_EXPORT int init(int argc, char **argv, bool createApp, void *handle)
{
    releaseContext(handle);
    auto pContext = std::make_unique<ScriptContext>();
    ScriptContext *pRaw = pContext.get();
    contextMap()[handle] = std::move(pContext);
    if (createApp)
        pRaw->createApplication(argc, argv);
    installScriptPrompt();
    pRaw->setUpEngine();
    return 0;
}

Q_DECL_EXPORT int load(const char *file, void *handle)
{
    ScriptContext *pContext = contextOf(handle);
    return pContext ? pContext->load(fromHost(file)) : -7;
}

Q_DECL_EXPORT int get(const char *function, const char *first, const char *second, char *result, int maxLen,
                      void *handle)
{
    ScriptContext *pContext = contextOf(handle);
    if (!pContext)
        return -7;
    return pContext->call(fromHost(function), fromHost(first), fromHost(second), result, maxLen);
}

Q_DECL_EXPORT bool exists(const char *function, void *handle)
{
    ScriptContext *pContext = contextOf(handle);
    return pContext && pContext->hasFunction(fromHost(function));
}

Q_DECL_EXPORT int last_error(char *buffer, int length, void *handle)
{
    ScriptContext *pContext = contextOf(handle);
    if (!pContext)
        return -7;
    kovscriptCopyOut(pContext->lastError(), buffer, length);
    return pContext->lastCode();
}

Q_DECL_EXPORT void cleanup(void *handle)
{
    releaseContext(handle);
}

} // extern "C"
