/*
 * Keeps the registry of user plug-ins in step with the settings table and decides which files
 * count as plug-ins. loadPlugins fills the registry from the stored rows and then starts the
 * records marked for automatic start. checkPluginFile picks a path by file suffix: registerQml
 * reads the header of a changed file, registerDll may load an unknown library to ask its name.
 * Both go through readRecord and saveRecord, which work on the settings section named after the
 * file. The record list and its name index change together in addRecord.
 */
#include "contest/globalplugins.h"

#include "app/hub/managerslotsignal.h"
#include "logbook/cdbquorvel.h"
#include "platform/crc12.h"
#include "platform/folders.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>

namespace {

Q_LOGGING_CATEGORY(lcPluginRegistry, "kova.contest.plugins")

const QString kValid = QStringLiteral("Valid");
const QString kNeedToValidate = QStringLiteral("needToValidate");
const QString kAutoRun = QStringLiteral("autoRun");
const QString kPluginName = QStringLiteral("pluginName");
const QString kPluginType = QStringLiteral("PluginType");
const QString kPathFileName = QStringLiteral("PathFileName");
const QString kCrc = QStringLiteral("crc");
const QString kParams = QStringLiteral("Params");
const QString kAliasName = QStringLiteral("AliasName");

// These texts are stored as "PluginType" and compared exactly when read back. "QML" and "JS" also
// serve as file suffixes in checkPluginFile, where case is ignored; the library suffix is "ADLL",
// not this type text.
const QString kTypeQml = QStringLiteral("QML");
const QString kTypeDll = QStringLiteral("DLL");
const QString kTypeJs = QStringLiteral("JS");
const QString kHeaderMark = QStringLiteral("Plugin for Kova4");

// The library export that names a library plug-in.
using PluginInfoFn = void (*)(QString &, int &, QString &);

// The text of the first two lines, decoded as UTF-8; false when they are
// not UTF-8.
bool headerLines(const QByteArray &baFile, QString &stFirst, QString &stSecond)
{
    // Just the bytes before the second line feed are decoded, so what follows may be in another
    // encoding. In UTF-8 the byte 0x0A is always a line feed, so the cut cannot split a character.
    // With fewer than two line feeds the whole file is taken as header.
    const int iFirstEnd = baFile.indexOf('\n');
    const int iSecondEnd = iFirstEnd < 0 ? -1 : baFile.indexOf('\n', iFirstEnd + 1);
    const QByteArray baHeader = baFile.left(iSecondEnd < 0 ? baFile.size() : iSecondEnd);
    QTextCodec::ConverterState state;
    const QString stHeader =
        QTextCodec::codecForName("UTF-8")->toUnicode(baHeader.constData(), baHeader.size(), &state);
    if (state.invalidChars > 0)
        return false;
    QStringList lLines = stHeader.split(QLatin1Char('\n'));
    for (QString &st : lLines) {
        if (st.endsWith(QLatin1Char('\r')))
            st.chop(1);
    }
    // value() gives an empty string for a missing line, so a one-line file simply fails the name
    // test in registerQml.
    stFirst = lLines.value(0);
    stSecond = lLines.value(1);
    return true;
}

} // namespace

CGlobalPlugins::CGlobalPlugins() : CGlobalObject(nullptr)
{
    connect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalLogBarCallChanged, this,
            &CGlobalPlugins::slotLogBarCallChanged);
}

CGlobalPlugins::~CGlobalPlugins()
{
    // The pointer is null when no loading window is open or Qt has already destroyed it, and
    // deleting null does nothing. forgetViews runs in the body because the members are still alive
    // here.
    delete m_pLoadingDlg.data();
    forgetViews();
}

QString CGlobalPlugins::sectionOf(const QString &stPathFileName)
{
    // baseName() stops at the first dot and ignores the folder: "log.qml", "log.v2.qml" and
    // "log.adll" all give "Plugin-log". That is why the register methods put the examined path
    // back after reading a section.
    return QStringLiteral("Plugin-") + QFileInfo(stPathFileName).baseName();
}

const SPluginRecord *CGlobalPlugins::record(const QString &stName) const
{
    // The result points into m_plugins. An addRecord that appends may move the storage, so look
    // the record up again instead of keeping the pointer.
    const auto it = m_index.constFind(stName);
    return it == m_index.constEnd() ? nullptr : &m_plugins.at(*it);
}

