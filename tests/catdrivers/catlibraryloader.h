#pragma once

// A driver library loaded the way the CAT host loads it: QLibrary on its
// file in the build's CatDLLs folder and every export resolved by name. The
// loader also watches Qt's messages for the whole test (MessageRecorder):
// a connection by signature text that fails ("QObject::connect: ...") fails
// the test at check(), unless the test allows it.

#include "catdrivers/framework/catinterface.h"
#include "tests/common/testdirs.h"

#include "tests/common/messagerecorder.h"

#include <QLibrary>
#include <QString>
#include <QtTest>

#include <initializer_list>
#include <memory>
#include <utility>

struct SDriverLibrary
{
    PFN_CatConnect pfnConnect = nullptr;
    PFN_CatDisonnect pfnDisconnect = nullptr;
    PFN_CatSetup pfnSetup = nullptr;
    PFN_getDescription pfnDescription = nullptr;
    PFN_getShortName pfnShortName = nullptr;
    PFN_getVersionInfo pfnVersion = nullptr;
    PFN_DoSettings pfnDoSettings = nullptr;
    PFN_DoSettings pfnDoSettingsDecorated = nullptr;
};

class CatLibraryLoader
{
public:
    // Loads bin/CatDLLs/<stFile> and resolves the exports; false with the
    // reason in errorString() when the file or an export is missing.
    bool load(const QString &stFile)
    {
        m_library.setFileName(testdirs::binDir("/CatDLLs/") + stFile);
        if (!m_library.load())
            return false;
        m_lib.pfnConnect = reinterpret_cast<PFN_CatConnect>(m_library.resolve(kCatExportConnect));
        m_lib.pfnDisconnect = reinterpret_cast<PFN_CatDisonnect>(m_library.resolve(kCatExportDisconnect));
        m_lib.pfnSetup = reinterpret_cast<PFN_CatSetup>(m_library.resolve(kCatExportSetup));
        m_lib.pfnDescription = reinterpret_cast<PFN_getDescription>(m_library.resolve(kCatExportDescription));
        m_lib.pfnShortName = reinterpret_cast<PFN_getShortName>(m_library.resolve(kCatExportShortName));
        m_lib.pfnVersion = reinterpret_cast<PFN_getVersionInfo>(m_library.resolve(kCatExportVersionInfo));
        m_lib.pfnDoSettings = reinterpret_cast<PFN_DoSettings>(m_library.resolve(kCatExportDoSettings));
        m_lib.pfnDoSettingsDecorated = reinterpret_cast<PFN_DoSettings>(m_library.resolve("_Z10DoSettingsv"));
        return m_lib.pfnConnect && m_lib.pfnDisconnect && m_lib.pfnSetup && m_lib.pfnDescription && m_lib.pfnShortName
               && m_lib.pfnVersion && m_lib.pfnDoSettings && m_lib.pfnDoSettingsDecorated;
    }
    QString errorString() const { return m_library.errorString(); }
    void unload() { m_library.unload(); }
    const SDriverLibrary &exports() const { return m_lib; }

    // Connects a CAT of the library to host; its handle, 0 when err was set.
    quint32 connectCat(const QString &stName, QObject *pHost, bool *pOpen = nullptr) const
    {
        QString stCat = stName;
        quint32 uId = 0;
        int iErr = -7;
        const bool bOpen = m_lib.pfnConnect(&stCat, pHost, &uId, &iErr);
        if (pOpen)
            *pOpen = bOpen;
        return iErr == 0 ? uId : 0;
    }
    // The library's identity as the exports give it: short name, version
    // 1.0, a settings dialog, the "FullName=" line (the description replaces
    // what the list held) and the number of model names. Fails the running
    // test when one differs.
    void checkIdentity(const QString &stShortName, const QString &stFullNameLine, int iModels) const
    {
        QString st;
        m_lib.pfnShortName(&st);
        QCOMPARE(st, stShortName);
        double dVersion = 0;
        m_lib.pfnVersion(&dVersion);
        QCOMPARE(dVersion, 1.0);
        QVERIFY(m_lib.pfnDoSettings());
        QStringList list {QStringLiteral("stale")};
        m_lib.pfnDescription(0, &list);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0), stFullNameLine);
        QCOMPARE(modelNames().size(), iModels);
    }
    // The model names of "ModelList=", sorted.
    QStringList modelNames() const
    {
        QStringList list;
        m_lib.pfnDescription(0, &list);
        QStringList names = list.value(1).mid(int(qstrlen(kCatDescModelList))).split(QLatin1Char(';'));
        if (!names.isEmpty() && names.last().isEmpty())
            names.removeLast();
        names.sort();
        return names;
    }

private:
    QLibrary m_library;
    SDriverLibrary m_lib;
};

// Qt's messages of the whole test; made in initTestCase (after QtTest's
// handler), checked in cleanup.
class CatMessageWatch
{
public:
    void start() { m_pRecorder = std::make_unique<kovatest::MessageRecorder>(); }
    void stop() { m_pRecorder.reset(); }
    // Starts the watch and loads each library from its file; fails the
    // running test with the reason of the first that does not load.
    void startLoading(std::initializer_list<std::pair<CatLibraryLoader *, const char *>> libraries)
    {
        start();
        for (const auto &lib : libraries) {
            m_listLibraries << lib.first;
            QVERIFY2(lib.first->load(QString::fromLatin1(lib.second)), qPrintable(lib.first->errorString()));
        }
    }
    // Ends the watch, then unloads what startLoading loaded.
    void stopUnloading()
    {
        stop();
        for (CatLibraryLoader *pLibrary : qAsConst(m_listLibraries))
            pLibrary->unload();
        m_listLibraries.clear();
    }
    kovatest::MessageRecorder &recorder() { return *m_pRecorder; }
    QStringList connectWarnings() const { return m_pRecorder->texts().filter(QStringLiteral("QObject::connect")); }

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    QList<CatLibraryLoader *> m_listLibraries;
};
