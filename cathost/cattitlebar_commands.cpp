// The CAT bar's user CAT commands: one button per command on the command
// page, sent as hexadecimal text, edited and removed with a right click,
// kept as "CatCommands" in the driver's settings file.

#include "cathost/cattitlebar.h"
#include "cathost/dlgcattlist.h"
#include "macros/editmacrodlg.h"
#include "platform/userprompt.h"

#include <QEvent>
#include <QGridLayout>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalMapper>

namespace {

// %1 is the background, %2 the text and %3 the border. %4 and %5 are the pressed gradient from top
// to bottom, %6 and %7 the hover gradient, which styleCatCommandButton() fills with the same two
// shades the other way round.
const char kCommandSheet[] =
    "QPushButton { background-color: %1;color: %2;border-radius: 4px;border: 2px solid %3; outline: 1px;} "
    "QPushButton:pressed {background-color:qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop : 0 %4, stop: 1 "
    "%5);border-style: outset;} QPushButton:hover:!pressed {background-color: qlineargradient(x1: 0, y1: 0, x2: 0, "
    "y2: 1,stop: 0 %6, stop: 1 %7);border-color: 0x646464; }";

// A dark colour gets lighter shades, a light one darker shades.
constexpr int kDarkBelow = 4096;

int clampComponent(int i)
{
    return qBound(0, i, 255);
}

// Each channel is limited by itself: 250 shifted by 24 becomes 255, and 10 shifted by -24 becomes
// 0.
QColor shifted(const QColor &c, int iBy)
{
    return QColor(clampComponent(c.red() + iBy), clampComponent(c.green() + iBy), clampComponent(c.blue() + iBy));
}

// The number after the "_" of a command button's object name, or -1.
int commandIndex(const QString &stObjectName)
{
    const QStringList parts = stObjectName.split(QLatin1Char('_'));
    // "catCmd_3" splits into two parts and gives 3. The emptied name of a removed button gives one
    // part and so -1, which the callers ignore.
    if (parts.size() != 2)
        return -1;
    bool bOk = false;
    const int n = parts.at(1).toInt(&bOk, 10);
    return bOk ? n : -1;
}

} // namespace

QString CCatTitleBar::commandsFile() const
{
    return m_stLibBase.isEmpty() ? QString() : m_stLibBase + QStringLiteral(".json");
}

void CCatTitleBar::clearCatCommands()
{
    // A button may be the one whose right click is being handled.
    for (QPushButton *pButton : qAsConst(m_listCatCmdButtons)) {
        m_pCommandGrid->removeWidget(pButton);
        pButton->hide();
        // The button lives on until the event loop deletes it. Without its name, filter and
        // mapping it can no longer act on a new command that has taken over its number.
        pButton->setObjectName(QString());
        pButton->removeEventFilter(this);
        m_pCommandMapper->removeMappings(pButton);
        pButton->deleteLater();
    }
    m_listCatCmdButtons.clear();
    m_listCatMacros.clear();
}

void CCatTitleBar::loadSettings(QString stFile, QString stCatName)
{
    if (!m_pCommandGrid)
        return;
    // Clears before looking at the file name, so a bar whose CAT has no usable library shows no
    // commands from the previous one.
    clearCatCommands();
    if (stFile.isEmpty())
        return;
    const QJsonArray commands = catReadCommands(stFile, stCatName);
    for (int i = 0; i < commands.size(); ++i) {
        SMacro macro(i, MacroSetCat);
        macro.fromJson(commands.at(i).toObject(), false, MacroSetCat);
        createCatCommandButtons(macro);
    }
    // Needed for an empty list too: no button is created then, and the widget would keep its
    // former size.
    m_pCommandWidget->adjustSize();
}

void CCatTitleBar::saveSettings(QString stFile, QString stCatName)
{
    // Only a missing page or file name stops the save. An empty list is still written, as an empty
    // array, so removing the last command takes effect.
    if (!m_pCommandGrid || stFile.isEmpty())
        return;
    QJsonArray commands;
    for (SMacro &macro : m_listCatMacros)
        commands.append(macro.toJson(MacroSetCat));
    catWriteCommands(stFile, stCatName, commands);
}

void CCatTitleBar::createCatCommandButtons(const SMacro &macro)
{
    if (!m_pCommandGrid)
        return;
    // The same n is the position in both lists, the number in the object name and the grid cell: n
    // = 5 goes to row 2, column 1. Clicking, styling and editing all rely on these staying in
    // step.
    const int n = m_listCatCmdButtons.size();
    auto *pButton = new QPushButton(macro.m_stLabel, m_pCommandWidget);
    pButton->setFixedSize(54, 24);
    m_pCommandGrid->addWidget(pButton, n / 2, n % 2);
    pButton->show();
    pButton->setObjectName(QStringLiteral("catCmd_%1").arg(n));
    m_listCatMacros.append(macro);
    m_listCatCmdButtons.append(pButton);
    // The mapping stores the name as text, so the object name has to be set first.
    m_pCommandMapper->setMapping(pButton, pButton->objectName());
    connect(pButton, &QPushButton::clicked, m_pCommandMapper, qOverload<>(&QSignalMapper::map));
    pButton->installEventFilter(this);
    // Works only once both lists hold entry n; before that the range check would return without
    // styling.
    styleCatCommandButton(n);
    m_pCommandWidget->adjustSize();
}

