#pragma once

#include <QObject>
#include <QString>

// The user plug-ins as macros reach them: a plug-in is run by the name it
// gives for macros. So far no plug-in is installed, so nothing runs.
class CGlobalPlugins : public QObject
{
    Q_OBJECT
public:
    explicit CGlobalPlugins(QObject *parent = nullptr);
    ~CGlobalPlugins() override;

    // Runs the plug-in whose macro name begins the text; the rest of the
    // text, split at spaces, is its parameters. False when none matched.
    bool runByMacroName(const QString &stText);
};
