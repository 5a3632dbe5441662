#pragma once
// What the QSO list window's tests share: finding a named widget (a missing
// one ends the test run) and opening the window shown and active.
#include "logviews/searchresultsdlg.h"

#include <QtTest>

#include <memory>

namespace kovatest {

template <class W> W *child(QObject *pParent, const char *szName)
{
    W *p = pParent->findChild<W *>(QLatin1String(szName));
    if (!p)
        qFatal("no widget %s", szName);
    return p;
}

inline std::unique_ptr<SearchResultsDlg> openQsoList()
{
    auto pDlg = std::make_unique<SearchResultsDlg>(nullptr, QString());
    pDlg->show();
    pDlg->activateWindow();
    if (!QTest::qWaitForWindowActive(pDlg.get()))
        qWarning("window not active");
    return pDlg;
}

} // namespace kovatest
