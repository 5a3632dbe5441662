// libFuzzer target for the reply parsers of every CAT driver: the input
// picks a driver and a model and is then fed to it as the radio's replies,
// in chunks, with poll ticks between them. No input may crash a parser,
// grow its reply buffer without bound, or make a driver with range checks
// report a frequency no radio of its library tunes.
//
// Input: byte 0 the driver (modulo 7), byte 1 the model id; then records of
// a length byte and that many reply bytes (low 6 bits of the length byte;
// bit 7 set: a poll tick with the guard time passed comes first).

#include "catdrivers/elecraft/rigelecraft.h"
#include "catdrivers/flexradio/rigflexradio.h"
#include "catdrivers/icom/icommodels.h"
#include "catdrivers/icom/rigicom.h"
#include "catdrivers/jrc/rigjrc.h"
#include "catdrivers/kenwood/rigkenwood.h"
#include "catdrivers/tentec/rigtentec.h"
#include "catdrivers/yaesu/rigyaesu.h"

#include "platform/folders.h"
#include "platform/installregistry.h"

#include "fakecathost.h"
#include "recordingdriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace {

// Bytes a parser may hold: its bound plus one arrival.
constexpr int kBufferBound = 512 + 63;

struct SDriver
{
    const char *pszSettingsFile;
    quint64 (*pfnMaxHz)(int iModel); // null: the parser has no range check
};

quint64 commonMax(int)
{
    return kCatMaxFrequencyHz;
}

const SDriver kDrivers[] = {
    {"RigKenwood.json", nullptr},         {"RigElecraft.json", nullptr}, {"RigFlexRadio.json", nullptr},
    {"RigTenTec.json", commonMax},        {"RigJrc.json", nullptr},      {"RigYaesu.json", commonMax},
    {"RigIcom.json", icomMaxFrequencyHz},
};

// A recording driver of the kind, reached through its base. One driver of
// each kind serves every input (a driver starts a keying thread): the model
// is set and the state the replies change is cleared before each input.
template <class TDriver> class FuzzRig : public RecordingDriver<TDriver>
{
public:
    using RecordingDriver<TDriver>::RecordingDriver;
    void reset()
    {
        this->m_bCatData.clear();
        this->m_uLastFqA = 0;
        this->m_uLastFqB = 0;
        this->m_iCurrentVfo = 0;
    }
};

struct SRig
{
    std::unique_ptr<CCatBase> pRig;
    RecordingPorts *pPorts = nullptr;
    std::function<QByteArray()> fnBuffer;
    std::function<void()> fnReset;
    std::unique_ptr<FakeCatHost> pHost;
};

template <class TDriver> SRig make(const QString &stName)
{
    auto *p = new FuzzRig<TDriver>(stName);
    return SRig {std::unique_ptr<CCatBase>(p), p, [p]() { return p->replyBuffer(); }, [p]() { p->reset(); },
                 std::make_unique<FakeCatHost>()};
}

SRig makeRig(int iKind, const QString &stName)
{
    switch (iKind) {
    case 0:
        return make<CRigKenwood>(stName);
    case 1:
        return make<CRigElecraft>(stName);
    case 2:
        return make<CRigFlexRadio>(stName);
    case 3:
        return make<CRigTenTec>(stName);
    case 4:
        return make<CRigJrc>(stName);
    case 5:
        return make<CRigYaesu>(stName);
    default:
        return make<CRigIcom>(stName);
    }
}

// The driver of a kind, attached to its host, set to the model.
SRig &rigFor(int iKind, int iModel)
{
    static std::map<int, SRig> s_rigs;
    auto it = s_rigs.find(iKind);
    if (it == s_rigs.end()) {
        const QString stName = QStringLiteral("fuzz");
        QFile file(QDir(QDir::tempPath()).filePath(QString::fromLatin1(kDrivers[iKind].pszSettingsFile)));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QJsonObject values {{"imodelID", iModel}, {"iComPort", 5}};
            file.write(QJsonDocument(QJsonObject {{"Settings", QJsonArray {QJsonObject {{stName, values}}}}}).toJson());
        }
        file.close();
        it = s_rigs.emplace(iKind, makeRig(iKind, stName)).first;
        it->second.pRig->attachHost(it->second.pHost.get());
    }
    SCatDriverSettings settings = it->second.pRig->settings();
    settings.imodelID = iModel;
    it->second.pRig->setSettings(settings);
    return it->second;
}

[[noreturn]] void fail(const char *pszWhat, int iKind, int iModel, quint64 uValue)
{
    std::fprintf(stderr, "%s: driver %d, model %d, value %llu\n", pszWhat, iKind, iModel,
                 static_cast<unsigned long long>(uValue));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *pArgc, char ***pArgv)
{
    static QCoreApplication app(*pArgc, *pArgv);
    // The parsers log what they drop; thousands of runs a second would
    // drown the fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*=false"));
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), QDir::tempPath());
    resetFolderCache();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t uSize)
{
    if (uSize < 2)
        return 0;
    const int iKind = pData[0] % 7;
    const int iModel = pData[1];
    SRig &rig = rigFor(iKind, iModel);
    rig.fnReset();
    const SDriver &driver = kDrivers[iKind];
    const quint64 uMax = driver.pfnMaxHz ? driver.pfnMaxHz(iModel) : 0;
    auto check = [&]() {
        if (rig.fnBuffer().size() > kBufferBound)
            fail("reply buffer beyond its bound", iKind, iModel, quint64(rig.fnBuffer().size()));
        if (uMax != 0 && (rig.pRig->lastFrequencyA() > uMax || rig.pRig->lastFrequencyB() > uMax))
            fail("frequency beyond the radio", iKind, iModel,
                 qMax(rig.pRig->lastFrequencyA(), rig.pRig->lastFrequencyB()));
    };
    size_t i = 2;
    while (i < uSize && rig.pPorts->m_pCat) {
        const uint8_t uHead = pData[i++];
        if (uHead & 0x80) {
            rig.pPorts->settle();
            QMetaObject::invokeMethod(rig.pRig.get(), "slotAutoHid", Qt::DirectConnection);
        }
        const size_t uLength = qMin<size_t>(uHead & 0x3F, uSize - i);
        rig.pPorts->m_pCat->feed(QByteArray(reinterpret_cast<const char *>(pData + i), int(uLength)));
        i += uLength;
        check();
    }
    rig.pHost->m_listEvents.clear();
    if (rig.pPorts->m_pCat)
        rig.pPorts->m_pCat->clearRecords();
    // What the drivers posted (queued writes, deferred frames) runs here, as
    // the event loop would run it, instead of piling up over the inputs.
    QCoreApplication::processEvents();
    return 0;
}
