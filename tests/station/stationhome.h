#pragma once

// The files a station's operator leaves in the user data folder, written
// the way the program writes them: Kova4.ini (personal data, one receive
// window under one spectrum window on the private sound server's null
// sink, that spectrum bound to the CAT, the CAT's serial port), the CAT
// list and the FlexRadio driver's settings, and a macro set whose first
// button answers a call.

#include "modehost/sounddeviceinfo.h"
#include "platform/folders.h"
#include "platform/installregistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QString>

namespace station {

constexpr char kOwnCall[] = "DL1TST";
constexpr char kOwnGrid[] = "JO62QM";
constexpr char kCatName[] = "Flex";
// The private sound server's devices (tests/sound/with-pulse).
constexpr char kSink[] = "kova_null";
constexpr char kMonitor[] = "kova_null.monitor";
constexpr int kRate = 48000;
// The first macro button: the reply to a grabbed call.
constexpr char kReplyMacro[] = "<TX> <CALL> DE <MYCALL> <MYCALL> UR 599 K <RX>";

struct Home
{
    QString stDir; // the user data folder
    QString stMode; // the receive window's mode
    QString stRadioTty; // the radio's serial device; empty: no CAT is configured
    QJsonObject joModeSettings; // the mode's settings file, when not empty
    QString stMacro = QLatin1String(kReplyMacro); // the first macro button's text
};

// The RTTY an operator of this station runs: 45.45 Bd, 170 Hz shift,
// receive and transmit at 1500 Hz.
inline QJsonObject rttySettings()
{
    return QJsonObject {{QStringLiteral("General_RateIndex"), 2},
                        {QStringLiteral("Transceiver_RxCarrierFrequency"), 1500.0},
                        {QStringLiteral("Transceiver_TxCarrierFrequency"), 1500.0}};
}

inline bool writeJson(const QString &stPath, const QJsonDocument &doc)
{
    QFile file(stPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(doc.toJson()) > 0;
}

// Writes the files; false when one cannot be written.
inline bool writeHome(const Home &home)
{
    if (!QDir().mkpath(home.stDir) || !QDir().mkpath(home.stDir + QStringLiteral("/Macros")))
        return false;
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), home.stDir);
    resetFolderCache();

    const QString stIn = soundDeviceKey(QLatin1String(kMonitor), "audio_in");
    const QString stOut = soundDeviceKey(QLatin1String(kSink), "audio_out");
    QSettings ini(home.stDir + QStringLiteral("/Kova4.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Personal data/call"), QLatin1String(kOwnCall));
    ini.setValue(QStringLiteral("Personal data/stLocator"), QLatin1String(kOwnGrid));
    const bool bCat = !home.stRadioTty.isEmpty();
    if (bCat) {
        ini.setValue(QStringLiteral("CatSerialPorts/COM41"), home.stRadioTty);
        ini.setValue(QStringLiteral("CAT_SettingsData/SpectrumTitleBar/%1/dllCatName").arg(QLatin1String(kCatName)),
                     QLatin1String(kCatName));
    }
    for (const QString &stKey : {stIn, stOut}) {
        ini.setValue(QStringLiteral("Sound devices/%1/sampleRate").arg(stKey), kRate);
        ini.setValue(QStringLiteral("Sound devices/%1/channel").arg(stKey), 1);
    }
    ini.setValue(QStringLiteral("Panels/RxViews/count"), 1);
    ini.setValue(QStringLiteral("Panels/RxViews/Rx0/ModeName"), home.stMode);
    ini.setValue(QStringLiteral("Panels/RxViews/Rx0/soundInfoKey"), stIn);
    ini.setValue(QStringLiteral("Panels/RxViews/Rx0/soundChannel"), 1);
    ini.setValue(QStringLiteral("Panels/RxViews/Rx0/deviceID"), 1);
    const QString stSpectrum = QStringLiteral("Panels/Spectrums/Spectrum 0/");
    ini.setValue(stSpectrum + QStringLiteral("soundInfoKey"), stIn);
    ini.setValue(stSpectrum + QStringLiteral("soundInfoKeyOut"), stOut);
    ini.setValue(stSpectrum + QStringLiteral("soundChannel"), 1);
    ini.setValue(stSpectrum + QStringLiteral("soundOutChannel"), 1);
    ini.setValue(stSpectrum + QStringLiteral("SampleRate"), kRate);
    if (bCat)
        ini.setValue(stSpectrum + QStringLiteral("bindCat"), QLatin1String(kCatName));
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return false;

    const QJsonArray catList {QJsonObject {{QStringLiteral("Name"), QLatin1String(kCatName)},
                                           {QStringLiteral("DllName"), QStringLiteral("RigFlexRadio.so")},
                                           {QStringLiteral("Description"), QStringLiteral("Kenwood commands")}}};
    const QJsonObject driver {{QStringLiteral("imodelID"), 0},
                              {QStringLiteral("iComPort"), 41},
                              {QStringLiteral("iBaudRate"), 3},
                              {QStringLiteral("bPTTviaCat"), true}};
    const QJsonArray driverSettings {QJsonObject {{QLatin1String(kCatName), driver}}};
    const QJsonArray macros {
        QJsonObject {{QStringLiteral("Macros_1"), QJsonObject {{QStringLiteral("label"), QStringLiteral("Reply")},
                                                               {QStringLiteral("text"), home.stMacro}}}}};
    if (!home.joModeSettings.isEmpty()
        && !writeJson(home.stDir + QLatin1Char('/') + home.stMode + QStringLiteral(".JSON"),
                      QJsonDocument(home.joModeSettings)))
        return false;
    if (bCat
        && !(writeJson(home.stDir + QStringLiteral("/CatList.json"), QJsonDocument(catList))
             && writeJson(home.stDir + QStringLiteral("/RigFlexRadio.json"),
                          QJsonDocument(QJsonObject {{QStringLiteral("Settings"), driverSettings}}))))
        return false;
    return writeJson(home.stDir + QStringLiteral("/Macros/Macros.json"), QJsonDocument(macros));
}

} // namespace station
