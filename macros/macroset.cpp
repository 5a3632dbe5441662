/*
 * Keeps the macro slots of one set in memory and as a JSON array on disk, where an element's
 * position is its slot. The constructor fills in defaults and then loads; a missing file is first
 * written from those defaults, so the order matters. Contest sets end in 17 smart macros, which
 * smartMacroDefaults takes from the shared smart set or from the built-in table. When loading or
 * saving meets a refused name or a file that cannot be opened, the user is warned and the call
 * returns false.
 */
#include "macros/macroset.h"

#include "platform/folders.h"
#include "platform/userprompt.h"
#include "platform/wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>
#include <QSettings>

// While this is null, smartMacroDefaults uses the built-in table alone.
CMacroSet *g_pSmartMacroSet = nullptr;

namespace {

const QString kWhite = QStringLiteral("#ffffff");

struct SBuiltInSmartMacro
{
    const char *pszName;
    const char *pszText;
};

// The built-in smart macros, in slot order 48-64.
const SBuiltInSmartMacro kBuiltInSmart[] = {
    {"OnCR", "<INT>"},
    {"INTQRL", "<TX>?<RXANDCLEAR><CURSOR:5>"},
    {"INTCQ", "<TX><SP0>TEST <MYCALL><RXANDCLEAR><CURSOR:5>"},
    {"INTDE", "<TX><MYCALL><RXANDCLEAR><CURSOR:9>"},
    {"INTDE2", "<TX><MYCALL> <MYCALL><RXANDCLEAR>"},
    {"INTQSL", "<TX>TU <RSTS> <NRS><SAVEQSO><RXANDCLEAR><CURSOR:5>"},
    {"INTAGNNR", "<TX>AGN NR?<RXANDCLEAR>"},
    {"INTAGNCALL", "<TX>CALL?<RXANDCLEAR>"},
    {"INTQRZ", "<TX>TU<SAVEQSO><RXANDCLEAR><CURSOR:5>"},
    {"INTQRZ2", "<TX>TU <MYCALL><SAVEQSO><RXANDCLEAR><CURSOR:5>"},
    {"INTGA", "<TX><ACALL> <RSTS> <NRS><RXANDCLEAR><CURSOR:9>"},
    {"INTQB4", "<TX><CALL> QSO B4 DE <MYCALL><CLEARQSO><RXANDCLEAR><CURSOR:5>"},
    {"INTCALLQRZ", "<TX><CALL> TU <MYCALL><SAVEQSO><RXANDCLEAR><CURSOR:5>"},
    {"Gray*", "<CLEARTXWINDOW><TX><PREVCALL> 73 NW <ACALL> <RSTS> <NRS><RXANDCLEAR>"},
    {"Gray+", "<CLEARTXWINDOW><TX>TU <MYCALL><RXANDCLEAR><SAVEQSO>"},
    {"Gray-", "<CLEARTXWINDOW><TX><ACALL> TU<RXANDCLEAR><SAVEQSO>"},
    {"OnTX", ""},
};

const QString kAutoCqText = QStringLiteral("<TX>CQ CQ CQ de <MYCALL> <MYCALL> <MYCALL> CQ CQ CQ de <MYCALL> <MYCALL> "
                                           "<MYCALL> pse K<RXANDCLEAR>");

// One auto-CQ tag of an older file: the delay tag, when it carries a number
// above 0, gives the period of the tags it finds; the rest get 10 s.
void convertAutoCq(QString &stText, const QString &stTag, const QString &stNewTag)
{
    // Without the auto-CQ tag the text stays untouched, delay tag included, so that the call for
    // the other tag can still use it.
    if (!stText.contains(stTag))
        return;
    const int iDelay = stText.indexOf(QStringLiteral("<ACQDELAY"));
    if (iDelay >= 0) {
        const int iEnd = stText.indexOf(QLatin1Char('>'), iDelay);
        if (iEnd >= 0) {
            const QString stInner = stText.mid(iDelay + 1, iEnd - iDelay - 1);
            // The delay tag goes even when its number is unusable; the auto-CQ tags then get the
            // 10 s below.
            stText.remove(iDelay, iEnd - iDelay + 1);
            const int iColon = stInner.indexOf(QLatin1Char(':'));
            if (iColon > 0) {
                bool bOk = false;
                const int n = stInner.mid(iColon + 1).toInt(&bOk, 10);
                // A delay of 5 turns each plain AUTOCQ tag into AUTOCQ:5 plus the CQ text. The new
                // tag no longer matches stTag, so the replacement at the end leaves it alone.
                if (bOk && n > 0)
                    stText.replace(stTag, QStringLiteral("<%1:%2>").arg(stNewTag).arg(n) + kAutoCqText);
            }
        }
    }
    stText.replace(stTag, QStringLiteral("<%1:10>").arg(stNewTag) + kAutoCqText);
}

// The slot of an older file's key name: F1-F12 with Ctrl-, Shift- and
// Ctrl-Shift- pages; -1 for a free name.
int oldKeySlot(const QString &stName)
{
    // Ctrl-F3 has two parts and gives 12 + 3 - 1 = 14; Ctrl-Shift-F12 has three and gives 36 + 12
    // - 1 = 47. The name Gray- also splits in two, but its empty second part matches no key, so it
    // is a free name.
    const QStringList parts = stName.split(QLatin1Char('-'));
    QString stKey = parts.first();
    int iBase = 0;
    if (parts.size() == 2) {
        stKey = parts.at(1);
        iBase = parts.first() == QLatin1String("Ctrl") ? 12 : 24;
    } else if (parts.size() == 3) {
        stKey = parts.at(2);
        iBase = 36;
    }
    for (int i = 1; i <= 12; ++i)
        if (stKey == QStringLiteral("F%1").arg(i))
            return iBase + i - 1;
    return -1;
}

QString appTitle()
{
    return QCoreApplication::applicationName();
}

} // namespace

