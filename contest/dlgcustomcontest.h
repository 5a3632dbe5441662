#pragma once

#include "contest/userdefined.h"

#include <QDialog>

// The custom contest rules dialog: edits a copy of a custom contest's
// rules; the caller copies rules() after acceptance. So far it holds the
// record and the buttons only. GUI thread only.
class CDlgCustomContest : public QDialog
{
    Q_OBJECT
public:
    CDlgCustomContest(const CUserDefined &rules, QWidget *pParent);
    ~CDlgCustomContest() override;

    const CUserDefined &rules() const { return m_rules; }
    void setRules(const CUserDefined &rules) { m_rules = rules; }

private:
    CUserDefined m_rules;
};
