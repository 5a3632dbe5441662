#include "logviews/dlgqsostatisticconfig.h"

#include "config/settings.h"

namespace {

const char kGroup[] = "Panels/QSOStatBar";

void readList(Settings &settings, const QString &stSub, QList<SShowItem> &list)
{
    settings.beginGroup(stSub);
    for (SShowItem &item : list)
        item.show = settings.value(item.name, item.show).toBool();
    settings.endGroup();
}

void writeList(Settings &settings, const QString &stSub, const QList<SShowItem> &list)
{
    settings.beginGroup(stSub);
    for (const SShowItem &item : list)
        settings.setValue(item.name, item.show);
    settings.endGroup();
}

} // namespace

CDlgQsoStatisticConfig::CDlgQsoStatisticConfig(bool bContestMode, QWidget *parent)
    : QDialog(parent), m_bContestMode(bContestMode)
{
    setWindowOpacity(0.95);
    setWindowTitle(tr("Short Log Settings"));
    loadSettings();
}

QStringList CDlgQsoStatisticConfig::columnNames()
{
    return {QStringLiteral("Del."),     QStringLiteral("Edt."),  QStringLiteral("Date"),     QStringLiteral("Time"),
            QStringLiteral("End Time"), QStringLiteral("Freq."), QStringLiteral("TX Freq."), QStringLiteral("Mode"),
            QStringLiteral("Call"),     QStringLiteral("RST-S"), QStringLiteral("Exch-S"),   QStringLiteral("RST-R"),
            QStringLiteral("Exch-R"),   QStringLiteral("Name"),  QStringLiteral("QTH"),      QStringLiteral("LOC"),
            QStringLiteral("State"),    QStringLiteral("Cnty"),  QStringLiteral("IOTA"),     QStringLiteral("Qsl via"),
            QStringLiteral("Notes")};
}

void CDlgQsoStatisticConfig::loadSettings()
{
    const QStringList lNames = columnNames();
    const QStringList lContestShown = {QStringLiteral("Date"),  QStringLiteral("End Time"), QStringLiteral("Freq."),
                                       QStringLiteral("Mode"),  QStringLiteral("Call"),     QStringLiteral("Exch-S"),
                                       QStringLiteral("Exch-R")};
    m_lstLogColumns.clear();
    m_lstLogContestColumns.clear();
    for (const QString &st : lNames) {
        const bool bExch = st == QLatin1String("Exch-S") || st == QLatin1String("Exch-R");
        m_lstLogColumns.append({tr(qPrintable(st)), !bExch});
        m_lstLogContestColumns.append({tr(qPrintable(st)), lContestShown.contains(st)});
    }
    m_lstPanels = {{QStringLiteral("Short Log"), true},
                   {QStringLiteral("QSO Stat"), true},
                   {QStringLiteral("Legend"), false},
                   {QStringLiteral("Use filter for Call"), true}};
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    for (const auto &sub : subgroups())
        readList(settings, QLatin1String(sub.first), *sub.second);
    settings.endGroup();
}

QList<QPair<const char *, QList<SShowItem> *>> CDlgQsoStatisticConfig::subgroups()
{
    return {{"ShowBands", &m_lstBands},
            {"ShowModes", &m_lstModes},
            {"ShowLogColumns", &m_lstLogColumns},
            {"ShowLogContestColumns", &m_lstLogContestColumns},
            {"Settings", &m_lstPanels}};
}

void CDlgQsoStatisticConfig::saveSettings()
{
    if (Settings::isSavingDisabled())
        return;
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    for (const auto &sub : subgroups())
        writeList(settings, QLatin1String(sub.first), *sub.second);
    settings.endGroup();
}

void CDlgQsoStatisticConfig::setItemChecked(const QString &stName, bool bState)
{
    for (QList<SShowItem> *pList :
         {&m_lstLogColumns, &m_lstLogContestColumns, &m_lstBands, &m_lstModes, &m_lstPanels}) {
        for (SShowItem &item : *pList) {
            if (item.name == stName)
                item.show = bState;
        }
    }
}