void CGlobalPlugins::addRecord(const SPluginRecord &record)
{
    // The index holds positions in m_plugins, so replacing in place keeps both the order and the
    // positions of the other records. Removing or reordering elements would make the index point
    // at wrong records.
    const auto it = m_index.constFind(record.stPluginName);
    if (it != m_index.constEnd()) {
        m_plugins[*it] = record;
        return;
    }
    m_plugins.append(record);
    m_index.insert(record.stPluginName, m_plugins.size() - 1);
}

void CGlobalPlugins::updatePlugin(const SPluginRecord &record)
{
    // addRecord overwrites run state as well, so the live values are copied from the old record
    // before it is replaced.
    SPluginRecord copy = record;
    const auto it = m_index.constFind(record.stPluginName);
    if (it != m_index.constEnd()) {
        const SPluginRecord &old = m_plugins.at(*it);
        copy.bLoaded = old.bLoaded;
        copy.bLoading = old.bLoading;
        copy.pView = old.pView;
        copy.pDock = old.pDock;
    }
    addRecord(copy);
    saveRecord(copy);
}

void CGlobalPlugins::saveRecord(const SPluginRecord &record)
{
    CDBQuorvel *pDb = CDBQuorvel::instance();
    if (!pDb->beginGroup(sectionOf(record.stPathFileName)))
        return;
    // The nine keys in one transaction: one write to the disk, not eighteen.
    QSqlDatabase db = pDb->database();
    // When no transaction can be started the writes still go ahead, and neither commit nor
    // rollback is called here, so one begun elsewhere is not ended by this method.
    const bool bOwnTransaction = db.isOpen() && db.transaction();
    pDb->setValueBool(kValid, record.bValid);
    pDb->setValueBool(kNeedToValidate, record.bNeedToValidate);
    pDb->setValue(kPluginName, record.stPluginName);
    pDb->setValue(kPluginType, record.stPluginType);
    pDb->setValue(kPathFileName, record.stPathFileName);
    pDb->setValueUInt(kCrc, record.uiCrc);
    pDb->setValueBool(kAutoRun, record.bAutoRun);
    pDb->setValue(kParams, record.stParams);
    pDb->setValue(kAliasName, record.stAliasName);
    if (bOwnTransaction && !db.commit()) {
        qCWarning(lcPluginRegistry).noquote() << "plug-in record of" << record.stPathFileName << "not stored";
        db.rollback();
    }
    pDb->endGroup();
}

// The caller must have opened the section with beginGroup. Run state is not touched, so a record
// passed in keeps its view and loading flags.
void CGlobalPlugins::readRecord(SPluginRecord &record)
{
    // One statement for the whole section: the scan at every start reads
    // each file's record.
    const QMap<QString, QString> values = CDBQuorvel::instance()->groupValues();
    const auto text = [&values](const QString &stKey, const QString &stDefault) {
        return values.value(stKey, stDefault);
    };
    // The default applies to an absent key; a stored text other than "1" reads as false. A section
    // without "needToValidate" therefore still needs validation.
    const auto flag = [&values](const QString &stKey, bool bDefault) {
        const auto it = values.constFind(stKey);
        return it == values.constEnd() ? bDefault : *it == QLatin1String("1");
    };
    record.bValid = flag(kValid, false);
    record.bNeedToValidate = flag(kNeedToValidate, true);
    record.stPluginName = text(kPluginName, QStringLiteral("N/A"));
    record.stPluginType = text(kPluginType, QStringLiteral("NONE"));
    record.stPathFileName = text(kPathFileName, QStringLiteral("NONE"));
    // Absent or non-numeric text gives 0, and a larger number keeps its low 16 bits: 65537 becomes
    // 1.
    record.uiCrc = static_cast<quint16>(text(kCrc, QString()).toUInt());
    record.bAutoRun = flag(kAutoRun, false);
    record.stParams = text(kParams, QString());
    record.stAliasName = text(kAliasName, QString());
}

