#pragma once

#include "platform/userprompt.h"

namespace kovatest {

// A prompt of the tests that runs the dialogs it is given itself (the
// derived class's runDialog) and answers every other question with No.
class DialogPrompt : public UserPrompt
{
public:
    DialogPrompt() { setInstance(this); }
    ~DialogPrompt() override { setInstance(nullptr); }
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void critical(const QString &, const QString &) override {}
    bool question(const QString &, const QString &) override { return false; }
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getFileName(const QString &, const QString &, const QString &) override { return {}; }
};

} // namespace kovatest
