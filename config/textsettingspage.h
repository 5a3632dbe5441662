#pragma once

#include <QItemDelegate>
#include <QWidget>

class CSettingsViewModel;
class QModelIndex;
class QPushButton;
class QTreeView;

// Paints the colour tree: the description as a plain labelled cell, the
// preview as the row's sample in its colour on the background the colour
// will have (the RX background for RX rows, dark grey for QSO rows).
class CDlgTextSettingsDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CDlgTextSettingsDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The "Text settings" page: the 18 text colours as a tree with previews; a
// double click on a row picks its colour (through UserPrompt), Apply stores
// the set, Default stores the defaults. The configuration dialog's Save
// does not reach it.
class CDlgTextSettings : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgTextSettings(QWidget *parent = nullptr);

    CSettingsViewModel *model() const { return m_pModel; }
    QTreeView *tree() const { return m_pTree; }

signals:
    void signalQSOColorsChanged(QObject *pSender);

public slots:
    void accept();
    void slotCurrentModeIndexChanged(int iIndex);
    void slotMacrosItemClicked(const QModelIndex &index);
    void slotSaveTextSettings();
    void slotDefaultTextSettings();

private:
    void initView();

    QTreeView *m_pTree = nullptr;
    CSettingsViewModel *m_pModel = nullptr;
};