void CGlobalPlugins::loadPlugins()
{
    QSqlQuery query = CDBQuorvel::instance()->allSettingsQuery();
    const QSqlRecord columns = query.record();
    const int iSection = columns.indexOf(QStringLiteral("sectionName"));
    const int iProperty = columns.indexOf(QStringLiteral("propertyName"));
    const int iValue = columns.indexOf(QStringLiteral("propertyvalue"));
    QString stSection;
    SPluginRecord current;
    // Rows of one section must come one after another, since a change of section name ends the
    // record being built. A missing column has index -1, and then no row is read.
    while (iSection >= 0 && iProperty >= 0 && iValue >= 0 && query.next()) {
        const QString stRowSection = query.value(iSection).toString();
        if (stRowSection != stSection) {
            // At the first row current is still a default record with bValid false, so nothing is
            // added for it.
            if (current.bValid)
                addRecord(current);
            stSection = stRowSection;
            current = SPluginRecord();
        }
        const QString stKey = query.value(iProperty).toString();
        const QString stValue = query.value(iValue).toString();
        const bool bTrue = stValue == QLatin1String("1");
        if (stKey == kValid)
            current.bValid = bTrue;
        else if (stKey == kNeedToValidate)
            current.bNeedToValidate = bTrue;
        else if (stKey == kAutoRun)
            current.bAutoRun = bTrue;
        else if (stKey == kCrc)
            current.uiCrc = static_cast<quint16>(stValue.toUInt());
        else if (stKey == kPluginName)
            current.stPluginName = stValue;
        else if (stKey == kPluginType)
            current.stPluginType = stValue;
        else if (stKey == kPathFileName)
            current.stPathFileName = stValue;
        else if (stKey == kParams)
            current.stParams = stValue;
        else if (stKey == kAliasName)
            current.stAliasName = stValue;
    }
    // No further row follows the last section to trigger its adding, so it is done here.
    if (current.bValid)
        addRecord(current);

    // Starting waits until the whole table is read, so a name held by two sections is settled
    // before anything runs. Each view is stored in its record and waited for before the next
    // start; a null view is not waited for.
    for (int i = 0; i < m_plugins.size(); ++i) {
        if (!m_plugins.at(i).bAutoRun)
            continue;
        QQuickView *pView = runPlugin(m_plugins[i]);
        m_plugins[i].pView = pView;
        if (pView)
            waitForLoading();
    }
}

bool CGlobalPlugins::admissible(const QString &stPath, bool bQml)
{
    const QFileInfo fi(stPath);
    QString stWhy;
    // A link anywhere on the way (the file or a folder) must end inside the
    // plug-in folder.
    const QString stTarget = fi.canonicalFilePath();
    // Equal paths mean that no link was followed. Otherwise both sides are resolved, so a plug-in
    // folder that is itself a link still matches the files in it.
    if (stTarget != QDir::cleanPath(fi.absoluteFilePath())) {
        const QString stDir = QFileInfo(userPluginDir()).canonicalFilePath();
        // The added slash keeps a sibling such as "KovPlugins2" from passing as "KovPlugins". An
        // empty folder path is refused first, as the prefix would then shrink to "/", which fits
        // absolute paths in general.
        if (stDir.isEmpty() || !stTarget.startsWith(stDir + QLatin1Char('/')))
            stWhy = QStringLiteral("a link that leads out of the plug-in folder");
    }
    if (stWhy.isEmpty() && fi.size() > kMaxFileSize)
        stWhy = QStringLiteral("larger than 1 MiB");
    if (stWhy.isEmpty() && !fi.isReadable())
        stWhy = QStringLiteral("not readable");
    if (stWhy.isEmpty())
        return true;
    qCWarning(lcPluginRegistry).noquote()
        << (bQml ? "QML" : "library") << "plug-in file" << stPath << "refused:" << stWhy;
    return false;
}

bool CGlobalPlugins::checkPluginFile(SPluginRecord &record)
{
    // Both flags are reset first, so each early exit leaves the record invalid whatever the caller
    // passed in.
    record.bValid = false;
    record.bNeedToValidate = true;
    const QFileInfo fi(record.stPathFileName);
    if (!fi.isFile())
        return false;
    const QString stSuffix = fi.suffix();
    if (stSuffix.compare(QLatin1String("ADLL"), Qt::CaseInsensitive) == 0) {
        record.stPluginType = kTypeDll;
        if (admissible(record.stPathFileName, false))
            record.bValid = registerDll(record);
    } else if (stSuffix.compare(kTypeQml, Qt::CaseInsensitive) == 0) {
        if (admissible(record.stPathFileName, true))
            record.bValid = registerQml(record);
    } else if (stSuffix.compare(kTypeJs, Qt::CaseInsensitive) == 0) {
        record.stPluginType = kTypeJs;
    }
    return record.bValid;
}