void CCatTitleBar::styleCatCommandButton(int n)
{
    if (n < 0 || n >= m_listCatCmdButtons.size() || n >= m_listCatMacros.size())
        return;
    QPushButton *pButton = m_listCatCmdButtons.at(n);
    const SMacro &macro = m_listCatMacros.at(n);
    pButton->setText(macro.m_stLabel);
    const QColor c = macro.m_color;
    // Without a valid colour the button keeps the style sheet it has.
    if (c.isValid()) {
        // The weights add up to 32, so the limit of 4096 is a weighted mean of 128. Pure red gives
        // 11 * 255 = 2805 and counts as dark; white gives 8160 and counts as light, with shades of
        // 247 and 231.
        const bool bDark = 11 * c.red() + 16 * c.green() + 5 * c.blue() < kDarkBelow;
        const QColor light1 = shifted(c, bDark ? 24 : -8);
        const QColor light2 = shifted(c, bDark ? 8 : -24);
        const QColor text(255 - c.red(), 255 - c.green(), 255 - c.blue());
        pButton->setStyleSheet(QString::fromLatin1(kCommandSheet)
                                   .arg(c.name(), text.name(), QColor(29, 29, 29).name(), light2.name(), light1.name(),
                                        light1.name(), light2.name()));
    }
    QString stTip = QStringLiteral("<img style='float:left;' src=':/res/16x16/scroll.png'>");
    if (!macro.m_stLabel.isEmpty())
        stTip += QStringLiteral("<div align='center'><b><u>") + macro.m_stLabel + QStringLiteral("</u><b/></div>");
    stTip += tr("<br/>User CAT command ( <b>%1</b> ).<br/>Right - click to edit.").arg(n);
    pButton->setToolTip(stTip);
}

void CCatTitleBar::slotCatCmdClicked(QString stButtonName)
{
    const int n = commandIndex(stButtonName);
    // A user CAT command is always hexadecimal text.
    if (n >= 0 && n < m_listCatMacros.size())
        emit signalSendCatCommand(m_listCatMacros.at(n).m_stText, true);
}

// The new command takes the next free index as its id. It is not written to the file here; that
// happens when a command is removed or when unloadCatDriver() releases the loaded driver.
void CCatTitleBar::slotAddCatCommand()
{
    SMacro macro(m_listCatCmdButtons.size(), MacroSetCat);
    macro.m_stLabel = tr("Command %1").arg(macro.m_iId);
    macro.m_color = QColor(QStringLiteral("#ffffff"));
    EditMacroDlg dlg(macro, this, false, MacroSetCat);
    UserPrompt::instance()->runDialog(&dlg);
    if (dlg.result() != QDialog::Accepted)
        return;
    createCatCommandButtons(dlg.macro());
    m_pCommandWidget->adjustSize();
}

// The dialog can end in three ways: accepted replaces the command in place, -1 removes it, and any
// other result changes nothing.
void CCatTitleBar::editCatCommand(int n)
{
    if (n < 0 || n >= m_listCatMacros.size())
        return;
    EditMacroDlg dlg(m_listCatMacros.at(n), this, false, MacroSetCat);
    UserPrompt::instance()->runDialog(&dlg);
    if (dlg.result() == QDialog::Accepted) {
        m_listCatMacros[n] = dlg.macro();
        styleCatCommandButton(n);
    } else if (dlg.result() == -1) {
        // From here the buttons are one ahead of the commands: with 0 to 2 present, removing 1
        // moves command 2 to index 1. Both branches below therefore rebuild all buttons.
        m_listCatMacros.removeAt(n);
        QString stListedName;
        CDlgCattList::getCatField(m_stCatName, stListedName, 1);
        const QString stFile = commandsFile();
        if (stFile.isEmpty()) {
            // Nowhere to keep them: the buttons are numbered anew in place.
            const QList<SMacro> kept = m_listCatMacros;
            // Empties m_listCatMacros as well, which is why the loop below runs over the copy.
            clearCatCommands();
            for (const SMacro &macro : kept)
                createCatCommandButtons(macro);
            return;
        }
        // Saving must come first, because loadSettings() discards the list in memory and reads it
        // back from the file.
        saveSettings(stFile, stListedName);
        loadSettings(stFile, stListedName);
    }
}

bool CCatTitleBar::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // The type is tested before the cast, as only mouse events may be treated as QMouseEvent. A
    // right press is consumed even if the object's name yields no index; editCatCommand() then
    // does nothing.
    if (pEvent->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(pEvent)->button() == Qt::RightButton) {
        editCatCommand(commandIndex(pWatched->objectName()));
        return true;
    }
    return CSpectrumTitleBar::eventFilter(pWatched, pEvent);
}