CMacroSet::CMacroSet(const QString &stFileName, int iSetType) : m_stFileName(stFileName), m_iSetType(iSetType)
{
    // The defaults must be in place first, because load writes the current slots when the file
    // does not exist yet.
    fillDefaults(slotCount(iSetType));
    load();
}

int CMacroSet::slotCount(int iSetType)
{
    if (iSetType == MacroSetSmart)
        return 17;
    // The 48 are the four pages of twelve keys that oldKeySlot counts; a contest set adds the 17
    // smart macros behind them.
    return iSetType == MacroSetContest ? 65 : 48;
}

SMacro CMacroSet::blankSlot(int iId) const
{
    SMacro m(iId, m_iSetType);
    m.m_bModeMacro = m_iSetType == MacroSetMode;
    return m;
}

SMacro &CMacroSet::macro(int iSlot)
{
    if (iSlot >= 0 && iSlot < m_listMacros.size())
        return m_listMacros[iSlot];
    // A slot number outside the list yields the shared blank member, so a write through this
    // reference changes no slot.
    return m_blankMacro;
}

QString CMacroSet::filePath() const
{
    if (m_iSetType == MacroSetContest) {
        // A contest names its file; only the file part counts, inside the
        // contest macros folder, so no name reaches outside it.
        QString stName = m_stFileName;
        stName.replace(QLatin1Char('\\'), QLatin1Char('/'));
        stName = stName.mid(stName.lastIndexOf(QLatin1Char('/')) + 1);
        // The empty path stands for a refused name; load and save test for it before they touch a
        // file.
        if (stName.isEmpty() || stName == QLatin1String(".") || stName == QLatin1String(".."))
            return QString();
        return contestMacrosDir() + QLatin1Char('/') + stName;
    }
    if (QFileInfo(m_stFileName).isAbsolute())
        return m_stFileName;
    return macrosDir() + QLatin1Char('/') + m_stFileName;
}

void CMacroSet::fillDefaults(int iCount)
{
    m_listMacros.clear();
    if (m_iSetType == MacroSetContest) {
        // For the contest count of 65 this makes 48 plain slots, leaving the last 17 positions to
        // the smart macros.
        for (int i = 0; i < iCount - 17; ++i)
            m_listMacros.append(SMacro(i, MacroSetContest));
        // The map yields its macros sorted by name, not in the order of the built-in table.
        for (const SMacro &m : smartMacroDefaults())
            m_listMacros.append(m);
    } else if (m_iSetType == MacroSetSmart) {
        const QMap<QString, SMacro> &defaults = smartMacroDefaults();
        // The map can hold more than 17 entries when built-in macros join those of a set with
        // other names, hence the limit.
        for (auto it = defaults.begin(); it != defaults.end() && m_listMacros.size() < 17; ++it)
            m_listMacros.append(it.value());
    } else {
        for (int i = 0; i < iCount; ++i)
            m_listMacros.append(SMacro(i, m_iSetType));
    }
}