bool CGlobalPlugins::registerQml(SPluginRecord &record)
{
    const QString stPath = record.stPathFileName;
    QFile file(stPath);
    const bool bRead = file.open(QIODevice::ReadOnly);
    const QByteArray baFile = bRead ? file.readAll() : QByteArray();

    CDBQuorvel *pDb = CDBQuorvel::instance();
    bool bChanged = true;
    if (pDb->beginGroup(sectionOf(stPath))) {
        // The stored section is read into a copy, because it may belong to a library of the same
        // base name. The copy replaces the record only when its type is "QML".
        SPluginRecord stored = record;
        readRecord(stored);
        if (stored.stPluginType == kTypeQml) {
            record = stored;
            // The record describes the file examined, also when a file of
            // the same base name elsewhere wrote the section.
            record.stPathFileName = stPath;
            const quint16 uiStored = record.uiCrc;
            if (bRead) {
                record.uiCrc = crc12(baFile.constData(), static_cast<quint32>(baFile.size()));
                bChanged = record.uiCrc != uiStored;
            }
        } else {
            record.uiCrc = 0; // stored as 0 first, the real checksum next time
        }
        pDb->endGroup();
    }
    // Same checksum: the stored verdict stands, without a new header check or a write.
    if (!bChanged)
        return record.bValid;

    // From here the header decides afresh. A failure returns without saving, so the section keeps
    // its old checksum and the file is examined again at the next check.
    record.bNeedToValidate = true;
    record.bValid = false;
    if (!bRead)
        return false;
    QString stFirst;
    QString stSecond;
    if (!headerLines(baFile, stFirst, stSecond)) {
        qCWarning(lcPluginRegistry).noquote() << "QML plug-in file" << stPath << "refused: its header is not UTF-8";
        return false;
    }
    // For "// Plugin for Kova4" the mark is found at position 3; at position 0 it would not count.
    // "// Name:Score" splits into "// Name" and "Score", while "// Name:A:B" gives three parts and
    // is not accepted.
    if (stFirst.indexOf(kHeaderMark) >= 1 && stSecond.contains(QLatin1String("Name:"))) {
        const QStringList lParts = stSecond.split(QLatin1Char(':'));
        if (lParts.size() == 2 && !lParts.at(1).trimmed().isEmpty()) {
            record.bValid = true;
            record.stPluginName = lParts.at(1);
            record.stPluginType = kTypeQml;
        }
    }
    if (record.bValid) {
        // A name already registered is left alone, since addRecord would wipe the run state of a
        // running plug-in.
        if (!m_index.contains(record.stPluginName))
            addRecord(record);
        saveRecord(record);
    }
    return record.bValid;
}

bool CGlobalPlugins::registerDll(SPluginRecord &record)
{
    const QString stPath = record.stPathFileName;
    CDBQuorvel *pDb = CDBQuorvel::instance();
    QString stStoredType;
    if (pDb->beginGroup(sectionOf(stPath))) {
        stStoredType = pDb->value(kPluginType, QStringLiteral("none"));
        pDb->endGroup();
    }
    if (stStoredType == kTypeDll) {
        // A known library is not loaded again: what is stored stands.
        if (pDb->beginGroup(sectionOf(stPath))) {
            readRecord(record);
            pDb->endGroup();
        }
        record.stPathFileName = stPath;
        // The return value becomes bValid in checkPluginFile and so overrides the stored "Valid".
        return true;
    }

    bool bFound = false;
    const QString stQuestion =
        QCoreApplication::translate("CGlobalPlugins", "Load the plug-in library\n%1\nto read its name?\n"
                                                      "A library runs with all the rights of this program.")
            .arg(QDir::toNativeSeparators(stPath));
    // If the operator declines, nothing is stored, and the next check asks again.
    if (UserPrompt::instance()->question(QCoreApplication::translate("CGlobalPlugins", "New plug-in library"),
                                         stQuestion)) {
        QLibrary library(stPath, this);
        if (library.load()) {
            if (auto pInfo = reinterpret_cast<PluginInfoFn>(library.resolve("pluginInfo"))) {
                // These strings go out of scope before unload(). Their destructors may touch data
                // that lies inside the library, so they must not outlive it.
                QString stName;
                int iNumber = 0;
                QString stText;
                pInfo(stName, iNumber, stText);
                // A deep copy: a literal of the library would point into
                // code that the unload below takes away.
                record.stPluginName = QString(stName.constData(), stName.size());
                bFound = true;
            } else {
                qCWarning(lcPluginRegistry).noquote() << "library" << stPath << "has no pluginInfo";
            }
            library.unload();
        } else {
            qCWarning(lcPluginRegistry).noquote() << "library" << stPath << "not loaded:" << library.errorString();
        }
    }
    // bValid is still false when the record is saved, as checkPluginFile sets it after the return.
    // loadPlugins therefore passes the section over until updatePlugin stores a valid record.
    record.bNeedToValidate = bFound;
    if (bFound)
        saveRecord(record);
    return bFound;
}
