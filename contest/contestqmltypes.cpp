/*
 * Makes the C++ classes that contest modules import known to the QML engine, then registers the
 * meta-types their values and pointers travel as in variants and queued signals. A static flag
 * lets just the first call do the work.
 */
#include "contest/contestqmltypes.h"

#include "cluster/kovdxdata.h"
#include "contest/qmlexchange.h"
#include "contest/qmlsqlquery.h"
#include "contest/userdefined.h"
#include "country/dxccinfo.h"
#include "logbook/qsodata.h"

#include <QQmlEngine>

void registerContestQmlTypes(void (*pRegisterDialogTypes)())
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    // Set before the work starts, so a call made from inside pRegisterDialogTypes returns at once.
    // A callback passed to a later call is not run.
    s_bDone = true;
    qmlRegisterType<CQMLSqlQuery>("SQLQUERY", 1, 0, "Query");
    qmlRegisterType<CQmlDxccInfo>("DxccInfo", 1, 0, "DxccInfo");
    qmlRegisterType<CQmlModeData>("QmlModeData", 1, 0, "QmlModeData");
    qmlRegisterType<QsoData>("QsoData", 1, 0, "QsoData");
    qmlRegisterType<CUserDefined>("ContestData", 1, 0, "ContestData");
    qmlRegisterType<CQMLExchange>("QMLExchange", 1, 0, "QMLExchange");
    if (pRegisterDialogTypes)
        pRegisterDialogTypes();
    qmlRegisterType<CKovDxData>("DxData", 1, 0, "DxData");

    qRegisterMetaType<QList<QsoData>>("QList<QsoData>");
    qRegisterMetaType<DxQSOStates>("DxQSOStates");
    qRegisterMetaType<CQmlModeData *>("CQmlModeData*");
    qRegisterMetaType<CQmlDxccInfo *>("CQmlDxccInfo*");
    qRegisterMetaType<CUserDefined *>("CUserDefined*");
    qRegisterMetaType<CUserDefined>("CUserDefined");
    qRegisterMetaType<CQMLExchange>("CQMLExchange");
}