bool CMacroSet::load()
{
    const QString stPath = filePath();
    if (stPath.isEmpty()) {
        UserPrompt::instance()->warning(appTitle(), tr("Contest macro file name refused: %1").arg(m_stFileName));
        // Empty data clears the list and then fills it with blank slots, so the defaults do not
        // survive a failed load. A smart set is left with no slots.
        fromJsonData(QByteArray());
        return false;
    }
    // A new set gets its file here and is then read back like an existing one.
    if (!QFile::exists(stPath))
        save();
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly)) {
        UserPrompt::instance()->warning(appTitle(),
                                        tr("Can't load file %1\r\nLoading error:%2").arg(stPath, file.errorString()));
        fromJsonData(QByteArray());
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    fromJsonData(data);
    // True says that the file was read, not that it held valid JSON: unreadable content counts as
    // an empty array.
    return true;
}

bool CMacroSet::fromJsonData(const QByteArray &data)
{
    const QJsonArray array = QJsonDocument::fromJson(data).array();
    m_listMacros.clear();
    const int iMax = m_iSetType == MacroSetContest ? 65 : 48;
    // Elements beyond the limit are ignored.
    const int n = qMin(array.size(), iMax);
    const bool bModeFlag = m_iSetType == MacroSetMode;
    for (int i = 0; i < n; ++i) {
        SMacro m = blankSlot(i);
        m.fromJson(array.at(i).toObject(), bModeFlag, m_iSetType);
        m_listMacros.append(m);
    }
    // A short file is padded with blank slots. A smart set keeps just what the file holds, which
    // is why smartMacroDefaults checks for a full 17.
    if (m_iSetType != MacroSetSmart)
        while (m_listMacros.size() < iMax)
            m_listMacros.append(blankSlot(m_listMacros.size()));
    return true;
}

QJsonDocument CMacroSet::toJsonDocument()
{
    QJsonArray array;
    // The count follows the current set type, not the list, so saveAs can write a set in another
    // type's size.
    const int iCount = slotCount(m_iSetType);
    for (int i = 0; i < iCount; ++i) {
        // A smart set read from a short file writes blank elements for the
        // slots it does not hold.
        if (i < m_listMacros.size()) {
            array.append(m_listMacros[i].toJson(m_iSetType));
        } else {
            SMacro blank(i, m_iSetType);
            array.append(blank.toJson(m_iSetType));
        }
    }
    return QJsonDocument(array);
}

bool CMacroSet::save()
{
    // A smart set read from an empty array has no slots; saving it writes the defaults instead of
    // blanks.
    if (m_listMacros.isEmpty())
        fillDefaults(slotCount(m_iSetType));
    const QString stPath = filePath();
    if (stPath.isEmpty()) {
        UserPrompt::instance()->warning(appTitle(), tr("Contest macro file name refused: %1").arg(m_stFileName));
        return false;
    }
    // QSaveFile replaces the target only on commit, so a save that fails before then leaves the
    // old file as it was.
    QSaveFile file(stPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        UserPrompt::instance()->warning(appTitle(),
                                        tr("Can't open file %1\r\nSave error: %2").arg(stPath, file.errorString()));
        return false;
    }
    if (!commitWholeFile(file, toJsonDocument().toJson(QJsonDocument::Indented))) {
        UserPrompt::instance()->warning(appTitle(),
                                        tr("Can't open file %1\r\nSave error: %2").arg(stPath, file.errorString()));
        return false;
    }
    return true;
}

