// A library plug-in for the registry's tests: it names itself through the
// pluginInfo export. Built a second time without the export.

#include <QString>
#include <QtGlobal>

#ifndef PLUGINLIB_WITHOUT_INFO
extern "C" Q_DECL_EXPORT void pluginInfo(QString &stName, int &iNumber, QString &stText)
{
    stName = QStringLiteral("Library rotor");
    iNumber = 0;
    stText.clear();
}
#endif

extern "C" Q_DECL_EXPORT int pluginLibVersion()
{
    return 1;
}
