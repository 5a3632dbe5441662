#pragma once

// The driver settings file: one JSON file per driver library in the user
// data folder, holding one element per CAT instance name.
//
//   { "Settings": [ { "<CAT name>": { "imodelID": -1, ..., "CatCommands": [...] } }, ... ] }
//
// The driver reads its element once when it attaches to its host and writes
// it back when its settings dialog is accepted; the host owns "CatCommands"
// inside the same element. Only the GUI thread touches the file; there is no
// file lock.

#include <QJsonDocument>
#include <QString>

// The USB HID interface stands in for a serial port number: vendor id 0x0483
// in the high 16 bits, product id 0xA1DE in the low ones.
constexpr int HID_INTERFACE_PORT = (0x0483 << 16) + 0xA1DE;
static_assert(HID_INTERFACE_PORT == 75735518, "HID interface port number");

// The 30 settings of an instance, in memory order. Integers are 32-bit
// signed, flags one byte; the defaults are those of a missing key.
struct SCatDriverSettings
{
    qint32 imodelID = -1;
    qint32 iComPort = -1;
    qint32 iComPortPtt = -1;
    qint32 iWinKeyPort = -1;
    bool bUsePttPort = false;
    bool bUseWinKeyPort = false;
    bool bUseWinKeyPotSpeed = false;
    qint32 iBaudRate = 4; // 19200 baud
    qint32 iDataBits = 1; // 8 data bits
    qint32 iParity = 0; // none
    qint32 iStopBits = 2; // two stop bits
    qint32 iRTS = 0;
    qint32 iDTR = 0;
    qint32 iPttRTS = 0;
    qint32 iPttDTR = 0;
    bool bFlowControl = false;
    bool bDisabled = false;
    bool bSaveFq = false;
    bool bCWout = false;
    bool bCWviaCat = false;
    bool bSWisLSB = false;
    bool bZeroBeat = false;
    bool bAFSKinFSK = false;
    qint32 iDIG = 0;
    qint32 idefDIG = 0;
    qint32 idefCW = 0;
    qint32 idefVoice = 0;
    qint32 iCWPitch = 800;
    qint32 iFqFSK = 0;
    bool bPTTviaCat = false;
};

// One key of the instance object.
struct SCatSettingKey
{
    const char *pszKey;
    qint32 SCatDriverSettings::*piValue; // set for an int key
    bool SCatDriverSettings::*pbValue; // set for a bool key
};

// The 30 keys in the order in which they are set and written.
extern const SCatSettingKey kCatSettingKeys[30];

// The settings file name the host derives from a driver library's file name:
// the text before the first "." of the file name, followed by ".json"
// ("/x/CatDLLs/RigFlexRadio.so" -> "RigFlexRadio.json").
QString catSettingsFileName(const QString &stLibraryFile);

// The settings element of one instance, with the document as last read or
// written. The file name is relative to the user data folder.
class CCatSettingsFile
{
public:
    explicit CCatSettingsFile(const QString &stInstanceName);

    // Reads the instance's element; every one of the 30 values is replaced
    // (a missing key by its default). When several elements carry the
    // instance name the last one counts. A missing file is created empty.
    // Returns false, leaving the settings as they were, when the file cannot
    // be opened.
    bool load(const QString &stFileName, SCatDriverSettings &settings);

    // Writes the values back into the in-memory document (not a fresh read
    // of the file): the first element of the instance is replaced, keeping
    // the host's "CatCommands"; with none, one is appended. Then rewrites
    // the file as indented JSON. Returns false when the file cannot be
    // opened; the in-memory document is updated all the same.
    bool save(const QString &stFileName, const SCatDriverSettings &settings);

    const QString &instanceName() const { return m_stInstanceName; }
    const QJsonDocument &document() const { return m_docSettings; }

    // The full path of a settings file in the user data folder.
    static QString filePath(const QString &stFileName);

private:
    QString m_stInstanceName;
    QJsonDocument m_docSettings;
};