// Lends the set another name and type for one save and restores both whether or not it succeeds. A
// contest set saved as a 48-slot type loses its last 17 macros in the new file; the other way
// round, 17 blank ones are added. The slots in memory stay the same.
bool CMacroSet::saveAs(const QString &stFileName, int iSetType)
{
    const QString stOldName = m_stFileName;
    const int iOldType = m_iSetType;
    m_stFileName = stFileName;
    m_iSetType = iSetType;
    const bool bOk = save();
    m_stFileName = stOldName;
    m_iSetType = iOldType;
    return bOk;
}

bool CMacroSet::importOldMacros(const QString &stPath)
{
    // Slots that the old file does not mention keep these defaults.
    fillDefaults(slotCount(m_iSetType));
    const QString stSuffix = QFileInfo(stPath).suffix();
    if (stSuffix == QLatin1String("mc")) {
        QSettings ini(stPath, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Macros"));
        const int n = ini.value(QStringLiteral("nItems"), 0).toInt();
        for (int i = 0; i < n; ++i) {
            const QString stName = ini.value(QStringLiteral("Name%1").arg(i)).toString();
            if (stName.isEmpty())
                continue;
            const int iSlot = oldKeySlot(stName);
            SMacro m;
            m.m_stName = stName;
            // A free name has no key to show, so it serves as its own label.
            m.m_stLabel = iSlot >= 0 ? ini.value(QStringLiteral("Label%1").arg(i)).toString() : stName;
            m.m_stText = convertAutoCqTags(ini.value(QStringLiteral("Text%1").arg(i)).toString());
            const uint uiColor = ini.value(QStringLiteral("BkColor%1").arg(i), QStringLiteral("5197647")).toUInt();
            // The number becomes six hex digits padded with zeros: 255 gives #0000ff, and the
            // default 5197647 gives #4f4f4f.
            m.m_color = QColor(QStringLiteral("#%1").arg(uiColor, 6, 16, QLatin1Char('0')));
            m.m_iSetType = m_iSetType;
            m.m_bModeMacro = m_iSetType == MacroSetMode;
            // A key name overwrites its slot, and of two entries for the same key the later one
            // wins. Free names go to the end of the list.
            if (iSlot >= 0 && iSlot < m_listMacros.size()) {
                m.m_iId = iSlot;
                m_listMacros[iSlot] = m;
            } else {
                m.m_iId = m_listMacros.size();
                m_listMacros.append(m);
            }
        }
        ini.endGroup();
        // Through the set's own JSON form: what has no slot of the set
        // falls away.
        fromJsonData(toJsonDocument().toJson());
    } else if (stSuffix == QLatin1String("json")) {
        const QString stOwnName = m_stFileName;
        // The file name is lent to load for this one read. With the own name back, the next save
        // goes to the set's own file and not to the imported one.
        m_stFileName = stPath;
        load();
        m_stFileName = stOwnName;
    }
    return true;
}

QString CMacroSet::autoCqText()
{
    return kAutoCqText;
}

QString CMacroSet::convertAutoCqTags(QString stText)
{
    // The order counts when a text holds both tags: this first call uses up the delay tag, so
    // ASAUTOCQ gets 10 s.
    convertAutoCq(stText, QStringLiteral("<AUTOCQ>"), QStringLiteral("AUTOCQ"));
    convertAutoCq(stText, QStringLiteral("<ASAUTOCQ>"), QStringLiteral("ASAUTOCQ"));
    return stText;
}

// The returned reference points to one static map that each call clears and refills, so a loop
// over it must not call this function again.
const QMap<QString, SMacro> &smartMacroDefaults()
{
    static QMap<QString, SMacro> map;
    map.clear();
    // Only a full smart set is used, and macros that share a name collapse into one entry here.
    if (g_pSmartMacroSet && g_pSmartMacroSet->macros().size() == 17)
        for (const SMacro &m : g_pSmartMacroSet->macros())
            map.insert(m.m_stName, m);
    // Fewer than 17 different names bring in the built-in macros. They replace entries of the same
    // name and leave the others in the map.
    if (map.size() <= 16) {
        int iId = 48;
        for (const SBuiltInSmartMacro &b : kBuiltInSmart) {
            map.insert(QString::fromLatin1(b.pszName),
                       SMacro(iId++, QStringLiteral("*"), QString::fromLatin1(b.pszText),
                              QString::fromLatin1(b.pszName), QColor(kWhite), false, MacroSetSmart));
        }
    }
    return map;
}
