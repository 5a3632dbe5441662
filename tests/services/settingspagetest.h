#pragma once

// What the tests of the services' settings pages do with a page: find a
// control by name, click a check box or radio button, type into a line
// edit, and read the logbook file with the real sqlite3.

#include <QAbstractButton>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

namespace settingspage {

template <typename T> T *child(QWidget *pPage, const char *pszName)
{
    T *p = pPage->findChild<T *>(QLatin1String(pszName));
    if (!p)
        qFatal("no child %s", pszName);
    return p;
}

// A click on a check box's or radio button's indicator (a button stretched
// by its layout takes clicks on its indicator and text only).
inline void clickBox(QAbstractButton *pBox)
{
    QStyleOptionButton option;
    option.initFrom(pBox);
    const QStyle::SubElement eIndicator =
        qobject_cast<QRadioButton *>(pBox) ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
    const QRect indicator = pBox->style()->subElementRect(eIndicator, &option, pBox);
    QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

inline void clickBox(QWidget *pPage, const char *pszName)
{
    clickBox(child<QAbstractButton>(pPage, pszName));
}

// Replaces the edit's text by typing.
inline void type(QWidget *pPage, const char *pszEdit, const QString &stText)
{
    auto *pEdit = child<QLineEdit>(pPage, pszEdit);
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClicks(pEdit, stText);
}

// The real sqlite3 on the logbook file: what another program would see.
inline QStringList sqlite(const QString &stDbPath, const QString &stSql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {stDbPath, stSql});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        qWarning("sqlite3 failed: %s", process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace settingspage
