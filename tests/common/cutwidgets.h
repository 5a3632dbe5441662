#pragma once

// The controls of a window that show less than their caption: a button,
// check box, radio button or label whose width or height is below its own
// size hint, so its text is cut. Only controls the operator can see count.

#include <QAbstractButton>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace kovatest {

inline QString describe(const QWidget *pWidget, const QString &stText)
{
    return QStringLiteral("%1 \"%2\" (%3): %4x%5, needs %6x%7")
        .arg(QLatin1String(pWidget->metaObject()->className()), pWidget->objectName(), stText)
        .arg(pWidget->width())
        .arg(pWidget->height())
        .arg(pWidget->sizeHint().width())
        .arg(pWidget->sizeHint().height());
}

// Whether a line edit shows the whole of its text: the room inside its
// frame and margins, measured as the line edit paints, holds the text in
// the field's own (polished) font.
inline bool lineEditShowsWhole(const QLineEdit *pEdit)
{
    QStyleOptionFrame frame;
    frame.initFrom(pEdit);
    frame.lineWidth = pEdit->hasFrame() ? pEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, pEdit) : 0;
    const QRect room =
        pEdit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, pEdit).marginsRemoved(pEdit->textMargins());
    // The line edit keeps two pixels free on either side of its text.
    return pEdit->fontMetrics().horizontalAdvance(pEdit->text()) <= room.width() - 4;
}

// The width a push button needs for its caption: the style's room around
// its text and icon, without the floor the style puts under every text
// button (80 pixels in Fusion), which narrow buttons do not need to show
// their text whole.
inline int captionWidth(const QPushButton *pButton)
{
    QStyleOptionButton option;
    option.initFrom(pButton);
    option.features = pButton->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    if (pButton->menu())
        option.features |= QStyleOptionButton::HasMenu;
    option.icon = pButton->icon();
    option.iconSize = pButton->iconSize();
    QSize contents = pButton->fontMetrics().size(Qt::TextShowMnemonic, pButton->text());
    if (!option.icon.isNull())
        contents.rwidth() += option.iconSize.width() + 4;
    return pButton->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, pButton).width();
}

// The height of a control a list that scrolls up and down may hide by
// itself: a row half under the list's edge is reached by scrolling. Inside
// no such list, all of it.
inline int shownHeightAtMost(const QWidget *pWidget)
{
    for (const QWidget *pUp = pWidget->parentWidget(); pUp; pUp = pUp->parentWidget()) {
        const auto *pArea = qobject_cast<const QAbstractScrollArea *>(pUp->parentWidget());
        if (!pArea || pArea->viewport() != pUp)
            continue;
        if (!pArea->verticalScrollBar()->isVisible())
            return pWidget->height();
        const QRect inView = QRect(pWidget->mapTo(pUp, QPoint(0, 0)), pWidget->size()).intersected(pUp->rect());
        return inView.height();
    }
    return pWidget->height();
}

inline QStringList cutWidgets(QWidget *pTop)
{
    QStringList lCut;
    for (QWidget *pWidget : pTop->findChildren<QWidget *>()) {
        if (!pWidget->isVisibleTo(pTop) || !pWidget->isVisible())
            continue;
        // A dock tabbed behind another keeps its widgets shown but moves
        // them out of the window, at a size it had once: not what is seen.
        if (!pTop->rect().contains(pWidget->mapTo(pTop, QPoint(0, 0))))
            continue;
        QString stText;
        if (auto *pButton = qobject_cast<QAbstractButton *>(pWidget))
            stText = pButton->text();
        else if (auto *pLabel = qobject_cast<QLabel *>(pWidget))
            stText = pLabel->wordWrap() ? QString() : pLabel->text();
        else if (auto *pLcd = qobject_cast<QLCDNumber *>(pWidget))
            stText = QString::number(pLcd->value(), 'f', 0);
        else if (auto *pEdit = qobject_cast<QLineEdit *>(pWidget)) {
            // A line edit scrolls a text wider than itself.
            if (!pEdit->text().isEmpty() && !lineEditShowsWhole(pEdit))
                lCut << describe(pWidget, pEdit->text());
            continue;
        }
        if (stText.trimmed().isEmpty())
            continue;
        const QSize hint = pWidget->sizeHint();
        const auto *pPush = qobject_cast<const QPushButton *>(pWidget);
        const int iNeedWidth = pPush ? std::min(hint.width(), captionWidth(pPush)) : hint.width();
        // A title turned on its side reads along its height: all of it.
        const int iNeedHeight = pWidget->inherits("CTitleDocBar") ? hint.height() : hint.height() * 3 / 4;
        if (pWidget->width() < iNeedWidth || pWidget->height() < iNeedHeight) {
            lCut << describe(pWidget, stText);
            continue;
        }
        // Whole in itself, but partly hidden by the window or scroll area
        // around it (a caption that shows only in part): across, or below
        // a panel too short for it. Nothing of it shown is a page out of
        // sight, not a cut.
        const QRect shown = pWidget->visibleRegion().boundingRect();
        if (!shown.isEmpty()
            && (shown.width() < std::min(pWidget->width(), iNeedWidth)
                || shown.height() < std::min(shownHeightAtMost(pWidget), iNeedHeight)))
            lCut << describe(pWidget, stText)
                        + QStringLiteral(", shows %1x%2 px").arg(shown.width()).arg(shown.height());
    }
    return lCut;
}

// Splitters whose panes are squeezed below the panes' own minimum sizes.
inline QStringList squeezedSplitters(QWidget *pTop)
{
    QStringList lSqueezed;
    for (QSplitter *pSplitter : pTop->findChildren<QSplitter *>()) {
        if (!pSplitter->isVisible())
            continue;
        for (int i = 0; i < pSplitter->count(); ++i) {
            QWidget *pPane = pSplitter->widget(i);
            if (!pPane->isVisible())
                continue;
            const QSize need = pPane->minimumSizeHint().expandedTo(pPane->minimumSize());
            const bool bHorizontal = pSplitter->orientation() == Qt::Horizontal;
            if ((bHorizontal ? pPane->width() < need.width() : pPane->height() < need.height()))
                lSqueezed << QStringLiteral("%1 \"%2\" pane %3 \"%4\": %5x%6, needs %7x%8")
                                 .arg(QLatin1String(pSplitter->metaObject()->className()), pSplitter->objectName())
                                 .arg(i)
                                 .arg(pPane->objectName())
                                 .arg(pPane->width())
                                 .arg(pPane->height())
                                 .arg(need.width())
                                 .arg(need.height());
        }
    }
    return lSqueezed;
}

// Scroll areas that give their page less width than it asks for: its
// controls shrink below their size or scroll sideways out of sight.
inline QStringList narrowPages(QWidget *pTop)
{
    QStringList lNarrow;
    for (QScrollArea *pArea : pTop->findChildren<QScrollArea *>()) {
        QWidget *pPage = pArea->widget();
        if (!pPage || !pArea->isVisible() || !pArea->widgetResizable() || !pPage->isVisible())
            continue;
        const int iNeed = pPage->sizeHint().width();
        if (pPage->width() < iNeed)
            lNarrow << QStringLiteral("QScrollArea \"%1\": page %2x%3, needs %4 wide")
                           .arg(pArea->objectName())
                           .arg(pPage->width())
                           .arg(pPage->height())
                           .arg(iNeed);
    }
    return lNarrow;
}

} // namespace kovatest
